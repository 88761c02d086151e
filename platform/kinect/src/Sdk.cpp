// Entry points of the SDK (placeholder until the simulator lands).
#include <Kinect.Face.h>
#include <Kinect.h>

#include <KinectSim/Testing.h>

#include <stdexcept>

HRESULT GetDefaultKinectSensor(IKinectSensor** sensor) {
  if (sensor == nullptr) return E_POINTER;
  *sensor = nullptr;
  return S_OK;
}

HRESULT CreateFaceFrameSource(IKinectSensor*, const UINT64, const DWORD, IFaceFrameSource** source) {
  if (source == nullptr) return E_POINTER;
  *source = nullptr;
  return E_NOTIMPL;
}

namespace KinectSim {
namespace {
[[noreturn]] void notYet() { throw std::logic_error("kinect_sim: simulator not built yet"); }
}  // namespace
void loadScene(const std::string&, Timing) { notYet(); }
void loadSceneFile(const std::string&, Timing) { notYet(); }
void reset() {}
long long step() { notYet(); }
long long currentFrame() { return -1; }
void injectFailure(const std::string&, HRESULT, long long, int) { notYet(); }
void clearFailures() {}
std::size_t liveObjects(const std::string&) { return 0; }
std::size_t liveObjects() { return 0; }
std::size_t callCount(const std::string&) { return 0; }
}  // namespace KinectSim
