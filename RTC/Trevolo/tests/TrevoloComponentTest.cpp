// The Trevolo component on the stepped execution context: the command follows the code read in a
// cycle, one code per cycle, and goes out in every cycle.
#include <gtest/gtest.h>
#include <rtm_testing/Harness.h>

#include <limits>
#include <string>
#include <vector>

#include "Trevolo.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double GO = 0.08;

RTC::TimedDouble code(double value) {
  RTC::TimedDouble sample = RTC::TimedDouble();
  sample.data = value;
  return sample;
}

// Runs one cycle per entry of cycles (the codes injected before it) and returns the value of each
// sample written, checking that every cycle wrote exactly one with vx, vy and va alike.
std::vector<double> runCycles(rtm_testing::Harness& harness,
                              const std::vector<std::vector<double>>& cycles) {
  std::vector<double> commands;
  for (const std::vector<double>& codes : cycles) {
    for (double c : codes) harness.inject("Direction", code(c));
    harness.tick();
    const std::vector<RTC::TimedVelocity2D> written = harness.take<RTC::TimedVelocity2D>("refVel");
    EXPECT_EQ(written.size(), 1u);
    for (const RTC::TimedVelocity2D& w : written) {
      EXPECT_EQ(w.data.vy, w.data.vx);
      EXPECT_EQ(w.data.va, w.data.vx);
      commands.push_back(w.data.vx);
    }
  }
  return commands;
}

TEST(TrevoloComponent, CommandFollowsTheCodeReadInEachCycle) {
  struct Case {
    const char* what;
    std::vector<std::vector<double>> cycles;
    std::vector<double> commands;
  } cases[] = {
      {"nothing ever arrives", {{}, {}, {}}, {0.0, 0.0, 0.0}},
      {"straight, then silence", {{-1.0}, {}, {}}, {GO, GO, GO}},
      {"up and down go", {{0.0}, {1.0}, {}}, {GO, GO, GO}},
      {"left and right stop", {{-1.0}, {2.0}, {}, {-1.0}, {3.0}}, {GO, 0.0, 0.0, GO, 0.0}},
      {"-0.0 equals up", {{-0.0}}, {GO}},
      {"near a code is no code",
       {{-1.0}, {0.5}, {-1.0}, {0.9999999}, {-1.0}, {1.0000001}},
       {GO, 0.0, GO, 0.0, GO, 0.0}},
      {"NaN stops", {{-1.0}, {NaN}, {}}, {GO, 0.0, 0.0}},
      {"three queued codes, one per cycle", {{-1.0, 2.0, 0.0}, {}, {}, {}}, {GO, 0.0, GO, GO}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rtm_testing::Harness harness(TrevoloInit, "Trevolo");
    ASSERT_TRUE(harness.created());
    ASSERT_EQ(harness.activate(), RTC::RTC_OK);
    EXPECT_EQ(runCycles(harness, c.cycles), c.commands);
  }
}

TEST(TrevoloComponent, ReactivationKeepsTheCommandAndNothingGoesOutWhileInactive) {
  rtm_testing::Harness harness(TrevoloInit, "Trevolo");
  ASSERT_EQ(harness.activate(), RTC::RTC_OK);
  EXPECT_EQ(runCycles(harness, {{-1.0}}), std::vector<double>{GO});
  ASSERT_EQ(harness.deactivate(), RTC::RTC_OK);
  harness.tick(2);
  EXPECT_TRUE(harness.take<RTC::TimedVelocity2D>("refVel").empty());
  ASSERT_EQ(harness.activate(), RTC::RTC_OK);
  EXPECT_EQ(runCycles(harness, {{}, {}}), (std::vector<double>{GO, GO}));
}

TEST(TrevoloComponent, KinectParameterChangesNothing) {
  for (const char* kinect : {"0", "1"}) {
    SCOPED_TRACE(kinect);
    rtm_testing::Harness harness(TrevoloInit, "Trevolo");
    EXPECT_EQ(harness.config("kinect"), "0");
    ASSERT_TRUE(harness.setConfig("kinect", kinect));
    ASSERT_EQ(harness.activate(), RTC::RTC_OK);
    EXPECT_EQ(runCycles(harness, {{}, {1.0}, {}, {3.0}}), (std::vector<double>{0.0, GO, GO, 0.0}));
  }
}

}  // namespace
