// Velocity-to-wheel conversion and encoder odometry with the base's default geometry:
// wheel radius 0.062 m, axle track 0.400 m, 800 counts per encoder turn, gear ratio 15.
#include "Kinematics.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "BaseFrameCodec.h"

namespace {

const double WHEEL_RADIUS = 0.062;
const double AXLE_TRACK = 0.400;
const double ENCODER_RESOLUTION = 800;
const double GEAR_RATIO = 15;
const int MIN = Kestro::ROT_VEL_CMD_MIN;
const int MAX = Kestro::ROT_VEL_CMD_MAX;
const double INF = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();
// Headings accumulated over thousands of sine/cosine steps.
const double LONG_RUN_TOLERANCE = 1e-9;

const double halfTrack = Kestro::halfTrackFor(AXLE_TRACK);
const double halfDistPerCount =
    Kestro::halfDistPerCountFor(WHEEL_RADIUS, ENCODER_RESOLUTION, GEAR_RATIO);
const double cmdScale = Kestro::cmdScaleFor(WHEEL_RADIUS);

TEST(KinematicsTest, DerivedValuesOfTheDefaultGeometry) {
  // 0.4 / 2; 0.062 pi / 12000 counts per wheel turn; 0.062 * 32 * 3.6 = 115.2 units per m/s.
  EXPECT_EQ(halfTrack, 0.2);
  EXPECT_EQ(halfDistPerCount, 1.6231562043547263e-05);
  EXPECT_EQ(cmdScale, 7.1424);
}

struct WheelCase {
  double vx, va;
  int left, right;
};

TEST(KinematicsTest, VelocityToWheelValues) {
  // A wheel value is the rim speed (vx -+ 0.2 va) times 115.2, truncated toward zero, clamped.
  const WheelCase cases[] = {
      {0.08, 0.08, 7, 11},        // 7.3728 and 11.0592
      {0.08, -0.08, 11, 7},       //
      {0.08, 0, 9, 9},            // 9.216
      {-0.08, 0, -9, -9},         // toward zero, not -10
      {0, 0.5, -11, 11},          // turn in place
      {0.868, 0, 99, 99},         // 99.9936
      {1.0, 0, 100, 100},         // 115.2, clamped
      {-1.0, 0, -100, -100},      //
      {0, 0, 0, 0},               //
      {55 / 115.2, 0, 54, 54},    // (vx / r) * scale is 54.99999999999999
      {61 / 115.2, 0, 61, 61},    // where 115.2 * vx would give 60
      {NaN, 0, 0, 0},             // non-finite and huge commands stay in range
      {0, NaN, 0, 0},             //
      {INF, 0, 100, 100},         //
      {-INF, 0, -100, -100},      //
      {0, INF, -100, 100},        //
      {1e300, -1e300, 100, 100},  // products past the int range
      {-3e7, 0, -100, -100},      // past the int range only after scaling
  };
  for (const WheelCase& c : cases) {
    int left = 12345, right = 12345;
    Kestro::velocityToWheelValues(c.vx, c.va, halfTrack, WHEEL_RADIUS, cmdScale, MIN, MAX, left,
                                  right);
    EXPECT_EQ(left, c.left) << "vx " << c.vx << " va " << c.va;
    EXPECT_EQ(right, c.right) << "vx " << c.vx << " va " << c.va;
  }
}

TEST(KinematicsTest, ZeroParametersGiveWheelValuesInRange) {
  struct Geometry {
    double halfTrack, wheelRadius, cmdScale;
    int left, right;
  };
  const Geometry cases[] = {
      {0.2, 0, 0, 0, 0},                  // radius 0 at activation
      {0.2, 0, cmdScale, 100, 100},       // radius 0 set later: infinite
      {0, WHEEL_RADIUS, cmdScale, 9, 9},  // no track: no turning
      {Kestro::halfTrackFor(0), WHEEL_RADIUS, Kestro::cmdScaleFor(0), 0, 0},
  };
  for (const Geometry& g : cases) {
    int left = 12345, right = 12345;
    Kestro::velocityToWheelValues(0.08, 0.08, g.halfTrack, g.wheelRadius, g.cmdScale, MIN, MAX,
                                  left, right);
    EXPECT_EQ(left, g.left) << "radius " << g.wheelRadius << " scale " << g.cmdScale;
    EXPECT_EQ(right, g.right) << "radius " << g.wheelRadius << " scale " << g.cmdScale;
  }
  int left = 1, right = 1;
  Kestro::velocityToWheelValues(0, 0, 0.2, 0, cmdScale, MIN, MAX, left, right);  // 0 / 0
  EXPECT_EQ(left, 0);
  EXPECT_EQ(right, 0);
}

TEST(KinematicsTest, ClampAndTruncation) {
  EXPECT_EQ(Kestro::clamp(150, MIN, MAX), 100);
  EXPECT_EQ(Kestro::clamp(-150, MIN, MAX), -100);
  EXPECT_EQ(Kestro::clamp(7, MIN, MAX), 7);
  EXPECT_EQ(Kestro::clamp(5, 10, 0), 10);  // lo wins over hi
  EXPECT_EQ(Kestro::truncateToInt(-9.99), -9);
  EXPECT_EQ(Kestro::truncateToInt(2147483647.9), INT_MAX);
  EXPECT_EQ(Kestro::truncateToInt(2147483648.0), INT_MAX);
  EXPECT_EQ(Kestro::truncateToInt(-2147483648.9), INT_MIN);
  EXPECT_EQ(Kestro::truncateToInt(-2147483649.0), INT_MIN);
}

struct Pose {
  double x, y, heading;
};

struct SampleCase {
  int left, right;
  Pose after;
};

TEST(KinematicsTest, OneSampleFromTheZeroPose) {
  const double d = halfDistPerCount;
  const SampleCase cases[] = {
      {100, 100, {0.0032463124087094525, 0, 0}},  // straight, 200 half-counts
      {100, 105, {d * 205, 0, 0}},                // difference 5 is still straight
      {-2, 2, {0, 0, 0}},                         // sum 0: straight over no distance
      {-10, 10, {0, 0, 0.0016231562043547264}},   // turn in place, radius 0
      {0, 6, {9.738936841250036e-05, 2.371172409532108e-08, 0.0004869468613064179}},
      {6, 0, {9.738936841250036e-05, -2.371172409532108e-08, -0.0004869468613064179}},
  };
  for (const SampleCase& c : cases) {
    Pose p{0, 0, 0};
    Kestro::advancePose(c.left, c.right, halfTrack, d, p.x, p.y, p.heading);
    EXPECT_EQ(p.x, c.after.x) << "L " << c.left << " R " << c.right;
    EXPECT_EQ(p.y, c.after.y) << "L " << c.left << " R " << c.right;
    EXPECT_EQ(p.heading, c.after.heading) << "L " << c.left << " R " << c.right;
  }
}

TEST(KinematicsTest, OneWheelRevolutionIsTheCircumference) {
  // 120 samples of 100 counts per wheel: 12,000 counts, one turn, 2 pi 0.062 m up to rounding.
  Pose p{0, 0, 0};
  for (int i = 0; i < 120; ++i)
    Kestro::advancePose(100, 100, halfTrack, halfDistPerCount, p.x, p.y, p.heading);
  EXPECT_EQ(p.x, 0.3895574890451335);
  EXPECT_EQ(p.y, 0);
  EXPECT_EQ(p.heading, 0);
}

TEST(KinematicsTest, HeadingIsNeverWrapped) {
  // 4,000 turns in place of 0.0016231562043547264 rad each: past pi and 2 pi, about 6.4926.
  Pose p{0, 0, 0};
  for (int i = 0; i < 4000; ++i)
    Kestro::advancePose(-10, 10, halfTrack, halfDistPerCount, p.x, p.y, p.heading);
  EXPECT_NEAR(p.heading, 4000 * 0.0016231562043547264, LONG_RUN_TOLERANCE);
  EXPECT_GT(p.heading, 2 * M_PI);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
}

TEST(KinematicsTest, ArcFollowsTheCircleAtAnyHeading) {
  // The arc's position step depends on the heading before and after it: a left arc of
  // radius 1 m (R - L = 40, R + L = 200 counts) repeated past a half turn ends on the circle
  // of radius 1 around (0, 1).
  Pose p{0, 0, 0};
  for (int i = 0; i < 1000; ++i)
    Kestro::advancePose(80, 120, halfTrack, halfDistPerCount, p.x, p.y, p.heading);
  EXPECT_GT(p.heading, M_PI);
  EXPECT_NEAR(std::hypot(p.x, p.y - 1.0), 1.0, LONG_RUN_TOLERANCE);
  EXPECT_NEAR(p.x, std::sin(p.heading), LONG_RUN_TOLERANCE);
}

TEST(KinematicsTest, NonFiniteGeometryDoesNotStopTheOdometry) {
  // A zero axle track or zero counts per turn make the pose non-finite, nothing more.
  Pose p{0, 0, 0};
  Kestro::advancePose(0, 100, 0, halfDistPerCount, p.x, p.y, p.heading);
  Kestro::advancePose(100, 100, halfTrack, Kestro::halfDistPerCountFor(WHEEL_RADIUS, 0, 15), p.x,
                      p.y, p.heading);
  EXPECT_FALSE(std::isfinite(p.heading));
}

}  // namespace
