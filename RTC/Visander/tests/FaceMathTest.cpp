// The pure pieces of the face tracker: failure messages, rotation angles, point rounding and the
// texts drawn beside a face.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "ErrorCheck.h"
#include "FaceAngles.h"
#include "FaceResult.h"

namespace {

const double PI = 3.141592653589793;

// Keeps the trace lines of the code under test out of the test's output.
class CoutSilencer {
 public:
  CoutSilencer() : saved_(std::cout.rdbuf(sink_.rdbuf())) {}
  ~CoutSilencer() { std::cout.rdbuf(saved_); }
  std::string text() const { return sink_.str(); }

 private:
  std::ostringstream sink_;
  std::streambuf* saved_;
};

TEST(ErrorCheckTest, MessageBytes) {
  struct Case {
    HRESULT result;
    const char* callText;
    std::string expected;
  };
  const Case cases[] = {
      {E_PENDING, "colorFrameDescription->get_Height(&colorHeight)",
       "failed\xE3\x80\x80"
       "colorFrameDescription->get_Height(&colorHeight) 8000000a\n"},
      {S_FALSE, "kinect->Open()", "failed\xE3\x80\x80kinect->Open() 1\n"},
      {E_FAIL, "x", "failed\xE3\x80\x80x 80004005\n"},
      {0x00ABCDEF, "x", "failed\xE3\x80\x80x abcdef\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(errorCheckMessage(c.callText, c.result), c.expected) << c.callText;
  }
}

TEST(ErrorCheckTest, ThrowsOnAnythingButOkAndCallsOnce) {
  int calls = 0;
  auto pending = [&calls]() {
    ++calls;
    return E_PENDING;
  };
  try {
    ERROR_CHECK(pending());
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "failed\xE3\x80\x80pending() 8000000a\n");
  }
  EXPECT_EQ(calls, 1);

  auto notQuite = []() { return S_FALSE; };
  EXPECT_THROW(ERROR_CHECK(notQuite()), std::runtime_error);
  auto ok = []() { return S_OK; };
  EXPECT_NO_THROW(ERROR_CHECK(ok()));
}

Vector4 quaternion(float x, float y, float z, float w) {
  Vector4 q;
  q.x = x;
  q.y = y;
  q.z = z;
  q.w = w;
  return q;
}

struct Angles {
  double pitch;
  double yaw;
  double roll;
};

Angles anglesOf(Vector4 q) {
  CoutSilencer silence;
  Angles a;
  quaternion2degree(q, &a.pitch, &a.yaw, &a.roll);
  return a;
}

// Rotations about one axis by theta: (sin theta/2, 0, 0, cos theta/2) and so on, with the float
// inputs the sensor would deliver; the angles come back to single-precision accuracy.
TEST(Quaternion2DegreeTest, SingleAxisRotations) {
  const double TOLERANCE = 1e-4;  // [deg]
  struct Case {
    double theta;  // [deg]
    int axis;      // 0 x (pitch), 1 y (yaw), 2 z (roll)
  };
  const Case cases[] = {{0.0, 0},   {30.0, 0}, {-45.0, 0}, {170.0, 0}, {20.0, 1},
                        {-60.0, 1}, {80.0, 1}, {15.0, 2},  {-120.0, 2}};
  for (const Case& c : cases) {
    const double half = c.theta / 180.0 * PI / 2.0;
    float v[3] = {0.0f, 0.0f, 0.0f};
    v[c.axis] = static_cast<float>(std::sin(half));
    const Angles a = anglesOf(quaternion(v[0], v[1], v[2], static_cast<float>(std::cos(half))));
    const double got[3] = {a.pitch, a.yaw, a.roll};
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(got[i], i == c.axis ? c.theta : 0.0, TOLERANCE)
          << "theta " << c.theta << " axis " << c.axis << " angle " << i;
    }
  }
}

TEST(Quaternion2DegreeTest, ExactCases) {
  // Identity: every angle exactly zero.
  Angles a = anglesOf(quaternion(0, 0, 0, 1));
  EXPECT_EQ(a.pitch, 0.0);
  EXPECT_EQ(a.yaw, 0.0);
  EXPECT_EQ(a.roll, 0.0);

  // 30 degrees about x as floats: atan2(...) / pi * 180 gives 30.000000240111714; the single factor
  // 180 / pi would give 30.00000024011171, one unit in the last place lower.
  a = anglesOf(quaternion(0.258819043636322f, 0, 0, 0.9659258127212524f));
  EXPECT_EQ(a.pitch, 30.000000240111714);

  // asin argument 2 (w y - x z) exactly 1 (w = 1, y = 0.5): asin(1) / pi is exactly 0.5.
  a = anglesOf(quaternion(0, 0.5f, 0, 1));
  EXPECT_EQ(a.yaw, 90.0);
  EXPECT_EQ(a.pitch, 0.0);
  EXPECT_EQ(a.roll, 0.0);

  // The next float above 0.5 pushes the argument past 1: no clamping, so the yaw is NaN.
  a = anglesOf(quaternion(0, std::nextafter(0.5f, 1.0f), 0, 1));
  EXPECT_TRUE(std::isnan(a.yaw));
}

TEST(Quaternion2DegreeTest, NegatedQuaternionGivesEqualAngles) {
  const Vector4 qs[] = {quaternion(0.1f, -0.3f, 0.2f, 0.92f), quaternion(0.5f, 0.5f, -0.5f, 0.5f),
                        quaternion(0, 0, 0, 1)};
  for (const Vector4& q : qs) {
    const Angles a = anglesOf(q);
    const Angles b = anglesOf(quaternion(-q.x, -q.y, -q.z, -q.w));
    EXPECT_EQ(a.pitch, b.pitch);
    EXPECT_EQ(a.yaw, b.yaw);
    EXPECT_EQ(a.roll, b.roll);
  }
}

TEST(Quaternion2DegreeTest, TracesStartAndEnd) {
  CoutSilencer capture;
  double p, y, r;
  quaternion2degree(quaternion(0, 0, 0, 1), &p, &y, &r);
  EXPECT_EQ(capture.text(), "quaternion2degree_start\nquaternion2degree_end\n");
}

TEST(FaceTextTest, DiscCentreRoundsUp) {
  struct Case {
    float x;
    float y;
    cv::Point expected;
  };
  const Case cases[] = {{100.2f, 100.0f, cv::Point(101, 100)},
                        {-0.5f, 100.2f, cv::Point(0, 101)},
                        {-1.5f, 0.0f, cv::Point(-1, 0)}};
  for (const Case& c : cases) {
    PointF p;
    p.X = c.x;
    p.Y = c.y;
    EXPECT_EQ(discCentre(p), c.expected) << c.x << "," << c.y;
  }
}

TEST(FaceTextTest, RotationAndPropertyTexts) {
  EXPECT_EQ(rotationText(0.0, 0.0, 0.0), "Pitch, Yaw, Roll : 0.000000,0.000000,0.000000");
  EXPECT_EQ(rotationText(12.5, -3.25, 100.0), "Pitch, Yaw, Roll : 12.500000,-3.250000,100.000000");

  EXPECT_EQ(propertyText("Happy", DetectionResult_Unknown), "Happy : Unknown");
  EXPECT_EQ(propertyText("Happy", DetectionResult_No), "Happy : No");
  EXPECT_EQ(propertyText("Happy", DetectionResult_Maybe), "Happy : Maybe");
  EXPECT_EQ(propertyText("Happy", DetectionResult_Yes), "Happy : Yes");
}

}  // namespace
