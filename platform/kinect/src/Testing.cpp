// The test control interface over the simulator.
#include <KinectSim/Testing.h>

#include "FaceObjects.h"
#include "Simulator.h"

namespace KinectSim {

void loadScene(const std::string& json, Timing timing) {
  // Parsing finishes before load is entered, so a bad text throws while the current scene is still
  // in place.
  Simulator::instance().load(std::make_shared<const Scene>(parseScene(json, "")), timing);
}

void loadSceneFile(const std::string& path, Timing timing) {
  Simulator::instance().load(std::make_shared<const Scene>(readSceneFile(path)), timing);
}

void reset() { Simulator::instance().reset(); }

long long step() { return Simulator::instance().step(); }

// Like an SDK call, this loads the scene named by the environment if there is no session yet, but
// it is not counted.
long long currentFrame() { return Simulator::instance().session()->newestFrame(); }

void injectFailure(const std::string& operation, HRESULT result, long long frame, int count,
                   int skip) {
  // Called only for its exception on an unknown name; the stored failure keeps the text, which is
  // compared with opName later.
  opFromName(operation);
  // ANY_FRAME is -2, below the valid range, so it needs its own exception; -1 means before the
  // first frame.
  if (frame < -1 && frame != ANY_FRAME) throw std::invalid_argument("frame must be -1 or more");
  if (count < 1 && count != UNLIMITED) throw std::invalid_argument("count must be 1 or more");
  if (skip < 0) throw std::invalid_argument("skip must be 0 or more");
  Simulator::instance().inject(Failure{operation, result, frame, count, skip});
}

void clearFailures() { Simulator::instance().clearFailures(); }

std::size_t liveObjects(const std::string& kind) {
  return Simulator::instance().live(kindFromName(kind));
}

std::size_t liveObjects() {
  std::size_t total = 0;
  // The counters are atomics read one by one without the lock, so the sum is exact only while no
  // other thread makes or releases objects.
  for (std::size_t i = 0; i < KIND_COUNT; ++i)
    total += Simulator::instance().live(static_cast<Kind>(i));
  return total;
}

DWORD faceFrameFeatures(IFaceFrameSource* source) {
  const SimFaceSource* simulated = dynamic_cast<const SimFaceSource*>(source);
  // A null source is rejected here too.
  if (simulated == nullptr) throw std::invalid_argument("not a simulated face frame source");
  return simulated->features();
}

std::size_t callCount(const std::string& operation) {
  return Simulator::instance().calls(opFromName(operation));
}

}  // namespace KinectSim
