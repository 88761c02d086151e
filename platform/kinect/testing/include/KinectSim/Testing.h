// Test control of the simulated sensor: load a scene, step it frame by frame, make operations
// fail, and count the SDK objects alive and the calls made. For tests only.
#ifndef KINECT_SIM_TESTING_H
#define KINECT_SIM_TESTING_H

#include <Kinect.Face.h>
#include <Kinect.h>

#include <cstddef>
#include <stdexcept>
#include <string>

namespace KinectSim {

// A scene text or file that cannot be used; what() names the file (if any) and the fault.
class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Stepped: a frame comes only with step(). RealTime: frame n comes (n + 1) / rate seconds after
// the scene was loaded. Either way frame n shows the scene at time n / rate.
enum class Timing { Stepped, RealTime };

// Replaces the current scene (format: see the scene parser) and restarts its clock: no frame
// has been produced yet. Failures listed in the scene replace the injected ones. Objects made
// under an earlier scene stay valid but deliver nothing new; GetDefaultKinectSensor hands out a
// new sensor. File names in a scene text are taken from the working directory, in a scene file
// from the file's directory. Throws SceneError; the current scene then stays.
void loadScene(const std::string& json, Timing timing = Timing::Stepped);
void loadSceneFile(const std::string& path, Timing timing = Timing::Stepped);

// Back to the state at process start: no scene (the environment variable is consulted again on
// the next SDK call), no failures, call counts zero, frame counter restarted. Live objects stay.
void reset();

// Produces the next frame (stepped timing) and returns its index: 0 for the first. Frames are
// delivered to readers of an open sensor only. Throws std::logic_error under real-time timing.
long long step();

// Index of the newest frame produced; -1 before the first.
long long currentFrame();

const long long ANY_FRAME = -2;  // matches every call, before the first frame as well
const int UNLIMITED = -1;

// Calls of `operation` ("GetDefaultKinectSensor", "CreateFaceFrameSource" or
// "<Interface>::<method>", e.g. "IFrameDescription::get_Height") made while frame `frame` is the
// newest (-1: before the first frame) return `result`, `count` times, after the first `skip` such
// calls went through. A negative result does not carry the call out (out-parameters are set to
// null); a non-negative one replaces S_OK of a call that is carried out. Throws
// std::invalid_argument for an unknown operation or a count or skip out of range.
void injectFailure(const std::string& operation, HRESULT result, long long frame = ANY_FRAME,
                   int count = UNLIMITED, int skip = 0);
void clearFailures();

// SDK objects alive, of one interface kind ("IKinectSensor", "IFaceFrameReader", ...) or all.
// Throws std::invalid_argument for an unknown kind.
std::size_t liveObjects(const std::string& kind);
std::size_t liveObjects();

// The features a face source was asked for when CreateFaceFrameSource made it. Throws
// std::invalid_argument for a source the simulator did not make.
DWORD faceFrameFeatures(IFaceFrameSource* source);

// Calls of one operation (names as for injectFailure) since the last reset, failed ones included.
std::size_t callCount(const std::string& operation);

}  // namespace KinectSim

#endif  // KINECT_SIM_TESTING_H
