/*
 * Holds the one process-wide simulator: the current session, the failures waiting to be injected
 * and the call counts. A session comes from load or, on first use, from the environment; install
 * swaps it in and retires the one before. Its clock either counts steps or derives the frame from
 * elapsed time. SDK operations pass through injected, which counts them and picks the failure that
 * applies. The mutex is recursive because these methods call one another, and run inside perform,
 * with the lock already held.
 */
#include "Simulator.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace KinectSim {
namespace {

const char* const SCENE_VARIABLE = "KINECT_SIM_SCENE";

// No scene: a sensor that never delivers. Stepping it is allowed and changes nothing.
std::shared_ptr<Session> emptySession() {
  auto session = std::make_shared<Session>();
  auto scene = std::make_shared<Scene>();
  scene->delivers = false;
  session->scene = scene;
  // step() throws under any other timing.
  session->timing = Timing::Stepped;
  session->start = std::chrono::steady_clock::now();
  return session;
}

std::shared_ptr<Session> sessionOf(std::shared_ptr<const Scene> scene, Timing timing) {
  auto session = std::make_shared<Session>();
  // Built before the scene pointer is moved away on the next line. It stays null for a scene that
  // does not deliver.
  if (scene->delivers) session->picture = std::make_unique<Picture>(*scene);
  session->scene = std::move(scene);
  session->timing = timing;
  session->start = std::chrono::steady_clock::now();
  return session;
}

// The scene named by the environment, real time; none named: a sensor that never delivers.
std::shared_ptr<Session> sessionFromEnvironment() {
  const char* path = std::getenv(SCENE_VARIABLE);
  if (path == nullptr || *path == '\0') return emptySession();
  try {
    return sessionOf(std::make_shared<const Scene>(readSceneFile(path)), Timing::RealTime);
  } catch (const SceneError& e) {
    auto session = emptySession();
    // Kept rather than thrown, so that GetDefaultKinectSensor can report it as E_FAIL.
    session->loadError = e.what();
    std::cerr << "kinect_sim: " << SCENE_VARIABLE << ": " << e.what() << std::endl;
    return session;
  }
}

}  // namespace

Scene readSceneFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // Inserting a stream buffer that yields no characters sets the fail bit, so an empty file is
  // reported here as well.
  if (!in || !(text << in.rdbuf())) throw SceneError("scene file \"" + path + "\": cannot read it");
  const std::size_t slash = path.rfind('/');
  // "a/b.json" gives "a", "b.json" gives an empty string, and "/b.json" keeps the slash and gives
  // "/".
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash == 0 ? 1 : slash);
  try {
    return parseScene(text.str(), dir);
  } catch (const SceneError& e) {
    throw SceneError("scene file \"" + path + "\": " + e.what());
  }
}

long long Session::newestFrame() const {
  if (timing == Timing::Stepped) return steppedFrame;
  // Frame n comes (n + 1) / rate seconds after the scene was loaded.
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  // At a rate of 30, 0.05 s gives floor(1.5) - 1 = 0, the first frame; before 1/30 s have passed
  // the result is -1.
  return static_cast<long long>(std::floor(elapsed.count() * scene->rate)) - 1;
}

Simulator& Simulator::instance() {
  static Simulator* sim =
      new Simulator();  // never destroyed: objects may outlive static destruction
  return *sim;
}

std::shared_ptr<Session> Simulator::session() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (!session_) install(sessionFromEnvironment());
  return session_;
}

// The caller must hold mutex_. Pending failures are replaced by the scene's own, while call counts
// carry on.
void Simulator::install(std::shared_ptr<Session> next) {
  if (session_) session_->retired = true;
  session_ = std::move(next);
  failures_ = session_->scene->failures;
  defaultSensor = nullptr;
}

void Simulator::load(std::shared_ptr<const Scene> scene, Timing timing) {
  auto next = sessionOf(std::move(scene), timing);  // may throw: the current scene stays
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  install(std::move(next));
}

void Simulator::reset() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  if (session_) session_->retired = true;
  // Left empty, so the next session() call reads the environment again.
  session_.reset();
  failures_.clear();
  calls_.fill(0);
  defaultSensor = nullptr;
}

long long Simulator::step() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  // The reference outlives the returned pointer because session_ also owns the session and the
  // lock keeps it from being replaced.
  Session& current = *session();
  if (current.timing != Timing::Stepped) {
    throw std::logic_error("kinect_sim: step() needs a scene loaded with stepped timing");
  }
  return ++current.steppedFrame;
}

bool Simulator::injected(Op op, HRESULT* result) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  // Has to come before the loop: on first use it installs a session, which replaces failures_.
  const long long frame = session()->newestFrame();
  ++calls_[static_cast<std::size_t>(op)];
  for (auto it = failures_.begin(); it != failures_.end(); ++it) {
    if (it->operation != opName(op) || (it->frame != ANY_FRAME && it->frame != frame)) continue;
    // With skip 2 and count 1, two matching calls pass, the third gets the result and the entry is
    // removed. A skipped entry does not end the search, so a later one may still apply to the same
    // call.
    if (it->skip > 0) {
      --it->skip;
      continue;
    }
    *result = it->result;
    // Erasing invalidates the iterator, which is harmless only because the function returns at
    // once.
    if (it->count != UNLIMITED && --it->count == 0) failures_.erase(it);
    return true;
  }
  return false;
}

void Simulator::inject(const Failure& failure) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  session();  // a scene still to come from the environment must not drop this failure later
  failures_.push_back(failure);
}

void Simulator::clearFailures() {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  failures_.clear();
}

std::size_t Simulator::calls(Op op) {
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  return calls_[static_cast<std::size_t>(op)];
}

}  // namespace KinectSim
