// Trevolo as delivered, driven through "rtctl inject" and "rtctl print" against a private naming
// service: the program TrevoloComp on its shipped rtc.conf, and the module Trevolo loaded by rtcd.
#include <gtest/gtest.h>
#include <proc_testing/ProcTesting.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using proc_testing::Process;

// One way of bringing the component up; the same test body runs on each.
struct Launch {
  const char* name;
  std::vector<std::string> argv;  // the naming service option follows
  std::string cwd;
};

// GoogleTest finds this overload through the argument's type and prints the short name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const Launch& launch, std::ostream* os) { *os << launch.name; }

// The program runs in the source directory to pick up its shipped rtc.conf, while rtcd is told its
// configuration file with -f.
std::vector<Launch> launches() {
  return {{"TrevoloComp", {TREVOLOCOMP_PATH}, TREVOLO_SOURCE_DIR},
          {"RtcdModule", {RTCD_PATH, "-f", TREVOLO_RTCD_CONF}, ""}};
}

class TrevoloProcess : public testing::TestWithParam<Launch> {};

TEST_P(TrevoloProcess, CodesSetTheCommandWrittenInEveryCycle) {
  proc_testing::NamingService ns;
  // A copy, because GetParam() returns a const reference and the naming service option still has
  // to be appended.
  std::vector<std::string> argv = GetParam().argv;
  argv.insert(argv.end(), {"-o", ns.managerOption()});
  Process trevolo(argv, {{}, GetParam().cwd});
  proc_testing::Rtctl rtctl(RTCTL_PATH, ns);
  // Both launches must end up with an instance of the same name, which the rest of the test relies
  // on.
  ASSERT_TRUE(rtctl.waitForState("Trevolo0", "Inactive")) << trevolo.describe();

  const proc_testing::RunResult cat = rtctl({"cat", "Trevolo0"});
  // The conf. entries are part of the expected block, so the parameter's default, widget,
  // constraint and type are checked along with the profile.
  EXPECT_NE(cat.out.find("Profile:\n"
                         "  implementation_id: Trevolo\n"
                         "  type_name: Trevolo\n"
                         "  description: Trevolo component\n"
                         "  version: 1.0.0\n"
                         "  vendor: quornt\n"
                         "  category: Category\n"
                         "  activity_type: PERIODIC\n"
                         "  kind: DataFlowComponent\n"
                         "  max_instance: 1\n"
                         "  language: C++\n"
                         "  lang_type: compile\n"
                         "  conf.default.kinect: 0\n"
                         "  conf.__widget__.kinect: radio\n"
                         "  conf.__constraints__.kinect: (0,1)\n"
                         "  conf.__type__.kinect: double\n"),
            std::string::npos)
      << cat.describe();
  // The parameter line shows the value in force after start, here still the default.
  EXPECT_NE(cat.out.find("Ports:\n"
                         "  in Direction IDL:RTC/TimedDouble:1.0\n"
                         "  out refVel IDL:RTC/TimedVelocity2D:1.0\n"
                         "Configuration:\n"
                         "  kinect: 0\n"),
            std::string::npos)
      << cat.describe();

  ASSERT_TRUE(rtctl({"activate", "Trevolo0"}).status.success());
  std::unique_ptr<Process> print = rtctl.startPrint("Trevolo0:refVel");
  std::size_t from = 0;
  // Zero is what onInitialize sets before a code is read. Waiting for it makes sure print is
  // receiving before the first code is injected.
  ASSERT_TRUE(print->waitForLine("0 0 0", from)) << print->describe();

  // Codes that go and codes that stop alternate, so each step has to change the command and a
  // merely held one cannot pass for the new one. The value 0.5 lies between two forward codes and
  // must still stop.
  const struct {
    const char* code;
    const char* command;
  } steps[] = {{"-1", "0.08 0.08 0.08"}, {"2", "0 0 0"},          {"0", "0.08 0.08 0.08"},
               {"0.5", "0 0 0"},         {"1", "0.08 0.08 0.08"}, {"nan", "0 0 0"}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.code);
    ASSERT_TRUE(rtctl({"inject", "Trevolo0:Direction", step.code}).status.success());
    ASSERT_TRUE(print->waitForLine(step.command, from)) << print->describe();
  }

  EXPECT_TRUE(trevolo.stop(SIGTERM).success()) << trevolo.describe();
  EXPECT_EQ(trevolo.out(), "");
  EXPECT_EQ(trevolo.err(), "");
}

// The test runs once per launch, each start with its own naming service.
INSTANTIATE_TEST_SUITE_P(Deliverables, TrevoloProcess, testing::ValuesIn(launches()),
                         [](const testing::TestParamInfo<Launch>& info) {
                           // The launch name becomes the last part of the test name, so it has to
                           // be unique and made of letters, digits or underscores.
                           return std::string(info.param.name);
                         });

TEST(TrevoloModuleInRtcd, NoInstanceUntilTheManagerIsAsked) {
  proc_testing::NamingService ns;
  // Same module and configuration file as the RtcdModule launch, but the option at the end names
  // no component to create at start.
  Process rtcd({RTCD_PATH, "-f", TREVOLO_RTCD_CONF, "-o", ns.managerOption(), "-o",
                "manager.components.precreate: "});
  proc_testing::Rtctl rtctl(RTCTL_PATH, ns);

  // Nothing is created at start; the create below proves the module registered its factory.
  const std::string manager = rtctl.waitForManager();
  // The create command below needs the manager's name, so an empty result ends the test here.
  ASSERT_FALSE(manager.empty()) << rtcd.describe();
  const std::string listed = rtctl({"ls"}).out;
  EXPECT_EQ(listed.find("Trevolo"), std::string::npos) << listed;

  const proc_testing::RunResult created = rtctl({"create", manager, "Trevolo"});
  ASSERT_TRUE(created.status.success()) << created.describe();
  // Instance numbers start at 0, and the name is the whole output.
  EXPECT_EQ(created.out, "Trevolo0\n");
  EXPECT_TRUE(rtctl.waitForState("Trevolo0", "Inactive"));
  // Trevolo0 still exists at this point, so a second instance would exceed the limit set in the
  // profile.
  EXPECT_FALSE(rtctl({"create", manager, "Trevolo"}).status.success()) << "max_instance is 1";
}

}  // namespace
