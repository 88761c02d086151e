// Visander as delivered, against a private naming service and the simulated sensor playing a small
// scene in real time: the program VisanderComp on its shipped rtc.conf and the module Visander
// loaded by rtcd. Profile and ports as the operator's tool sees them, face angles on "FaceAngle",
// and a clean shutdown.
#include <gtest/gtest.h>
#include <proc_testing/ComponentChecks.h>
#include <proc_testing/ProcTesting.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "XvfbDisplay.h"

namespace {

using proc_testing::Process;

const char SCENE[] =
    R"({"color": {"width": 160, "height": 120},
        "bodies": [{"index": 2, "trackingId": 1002,
                    "face": {"rotation": [{"t": 0, "pitch": 10, "yaw": 20, "roll": -5}]}}]})";

std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> values;
  double v;
  while (in >> v) values.push_back(v);
  return values;
}

// Waits for a line printed by "rtctl print" and returns it; empty at the deadline.
std::string firstLine(Process& print) {
  const auto deadline = std::chrono::steady_clock::now() + proc_testing::DEFAULT_TIMEOUT;
  do {
    const std::string out = print.out();
    const std::size_t end = out.find('\n');
    if (end != std::string::npos) return out.substr(0, end);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::string();
}

struct Launch {
  const char* what;
  std::vector<std::string> argv;  // the naming service option follows
  std::string cwd;                // empty: a fresh directory without rtc.conf
};

std::vector<Launch> launches() {
  return {{"VisanderComp", {VISANDERCOMP_PATH}, VISANDER_SOURCE_DIR},
          {"rtcd", {RTCD_PATH, "-f", VISANDER_RTCD_CONF}, ""}};
}

class VisanderProcess : public testing::TestWithParam<Launch> {};

TEST_P(VisanderProcess, RunsOnItsConfigurationAndPublishesFaceAngles) {
  REQUIRE_DISPLAY();
  proc_testing::NamingService ns;
  proc_testing::TempDir dir("visander");
  proc_testing::writeFile(dir.file("scene.json"), SCENE);
  std::vector<std::string> argv = GetParam().argv;
  argv.insert(argv.end(), {"-o", ns.managerOption()});
  const std::string cwd = GetParam().cwd.empty() ? dir.path() : GetParam().cwd;
  Process comp(argv, {{{"KINECT_SIM_SCENE", dir.file("scene.json")}}, cwd});
  proc_testing::Rtctl rtctl(RTCTL_PATH, ns);
  ASSERT_TRUE(rtctl.waitForState("Visander0", "Inactive")) << comp.describe();
  EXPECT_EQ(comp.out(), "onInitialize_start\nonInitialize_end\n");

  // The whole profile, exactly the three out-ports and the two parameters with their defaults.
  const proc_testing::RunResult cat = rtctl({"cat", "Visander0"});
  const std::size_t state = cat.out.find("\nState:");
  ASSERT_NE(state, std::string::npos) << cat.describe();
  EXPECT_EQ(cat.out.substr(0, cat.out.find(' ')), "Visander0") << cat.describe();
  EXPECT_NE(cat.out.substr(0, state).find(".host_cxt/Visander0.rtc)"), std::string::npos)
      << cat.describe();
  EXPECT_EQ(cat.out.substr(state + 1),
            "State: Inactive\n"
            "Profile:\n"
            "  implementation_id: Visander\n"
            "  type_name: Visander\n"
            "  description: Image on Kinect\n"
            "  version: 1.0.0\n"
            "  vendor: tevrin\n"
            "  category: Sensor\n"
            "  activity_type: PERIODIC\n"
            "  kind: DataFlowComponent\n"
            "  max_instance: 1\n"
            "  language: C++\n"
            "  lang_type: compile\n"
            "  conf.default.Output: raw,camera,jpeg\n"
            "  conf.default.Size: 480x270\n"
            "  conf.__widget__.Output: checkbox\n"
            "  conf.__widget__.Size: text\n"
            "  conf.__constraints__.Output: (raw,camera,jpeg)\n"
            "  conf.__constraints__.Size: (240x135,480x270,960x540,1920x1080)\n"
            "  conf.__type__.Output: string\n"
            "  conf.__type__.Size: string\n"
            "  instance_name: Visander0\n"
            "Ports:\n"
            "  out CameraImage IDL:Img/TimedCameraImage:1.0\n"
            "  out FaceAngle IDL:RTC/TimedDoubleSeq:1.0\n"
            "  out Faceproperty IDL:RTC/TimedBooleanSeq:1.0\n"
            "Configuration:\n"
            "  Output: raw,camera,jpeg\n"
            "  Size: 480x270\n")
      << cat.describe();

  std::unique_ptr<Process> print = rtctl.startPrint("Visander0:FaceAngle");
  ASSERT_TRUE(rtctl({"activate", "Visander0"}).status.success());
  const std::vector<double> sample = numbers(firstLine(*print));
  ASSERT_EQ(sample.size(), 18u) << print->describe() << comp.describe();
  for (std::size_t i = 0; i < sample.size(); ++i) {
    const double TOLERANCE = 1e-3;  // [deg]
    const double expected = i == 6 ? 10.0 : i == 7 ? 20.0 : i == 8 ? -5.0 : 0.0;
    EXPECT_NEAR(sample[i], expected, TOLERANCE) << "element " << i;
  }

  ASSERT_TRUE(rtctl({"deactivate", "Visander0"}).status.success());
  EXPECT_TRUE(comp.waitForOutput("onDeactivated_end\n")) << comp.describe();
  EXPECT_TRUE(comp.stop(SIGTERM).success()) << comp.describe();
}

// A factory that yields no instance: the program says so and aborts without running the manager.
TEST(VisanderCompCreateFailure, ReportsAndAborts) {
  EXPECT_TRUE(proc_testing::abortsAfterPrinting(VISANDERCOMP_NO_INSTANCE_PATH,
                                                "Component create failed.\n"));
}

// The module registers its factory when loaded and leaves creating to the manager.
TEST(VisanderModuleInRtcd, NoInstanceUntilTheManagerIsAsked) {
  proc_testing::NamingService ns;
  proc_testing::TempDir dir("visander");
  Process rtcd({RTCD_PATH, "-f", VISANDER_RTCD_CONF, "-o", ns.managerOption(), "-o",
                "manager.components.precreate: "},
               {{}, dir.path()});
  proc_testing::Rtctl rtctl(RTCTL_PATH, ns);

  const std::string manager = rtctl.waitForManager();
  ASSERT_FALSE(manager.empty()) << rtcd.describe();
  const std::string listed = rtctl({"ls"}).out;
  EXPECT_EQ(listed.find("Visander"), std::string::npos) << listed;
  EXPECT_EQ(rtcd.out(), "");

  // The manager is listed once its preloaded modules are in.
  const proc_testing::RunResult created = rtctl({"create", manager, "Visander"});
  ASSERT_TRUE(created.status.success()) << created.describe() << rtcd.describe();
  EXPECT_EQ(created.out, "Visander0\n");
  EXPECT_TRUE(rtctl.waitForState("Visander0", "Inactive"));
  EXPECT_EQ(rtcd.out(), "onInitialize_start\nonInitialize_end\n");
  EXPECT_FALSE(rtctl({"create", manager, "Visander"}).status.success()) << "max_instance is 1";
}

INSTANTIATE_TEST_SUITE_P(Deliverables, VisanderProcess, testing::ValuesIn(launches()),
                         [](const testing::TestParamInfo<Launch>& info) {
                           return std::string(info.param.what);
                         });

}  // namespace
