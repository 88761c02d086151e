// Pendarix as delivered, on its shipped rtc.conf against a private naming service: samples go in
// through "rtctl inject" on the three in-ports, the command comes out through "rtctl print".
#include <gtest/gtest.h>
#include <proc_testing/ProcTesting.h>

#include <string>
#include <vector>

namespace {

using proc_testing::Process;

TEST(Pendarix, ProfileAndStopOverJoystickOverDirection) {
  proc_testing::NamingService ns;
  // Started in the component's source directory so that the shipped rtc.conf applies; only the
  // naming service is set from outside.
  Process pendarix({PENDARIX_PATH, "-o", ns.managerOption()}, {{}, MOTION_SOURCE_DIR});
  proc_testing::Rtctl rtctl(RTCTL_PATH, ns);
  // The later commands address Motion0 by name, so they have to wait until it is registered and
  // ready to be activated.
  ASSERT_TRUE(rtctl.waitForState("Motion0", "Inactive")) << pendarix.describe();

  const proc_testing::RunResult cat = rtctl({"cat", "Motion0"});
  // One joined string, so the entries must appear in this order with nothing between them.
  EXPECT_NE(cat.out.find("Profile:\n"
                         "  implementation_id: Motion\n"
                         "  type_name: Motion\n"
                         "  description: Pendarix\n"
                         "  version: 1.0.0\n"
                         "  vendor: quornet\n"
                         "  category: Category\n"
                         "  activity_type: PERIODIC\n"
                         "  kind: DataFlowComponent\n"
                         "  max_instance: 1\n"
                         "  language: C++\n"
                         "  lang_type: compile\n"),
            std::string::npos)
      << cat.describe();
  // Motion's profile declares no configuration parameters.
  EXPECT_EQ(cat.out.find("conf."), std::string::npos) << cat.describe();
  EXPECT_NE(cat.out.find("Ports:\n"
                         "  in Direction IDL:RTC/TimedDouble:1.0\n"
                         "  in Joystick IDL:RTC/TimedVelocity2D:1.0\n"
                         "  in LRF IDL:RTC/TimedVelocity2D:1.0\n"
                         "  out Move IDL:RTC/TimedVelocity2D:1.0\n"
                         "Configuration:\n"),
            std::string::npos)
      << cat.describe();
  ASSERT_TRUE(rtctl({"activate", "Motion0"}).status.success());
  std::unique_ptr<Process> print = rtctl.startPrint("Motion0:Move");
  std::size_t from = 0;
  // With no code read yet the command is zero. Seeing it also shows that print is receiving before
  // the first sample goes in.
  ASSERT_TRUE(print->waitForLine("0 0 0", from)) << print->describe();

  // Samples and commands are "vx vy va".
  const struct {
    const char* port;
    const char* sample;
    const char* command;
  } steps[] = {
      {"Direction", "-1", "0.08 0 0"},
      {"Joystick", "0.2 0.03 -0.4", "0.05 0.0075 -0.1"},
      {"LRF", "0 0 0.011", "0 0 0"},
      {"Direction", "2", "0 0 0"},
      {"LRF", "0.01 -0.01 0.01", "0.05 0.0075 -0.1"},
      {"Joystick", "0.05 -0.05 0.05", "0 0 0"},
      {"Direction", "1", "0.08 0 0"},
  };
  // The steps build on each other through the held inputs. Code 2 arrives during the stop and
  // changes nothing visible; the quiet LRF sample brings the joystick's 0.2 / 4 = 0.05 back; the
  // joystick sample on its band then leaves the decision to code 2, hence zero. Had that code not
  // been read, the held -1 would give 0.08 there.
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.port) + " " + step.sample);
    const proc_testing::RunResult r =
        rtctl({"inject", std::string("Motion0:") + step.port, "--", step.sample});
    ASSERT_TRUE(r.status.success()) << r.describe();
    // Commands go out in every cycle, so a step that leaves the command as it was still finds a
    // line to match.
    ASSERT_TRUE(print->waitForLine(step.command, from)) << print->describe();
  }

  EXPECT_TRUE(pendarix.stop(SIGTERM).success()) << pendarix.describe();
  EXPECT_EQ(pendarix.out(), "");
  EXPECT_EQ(pendarix.err(), "");
}

}  // namespace
