// Head rotation keyframes come back from the face result's quaternion: read with the
// face-tracking program's conversion, they give the keyframe angles again.
#include <cmath>
#include <sstream>

#include "SimFixture.h"

namespace {

struct Angles {
  double pitch, yaw, roll;  // [deg]
};

// The conversion the face-tracking program applies to a face rotation quaternion.
Angles toDegrees(const Vector4& q) {
  const double w = q.w, x = q.x, y = q.y, z = q.z;
  const double pi = 3.141592653589793;
  Angles a;
  a.pitch = std::atan2(2.0 * (y * z + w * x), w * w - x * x - y * y + z * z) / pi * 180.0;
  a.yaw = std::asin(2.0 * (w * y - x * z)) / pi * 180.0;
  a.roll = std::atan2(2.0 * (x * y + w * z), w * w + x * x - y * y - z * z) / pi * 180.0;
  return a;
}

// Difference of two angles on the circle, so that 180 and -180 are the same direction.
double angleError(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

class RotationTest : public SimTest {
 protected:
  // One face whose rotation keyframes are `keys`, at one frame a second, followed by slot 0.
  void load(const std::vector<std::pair<double, Angles>>& keys) {
    std::ostringstream scene;
    scene.precision(17);
    scene << R"({"rate": 1, "bodies": [{"index": 0, "trackingId": 1, "face": {"rotation": [)";
    for (std::size_t i = 0; i < keys.size(); ++i) {
      scene << (i ? "," : "") << "{\"t\": " << keys[i].first
            << ", \"pitch\": " << keys[i].second.pitch << ", \"yaw\": " << keys[i].second.yaw
            << ", \"roll\": " << keys[i].second.roll << "}";
    }
    scene << "]}}]}";
    KinectSim::loadScene(scene.str());
    kinect_.reset(new OpenedSensor(1));
    kinect_->follow(0, 1);
  }

  Vector4 nextQuaternion() {
    KinectSim::step();
    CComPtr<IFaceFrame> frame;
    CComPtr<IFaceFrameResult> result;
    Vector4 q{};
    EXPECT_EQ(kinect_->face[0]->AcquireLatestFrame(&frame), S_OK);
    if (!frame) return q;
    EXPECT_EQ(frame->get_FaceFrameResult(&result), S_OK);
    if (result) {
      EXPECT_EQ(result->get_FaceRotationQuaternion(&q), S_OK);
    }
    return q;
  }

  void TearDown() override {
    kinect_.reset();
    SimTest::TearDown();
  }

  std::unique_ptr<OpenedSensor> kinect_;
};

TEST_F(RotationTest, KeyframeAnglesSurviveTheRoundTrip) {
  const Angles table[] = {
      {0, 0, 0},     {30, 0, 0},       {-45, 0, 0},   {0, 20, 0},     {0, -60, 0},
      {0, 0, 15},    {0, 0, -170},     {10, 20, 30},  {-25, 35, -40}, {179.5, 10, -5},
      {180, 0, 0},   {-180, 45, 180},  {60, 89, -30}, {0, -89.5, 0},  {90, 45, -90},
      {0.001, 0, 0}, {-120, -75, 135},
  };
  std::vector<std::pair<double, Angles>> keys;
  for (std::size_t i = 0; i < std::size(table); ++i)
    keys.push_back({static_cast<double>(i), table[i]});
  load(keys);
  for (const Angles& expected : table) {
    const Vector4 q = nextQuaternion();
    const Angles got = toDegrees(q);
    // Single-precision components: about 1e-5 degrees, worse as yaw nears 90.
    const double tolerance = std::fabs(expected.yaw) > 85 ? 2e-2 : 1e-3;
    SCOPED_TRACE(::testing::Message() << "pitch " << expected.pitch << " yaw " << expected.yaw
                                      << " roll " << expected.roll);
    EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0, 1e-6) << "unit length";
    EXPECT_LE(angleError(got.pitch, expected.pitch), tolerance) << got.pitch;
    EXPECT_NEAR(got.yaw, expected.yaw, tolerance);
    EXPECT_LE(angleError(got.roll, expected.roll), tolerance) << got.roll;
  }
}

TEST_F(RotationTest, SingleAxisRotationsAreTheSdkQuaternions) {
  // A turn by 60 degrees about one axis is (sin 30°, 0, 0, cos 30°) on that axis.
  load({{0, {60, 0, 0}}, {1, {0, 60, 0}}, {2, {0, 0, 60}}});
  const float s = 0.5f, c = static_cast<float>(std::sqrt(3.0) / 2.0);
  const Vector4 expected[] = {{s, 0, 0, c}, {0, s, 0, c}, {0, 0, s, c}};
  for (const Vector4& e : expected) {
    const Vector4 q = nextQuaternion();
    EXPECT_NEAR(q.x, e.x, 1e-6);
    EXPECT_NEAR(q.y, e.y, 1e-6);
    EXPECT_NEAR(q.z, e.z, 1e-6);
    EXPECT_NEAR(q.w, e.w, 1e-6);
  }
}

TEST_F(RotationTest, AnglesAreInterpolatedBetweenKeyframesAndHeldOutside) {
  // Keyframes at 1 s (yaw 0, pitch 10) and 3 s (yaw 40, pitch -10), one frame a second.
  load({{1, {10, 0, 0}}, {3, {-10, 40, 0}}});
  const Angles expected[] = {{10, 0, 0}, {10, 0, 0}, {0, 20, 0}, {-10, 40, 0}, {-10, 40, 0}};
  for (const Angles& e : expected) {
    const Angles got = toDegrees(nextQuaternion());
    EXPECT_NEAR(got.pitch, e.pitch, 1e-3);
    EXPECT_NEAR(got.yaw, e.yaw, 1e-3);
    EXPECT_NEAR(got.roll, e.roll, 1e-3);
  }
}

}  // namespace
