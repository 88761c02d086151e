// What the simulated sensor sees: the colour picture, the bodies with the times they are tracked
// and their faces, and the failures to inject. Built by parseScene (SceneParser.cpp).
#ifndef KINECT_SIM_SCENE_H
#define KINECT_SIM_SCENE_H

#include <Kinect.Face.h>
#include <Kinect.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KinectSim {

struct TimeRange {
  double start;  // [s], included
  double end;    // [s], excluded; infinity: for ever
};

struct RotationKey {
  double t;      // [s]
  double pitch;  // [deg] about the x axis
  double yaw;    // [deg] about the y axis
  double roll;   // [deg] about the z axis
};

struct Face {
  std::vector<RotationKey> rotation;  // increasing t; empty: no rotation
  RectI box;
  std::array<PointF, FacePointType_Count> points;
  std::array<int32_t, FaceProperty_Count> properties;  // DetectionResult values
};

struct Body {
  int index;          // slot 0 to BODY_COUNT - 1 in the body frame
  UINT64 trackingId;  // nonzero
  std::vector<TimeRange> tracked;
  std::unique_ptr<Face> face;  // null: the face is not seen

  bool trackedAt(double t) const;
};

enum class PictureKind { Synthetic, Image, Video };

struct ColorSettings {
  int width = 1920;   // [px]
  int height = 1080;  // [px]
  PictureKind kind = PictureKind::Synthetic;
  std::string path;  // image or video file
};

struct Failure {
  std::string operation;
  HRESULT result;
  long long frame;  // ANY_FRAME: every frame
  int count;        // UNLIMITED: every matching call
  int skip;         // matching calls let through before the first failure
};

// What one face looks like at one moment.
struct FaceSnapshot {
  PointF points[FacePointType_Count];
  RectI box;
  Vector4 rotation;
  DetectionResult properties[FaceProperty_Count];
};

struct Scene {
  bool sensor = true;        // false: there is no sensor at all
  bool delivers = true;      // false: the sensor never delivers a frame (no scene loaded)
  double rate = 30.0;        // [frames/s]
  long long loopFrames = 0;  // scene time starts over after this many frames; 0: never
  ColorSettings color;
  std::vector<Body> bodies;
  std::vector<Failure> failures;

  double timeOf(long long frame) const;  // [s] scene time of a frame
  // The body occupying a slot at time t, or null when the slot is untracked.
  const Body* bodyInSlot(int index, double t) const;
  // The body with this tracking id if it is tracked at time t, else null.
  const Body* trackedBody(UINT64 trackingId, double t) const;
};

FaceSnapshot snapshotOf(const Face& face, double t);

// Parses a scene text; relative file names are taken from baseDir. Throws SceneError.
Scene parseScene(const std::string& text, const std::string& baseDir);
// Reads and parses a scene file; relative names are taken from its directory. Throws SceneError.
Scene readSceneFile(const std::string& path);

}  // namespace KinectSim

#endif  // KINECT_SIM_SCENE_H
