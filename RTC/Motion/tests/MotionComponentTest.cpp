// The Motion component on the stepped execution context: each input is held until a new sample on
// its own port, at most one sample per port and cycle, one command in every cycle.
#include <gtest/gtest.h>
#include <rtm_testing/Harness.h>

#include <limits>
#include <string>
#include <vector>

#include "Motion.h"

namespace {

// Velocities are written (vx, vy, va).
struct Vel {
  double vx, vy, va;
};

RTC::TimedVelocity2D velocity(Vel v) {
  RTC::TimedVelocity2D sample = RTC::TimedVelocity2D();
  sample.data.vx = v.vx;
  sample.data.vy = v.vy;
  sample.data.va = v.va;
  return sample;
}

RTC::TimedDouble code(double value) {
  RTC::TimedDouble sample = RTC::TimedDouble();
  sample.data = value;
  return sample;
}

// What arrives on each port before one cycle, and the command that cycle must write.
struct Cycle {
  // Several entries in one list queue on that port; the component reads one of them per cycle, so
  // the rest take effect in later cycles, whose own lists may be empty.
  std::vector<Vel> lrf;
  std::vector<Vel> joystick;
  std::vector<double> direction;
  Vel command;
};

const Vel ZERO{0.0, 0.0, 0.0};
// The speed is written out here and not taken from DIRECTION_SPEED, so a change of that constant
// shows up as a failure.
const Vel FORWARD{0.08, 0.0, 0.0};

// Injects, ticks once and compares, cycle by cycle. The harness is not reset here, so a second
// call goes on from the inputs the component holds. A failed ASSERT leaves only this helper, not
// the test that called it.
void runCycles(rtm_testing::Harness& harness, const std::vector<Cycle>& cycles) {
  for (std::size_t i = 0; i < cycles.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "cycle " << i);
    const Cycle& c = cycles[i];
    for (const Vel& v : c.lrf) harness.inject("LRF", velocity(v));
    for (const Vel& v : c.joystick) harness.inject("Joystick", velocity(v));
    for (double d : c.direction) harness.inject("Direction", code(d));
    harness.tick();
    const std::vector<RTC::TimedVelocity2D> written = harness.take<RTC::TimedVelocity2D>("Move");
    ASSERT_EQ(written.size(), 1u);
    // Exact comparison works because dividing by 4 only shifts the binary exponent: 0.2 / 4 is the
    // same double as 0.05.
    EXPECT_EQ(written[0].data.vx, c.command.vx);
    EXPECT_EQ(written[0].data.vy, c.command.vy);
    EXPECT_EQ(written[0].data.va, c.command.va);
  }
}

// Each case is a story over several cycles, as a held input shows only in cycles that bring
// nothing new. In the first stop case the joystick's 1.0 / 4 = 0.25 gives way to a va of 0.011,
// stays away through a silent cycle, and comes back once a stop sample of 0.01, on the band, is
// read.
TEST(MotionComponent, HeldInputsDecideInEveryCycle) {
  struct Case {
    const char* what;
    std::vector<Cycle> cycles;
  } cases[] = {
      {"no input yet: zero command", {{{}, {}, {}, ZERO}, {{}, {}, {}, ZERO}}},
      {"a code is held until the next one",
       {{{}, {}, {-1.0}, FORWARD},
        {{}, {}, {}, FORWARD},
        {{}, {}, {2.0}, ZERO},
        {{}, {}, {}, ZERO}}},
      {"one stop sample holds until a quiet one is read",
       {{{}, {{1.0, 0.0, 0.0}}, {-1.0}, {0.25, 0.0, 0.0}},
        {{{0.0, 0.0, 0.011}}, {}, {}, ZERO},
        {{}, {}, {}, ZERO},
        {{{0.01, -0.01, 0.01}}, {}, {}, {0.25, 0.0, 0.0}}}},
      {"stop beyond the band on vx, then quiet again",
       {{{{0.02, 0.0, 0.0}}, {}, {1.0}, ZERO}, {{}, {}, {}, ZERO}, {{ZERO}, {}, {}, FORWARD}}},
      {"joystick holds, divides every component, and lets go on a quiet sample",
       {{{}, {{0.2, 0.03, -0.4}}, {-1.0}, {0.05, 0.0075, -0.1}},
        {{}, {}, {}, {0.05, 0.0075, -0.1}},
        {{}, {{0.05, -0.05, 0.05}}, {}, FORWARD}}},
      {"codes read while the joystick decides count when it lets go",
       {{{}, {{0.0, 0.0, 1.0}}, {}, {0.0, 0.0, 0.25}},
        {{}, {}, {3.0}, {0.0, 0.0, 0.25}},
        {{}, {}, {1.0}, {0.0, 0.0, 0.25}},
        {{}, {ZERO}, {}, FORWARD}}},
      {"joystick and code in one period: both read, joystick decides",
       {{{}, {{-0.4, 0.0, 0.0}}, {0.0}, {-0.1, 0.0, 0.0}}, {{}, {ZERO}, {}, FORWARD}}},
      {"three queued codes, one per cycle",
       {{{}, {}, {2.0, -0.0, 3.0}, ZERO}, {{}, {}, {}, FORWARD}, {{}, {}, {}, ZERO}}},
      {"three queued stop samples, one per cycle",
       {{{{0.0, 0.0, 0.5}, ZERO, {0.0, -0.5, 0.0}}, {}, {-1.0}, ZERO},
        {{}, {}, {}, FORWARD},
        {{}, {}, {}, ZERO}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new component for each case; otherwise the inputs held at the end of one case would decide
    // the first cycles of the next.
    rtm_testing::Harness harness(MotionInit, "Motion");
    ASSERT_TRUE(harness.created());
    ASSERT_EQ(harness.activate(), RTC::RTC_OK);
    runCycles(harness, c.cycles);
  }
}

// The joystick's 0.4 / 4 = 0.1 must return after reactivation without a new sample. The zero
// joystick sample then hands over to code -1, which was read before the deactivation and is still
// held.
TEST(MotionComponent, ReactivationKeepsTheHeldInputs) {
  rtm_testing::Harness harness(MotionInit, "Motion");
  ASSERT_EQ(harness.activate(), RTC::RTC_OK);
  runCycles(harness, {{{}, {{0.0, 0.4, 0.0}}, {-1.0}, {0.0, 0.1, 0.0}}});
  ASSERT_EQ(harness.deactivate(), RTC::RTC_OK);
  // The earlier command was already taken in runCycles, so anything found after these two ticks
  // would have been written while inactive.
  harness.tick(2);
  EXPECT_TRUE(harness.take<RTC::TimedVelocity2D>("Move").empty());
  ASSERT_EQ(harness.activate(), RTC::RTC_OK);
  runCycles(harness, {{{}, {}, {}, {0.0, 0.1, 0.0}}, {{}, {ZERO}, {}, FORWARD}});
}

}  // namespace
