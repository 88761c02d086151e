// Visander as delivered, against a private naming service and the simulated sensor playing a small
// scene in real time: the program VisanderComp on its shipped rtc.conf and, where rtcd is built,
// the module Visander loaded by rtcd. Profile and ports as the operator's tool sees them, face
// angles on "FaceAngle", and a clean shutdown.
#include <gtest/gtest.h>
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
  std::vector<Launch> list{{"VisanderComp", {VISANDERCOMP_PATH}, VISANDER_SOURCE_DIR}};
#ifdef RTCD_PATH
  list.push_back({"rtcd", {RTCD_PATH, "-f", VISANDER_RTCD_CONF}, ""});
#endif
  return list;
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

  // Exactly the three out-ports and the two parameters with their defaults.
  const proc_testing::RunResult cat = rtctl({"cat", "Visander0"});
  const std::string ports = cat.out.substr(cat.out.find("Ports:\n"));
  EXPECT_EQ(ports,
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

#ifdef RTCD_PATH
// The module registers its factory when loaded and leaves creating to the manager.
TEST(VisanderModuleInRtcd, NoInstanceUntilTheManagerIsAsked) {
  proc_testing::NamingService ns;
  proc_testing::TempDir dir("visander");
  Process rtcd({RTCD_PATH, "-f", VISANDER_RTCD_CONF, "-o", ns.managerOption(), "-o",
                "manager.components.precreate: "},
               {{}, dir.path()});
  proc_testing::Rtctl rtctl(RTCTL_PATH, ns);

  std::string manager;
  std::string listed;
  const auto deadline = std::chrono::steady_clock::now() + proc_testing::DEFAULT_TIMEOUT;
  while (manager.empty() && std::chrono::steady_clock::now() < deadline) {
    listed = rtctl({"ls"}).out;
    std::istringstream lines(listed);
    for (std::string line; std::getline(lines, line);) {
      if (line.size() > 4 && line.compare(line.size() - 4, 4, ".mgr") == 0) manager = line;
    }
    if (manager.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_FALSE(manager.empty()) << rtcd.describe();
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
#endif

INSTANTIATE_TEST_SUITE_P(Deliverables, VisanderProcess, testing::ValuesIn(launches()),
                         [](const testing::TestParamInfo<Launch>& info) {
                           return std::string(info.param.what);
                         });

}  // namespace
