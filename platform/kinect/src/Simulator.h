// Process-wide state of the simulated sensor: the scene and its clock, injected failures, call
// and live-object counts. Every SDK call runs under one lock.
#ifndef KINECT_SIM_SIMULATOR_H
#define KINECT_SIM_SIMULATOR_H

#include <KinectSim/Testing.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Operations.h"
#include "Picture.h"
#include "Scene.h"

namespace KinectSim {

class SimSensor;

// One loaded scene and its clock. Objects keep the session they were made in; a replaced session
// is retired and delivers no frames any more.
struct Session {
  std::shared_ptr<const Scene> scene;
  std::unique_ptr<Picture> picture;
  Timing timing = Timing::Stepped;
  std::chrono::steady_clock::time_point start;
  long long steppedFrame = -1;
  bool retired = false;
  std::string loadError;  // the scene named by the environment could not be loaded

  long long newestFrame() const;  // -1 before the first
  bool delivers() const { return !retired && scene->delivers; }
};

class Simulator {
 public:
  static Simulator& instance();

  std::recursive_mutex& lock() { return mutex_; }

  // The current session, loading the scene named by the environment on first use.
  std::shared_ptr<Session> session();
  void load(std::shared_ptr<const Scene> scene, Timing timing);
  void reset();
  long long step();

  // Counts the call and returns the injected result that applies to it, if any.
  bool injected(Op op, HRESULT* result);
  void inject(const Failure& failure);
  void clearFailures();
  std::size_t calls(Op op);

  // The sensor that GetDefaultKinectSensor hands out while it lives.
  SimSensor* defaultSensor = nullptr;

  std::atomic<std::size_t>& live(Kind kind) { return live_[static_cast<std::size_t>(kind)]; }

 private:
  Simulator() = default;
  void install(std::shared_ptr<Session> next);

  std::recursive_mutex mutex_;
  std::shared_ptr<Session> session_;
  std::vector<Failure> failures_;
  std::array<std::size_t, OP_COUNT> calls_{};
  std::array<std::atomic<std::size_t>, KIND_COUNT> live_{};
};

// Runs one SDK operation under the lock: counts it, then either returns an injected failure
// without running `body`, or runs it and lets an injected success code replace its S_OK.
template <class Body>
HRESULT perform(Op op, Body&& body) {
  Simulator& sim = Simulator::instance();
  std::lock_guard<std::recursive_mutex> guard(sim.lock());
  HRESULT forced = S_OK;
  const bool isInjected = sim.injected(op, &forced);
  if (isInjected && FAILED(forced)) return forced;
  const HRESULT hr = body();
  return isInjected && hr == S_OK ? forced : hr;
}

}  // namespace KinectSim

#endif  // KINECT_SIM_SIMULATOR_H
