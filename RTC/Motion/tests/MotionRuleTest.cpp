/*
 * Runs arbitrateMotion over a table, one call per row and nothing carried from row to row. The
 * rows cover the order of the rules, the strict edge of both bands, the direction codes, and NaN
 * in each of the three inputs. The rows that expect a stop also hold a forward code, so a stop
 * that is missed shows up as motion.
 */
#include <gtest/gtest.h>

#include <limits>

#include "MotionRule.h"

namespace {

// Comparisons with NaN are false, so a NaN velocity counts as inside the band and the next rule
// decides.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Velocities below are (vx, vy, va).
TEST(ArbitrateMotion, StopBeatsJoystickBeatsDirection) {
  // Inside both bands, so it passes the decision on.
  const PlanarVelocity QUIET{0.0, 0.0, 0.0};
  struct Case {
    const char* what;
    PlanarVelocity lrf, joystick;
    double code;
    PlanarVelocity expected;
  } cases[] = {
      {"stop on va beyond the band beats joystick and code",
       {0.0, 0.0, 0.011},
       {1.0, 0.0, 0.0},
       -1.0,
       {0.0, 0.0, 0.0}},
      {"stop on vx", {0.02, 0.0, 0.0}, QUIET, -1.0, {0.0, 0.0, 0.0}},
      {"stop on negative vy", {0.0, -0.0101, 0.0}, QUIET, 1.0, {0.0, 0.0, 0.0}},
      {"stop on the band does not stop", {0.01, -0.01, 0.01}, QUIET, -1.0, {0.08, 0.0, 0.0}},
      {"stop NaN does not stop", {NaN, NaN, NaN}, {0.2, 0.0, 0.0}, -1.0, {0.05, 0.0, 0.0}},
      {"joystick divides every component", QUIET, {0.2, 0.03, -0.4}, 2.0, {0.05, 0.0075, -0.1}},
      {"joystick on va alone", QUIET, {0.0, 0.0, -0.051}, -1.0, {0.0, 0.0, -0.01275}},
      {"joystick on vy alone", QUIET, {0.01, 0.06, 0.0}, -1.0, {0.0025, 0.015, 0.0}},
      {"joystick on the band leaves it to the code",
       QUIET,
       {0.05, -0.05, 0.05},
       -1.0,
       {0.08, 0.0, 0.0}},
      {"joystick on the band, stop code", QUIET, {0.05, -0.05, 0.05}, 2.0, {0.0, 0.0, 0.0}},
      {"joystick NaN leaves it to the code", QUIET, {NaN, NaN, NaN}, 0.0, {0.08, 0.0, 0.0}},
      {"code -1", QUIET, QUIET, -1.0, {0.08, 0.0, 0.0}},
      {"code 0", QUIET, QUIET, 0.0, {0.08, 0.0, 0.0}},
      {"code -0.0", QUIET, QUIET, -0.0, {0.08, 0.0, 0.0}},
      {"code 1", QUIET, QUIET, 1.0, {0.08, 0.0, 0.0}},
      {"code 2", QUIET, QUIET, 2.0, {0.0, 0.0, 0.0}},
      {"code 3", QUIET, QUIET, 3.0, {0.0, 0.0, 0.0}},
      {"code near 1", QUIET, QUIET, 1.0000001, {0.0, 0.0, 0.0}},
      {"code 0.5", QUIET, QUIET, 0.5, {0.0, 0.0, 0.0}},
      {"code NaN", QUIET, QUIET, NaN, {0.0, 0.0, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PlanarVelocity command = arbitrateMotion(c.lrf, c.joystick, c.code);
    // Exact comparison holds since the divisor is a power of two: -0.051 / 4 gives the same double
    // as -0.01275.
    EXPECT_EQ(command.vx, c.expected.vx);
    EXPECT_EQ(command.vy, c.expected.vy);
    EXPECT_EQ(command.va, c.expected.va);
  }
}

}  // namespace
