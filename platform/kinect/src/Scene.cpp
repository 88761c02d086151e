/*
 * Answers what the scene shows at a given time. A frame number becomes seconds in timeOf, the
 * lookups find the body tracked then, and snapshotOf freezes its face. Nothing here changes the
 * scene.
 */
#include "Scene.h"

#include "Rotation.h"

namespace KinectSim {

bool Body::trackedAt(double t) const {
  for (const TimeRange& range : tracked) {
    // With the end excluded, ranges [0, 4] and [4, 6] meet at 4 without overlapping.
    if (range.start <= t && t < range.end) return true;
  }
  return false;
}

double Scene::timeOf(long long frame) const {
  // A 12.5 s loop at 30 frames/s has 375 frames, so frame 375 shows time 0 again.
  if (loopFrames > 0) frame %= loopFrames;
  return static_cast<double>(frame) / rate;
}

const Body* Scene::bodyInSlot(int index, double t) const {
  for (const Body& body : bodies) {
    // At most one body matches, since parseScene refuses bodies that share a slot at the same
    // time.
    if (body.index == index && body.trackedAt(t)) return &body;
  }
  return nullptr;
}

const Body* Scene::trackedBody(UINT64 trackingId, double t) const {
  for (const Body& body : bodies) {
    if (body.trackingId == trackingId && body.trackedAt(t)) return &body;
  }
  return nullptr;
}

namespace {

// Linear between keyframes, held before the first and after the last.
RotationKey rotationAt(const std::vector<RotationKey>& keys, double t) {
  if (keys.empty()) return RotationKey{t, 0.0, 0.0, 0.0};
  if (t <= keys.front().t) return keys.front();
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const RotationKey& a = keys[i - 1];
    const RotationKey& b = keys[i];
    if (t < b.t) {
      // Keys increase in t, so the divisor is positive. Yaw 0 at 0 s and 30 at 2 s give f = 0.25
      // and yaw 7.5 at 0.5 s.
      const double f = (t - a.t) / (b.t - a.t);
      return RotationKey{t, a.pitch + f * (b.pitch - a.pitch), a.yaw + f * (b.yaw - a.yaw),
                         a.roll + f * (b.roll - a.roll)};
    }
  }
  return keys.back();
}

}  // namespace

FaceSnapshot snapshotOf(const Face& face, double t) {
  FaceSnapshot shot;
  for (int i = 0; i < FacePointType_Count; ++i) shot.points[i] = face.points[i];
  shot.box = face.box;
  const RotationKey r = rotationAt(face.rotation, t);
  shot.rotation = quaternionFromDegrees(r.pitch, r.yaw, r.roll);
  for (int i = 0; i < FaceProperty_Count; ++i) {
    shot.properties[i] = static_cast<DetectionResult>(face.properties[i]);
  }
  return shot;
}

}  // namespace KinectSim
