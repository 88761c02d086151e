// kestrortccomp as shipped (its rtc.conf, its port set in a component configuration file) and the
// module kestrortc loaded by rtcd, driving basesim, against a private naming service: commands go
// in through "rtctl inject" and come out as frames in basesim's log.
#include <gtest/gtest.h>
#include <proc_testing/Basesim.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <utility>
#include <vector>

namespace {

using proc_testing::Basesim;
using proc_testing::Process;
using Wheels = std::pair<int, int>;  // left, right

// The wheel values of every frame `base` has logged so far, in order.
std::vector<Wheels> wheelsOf(const Basesim& base) {
  std::vector<Wheels> wheels;
  for (const proc_testing::BasesimFrame& f : base.frames()) wheels.emplace_back(f.left, f.right);
  return wheels;
}

// Waits until a frame `wheels` is logged; with `last`, until it is the newest one.
bool waitForFrame(const Basesim& base, Wheels wheels, bool last = false) {
  // Reads the log afresh on every poll. Without `last` a frame that newer ones have followed still
  // counts; with it an empty log is simply no match, and back() is not called on it.
  return proc_testing::waitUntil(
      [&] {
        const std::vector<Wheels> logged = wheelsOf(base);
        return last ? !logged.empty() && logged.back() == wheels
                    : std::find(logged.begin(), logged.end(), wheels) != logged.end();
      },
      proc_testing::DEFAULT_TIMEOUT, std::chrono::milliseconds(10));
}

// A component configuration file pointing the driver at `port`.
std::string writeConfig(const proc_testing::TempDir& dir, const std::string& name,
                        const std::string& port) {
  // Returns the path for use on a command line; `dir` has to outlive the process that reads the
  // file.
  const std::string file = dir.file(name);
  proc_testing::writeFile(file, "conf.default.serialPortName: " + port + "\n");
  return file;
}

// kestrortccomp on its shipped rtc.conf, pointed at a basesim of its own by a component
// configuration file, with the operator's tool.
class DrivenBase {
 protected:
  // Waits for KestroRTC0 to register and activates it.
  testing::AssertionResult activate() {
    // Returns a result instead of using ASSERT macros, which can only leave a function returning
    // void. The caller's ASSERT_TRUE then ends the test and prints the process descriptions
    // gathered here.
    if (!rtctl.waitForState("KestroRTC0", "Inactive")) {
      return testing::AssertionFailure() << "KestroRTC0 never Inactive\n" << comp.describe();
    }
    const proc_testing::RunResult activated = rtctl({"activate", "KestroRTC0"});
    if (!activated.status.success()) {
      return testing::AssertionFailure() << activated.describe() << "\n" << comp.describe();
    }
    return testing::AssertionSuccess();
  }

  // The declaration order matters: the initialiser of `comp` uses `ns`, `dir` and `base`, so these
  // must be constructed before it. Destruction runs in reverse, so the process object goes before
  // the base, the directory and the naming service it depends on.
  proc_testing::NamingService ns;
  Basesim base;
  proc_testing::TempDir dir;
  Process comp{
      {KESTRORTCCOMP_PATH, "-o", ns.managerOption(), "-o",
       "VehicleDriver.KestroRTC.config_file: " + writeConfig(dir, "kestro.conf", base.device())},
      {{}, KESTRO_SOURCE_DIR}};
  proc_testing::Rtctl rtctl{RTCTL_PATH, ns};
};

// GoogleTest builds a new fixture object for each test, so every test gets its own naming service,
// base and driver process.
class KestroDriving : public testing::Test, protected DrivenBase {};

TEST(KestroProcess, ShowsItsProfileAndFailsActivationOnTheDefaultPort) {
  proc_testing::NamingService ns;
  proc_testing::TempDir cwd;  // no rtc.conf, no device named COM13
  Process comp({KESTRORTCCOMP_PATH, "-o", ns.managerOption()}, {{}, cwd.path()});
  proc_testing::Rtctl rtctl(RTCTL_PATH, ns);
  ASSERT_TRUE(rtctl.waitForState("KestroRTC0", "Inactive")) << comp.describe();
  const proc_testing::RunResult cat = rtctl({"cat", "KestroRTC0"});
  // The expected text is one contiguous block, so the order and spelling of all its lines count,
  // while output before or after it is left open.
  EXPECT_NE(cat.out.find("Profile:\n"
                         "  implementation_id: KestroRTC\n"
                         "  type_name: KestroRTC\n"
                         "  description: Kestro Component\n"
                         "  version: 1.0\n"
                         "  vendor: Not available\n"
                         "  category: VehicleDriver\n"
                         "  activity_type: SPORADIC\n"
                         "  kind: DataFlowComponent\n"
                         "  max_instance: 10\n"
                         "  language: C++\n"
                         "  lang_type: compile\n"
                         "  conf.default.serialPortName: COM13\n"
                         "  conf.default.wheelRadius: 0.062\n"
                         "  conf.default.axleTrack: 0.400\n"
                         "  conf.default.rotEncoderResolution: 800\n"
                         "  conf.default.wheelGearRatio: 15\n"
                         "  instance_name: KestroRTC0\n"
                         "Ports:\n"
                         "  in refVel IDL:RTC/TimedVelocity2D:1.0\n"
                         "  out odometryPose IDL:RTC/TimedPose2D:1.0\n"),
            std::string::npos)
      << cat.describe();

  // The command's own result is not checked; the outcome is read from the component's state, which
  // must become Error.
  rtctl({"activate", "KestroRTC0"});
  ASSERT_TRUE(rtctl.waitForState("KestroRTC0", "Error")) << comp.describe();
  EXPECT_TRUE(
      comp.waitForOutput("Failed to start communication on COM13\n", proc_testing::Stream::Err))
      << comp.describe();
  // Unescaped, the path reads \\.\COM13, the Win32 device form of the port name. The match stops
  // after the start() prefix, leaving the error text that follows it open.
  EXPECT_NE(comp.out().find("Opening \\\\.\\COM13 for communication...\n"
                            "SerialIOWindows::start(): "),
            std::string::npos)
      << comp.describe();
  // A component in the Error state must not keep the program from ending normally.
  EXPECT_TRUE(comp.stop(SIGTERM).success()) << comp.describe();
}

TEST(KestroProcess, ProgramGoesOnWhenNoInstanceCanBeMade) {
  proc_testing::NamingService ns;
  proc_testing::TempDir cwd;
  Process comp({KESTRORTCCOMP_NO_INSTANCE_PATH, "-o", ns.managerOption()}, {{}, cwd.path()});
  ASSERT_TRUE(comp.waitForOutput("Failed to create a KestroRTC\n", proc_testing::Stream::Err))
      << comp.describe();
  // Checked after the failure message has appeared, so it shows the program surviving the failed
  // creation rather than not having reached it yet.
  EXPECT_TRUE(comp.running());
  EXPECT_TRUE(comp.stop(SIGTERM).success()) << comp.describe();
  // Read after the process has ended, so it covers the standard output of the whole run.
  EXPECT_EQ(comp.out(), "");
}

// Set while active, the radius enters the next conversion; the scale stays that of the activation
// (0.062 m): (0.08 -+ 0.2 * 0.08) / 0.155 * 7.1424 = 2.949 and 4.424.
TEST_F(KestroDriving, ConfSetChangesTheWheelRadiusLiveAndRefusesANonNumber) {
  ASSERT_TRUE(activate());

  const proc_testing::RunResult set = rtctl({"conf", "KestroRTC0", "set", "wheelRadius", "0.155"});
  EXPECT_TRUE(set.status.success()) << set.describe();
  // The refusal has to show in the exit status and name the offending value on the error stream.
  const proc_testing::RunResult refused =
      rtctl({"conf", "KestroRTC0", "set", "wheelRadius", "abc"});
  EXPECT_FALSE(refused.status.success()) << refused.describe();
  EXPECT_NE(refused.err.find("abc"), std::string::npos) << refused.describe();
  const proc_testing::RunResult shown = rtctl({"conf", "KestroRTC0"});
  // Queried after the refused set, so it also shows that "abc" did not replace 0.155. The leading
  // newline ties the match to the start of a line.
  EXPECT_NE(shown.out.find("\nwheelRadius: 0.155\n"), std::string::npos) << shown.describe();

  ASSERT_TRUE(rtctl({"inject", "KestroRTC0:refVel", "0.08 0 0.08"}).status.success());
  // The values 2.949 and 4.424 are truncated, as rounding would give 3 for the left wheel. With
  // the radius still at 0.062 the frame would have been {7, 11}.
  EXPECT_TRUE(waitForFrame(base, {2, 4})) << comp.describe();
  EXPECT_TRUE(comp.stop(SIGTERM).success()) << comp.describe();
}

enum class Stop { Sigint, Sigterm, Sighup, RtctlExit };

// The switch has no default, so compilers that warn about unhandled enumerators can point out a
// new Stop value missing here.
const char* nameOf(Stop stop) {
  switch (stop) {
    case Stop::Sigint:
      return "Sigint";
    case Stop::Sigterm:
      return "Sigterm";
    case Stop::Sighup:
      return "Sighup";
    case Stop::RtctlExit:
      return "RtctlExit";
  }
  return "";
}

// GoogleTest finds this overload through the type's namespace and prints the name instead of a raw
// value.
void PrintTo(Stop stop, std::ostream* os) { *os << nameOf(stop); }

class KestroStop : public testing::TestWithParam<Stop>, protected DrivenBase {};

// Runs once for each way of stopping the program; all of them must exit successfully and leave the
// same end of the log.
TEST_P(KestroStop, EndsWithTheZeroCommandAsTheLastFrame) {
  ASSERT_TRUE(activate());
  ASSERT_TRUE(rtctl({"inject", "KestroRTC0:refVel", "0.08 0 0.08"}).status.success());
  // The stop must come only after this frame is logged; otherwise the zero command might be sent
  // first or supersede it, and the check of the last two frames would fail.
  ASSERT_TRUE(waitForFrame(base, {7, 11})) << comp.describe();

  switch (GetParam()) {
    case Stop::Sigint:
      comp.signal(SIGINT);
      break;
    case Stop::Sigterm:
      comp.signal(SIGTERM);
      break;
    case Stop::Sighup:
      comp.signal(SIGHUP);
      break;
    case Stop::RtctlExit:
      // Asks the component, not the process, to exit; the wait below requires the program to end
      // as a result.
      EXPECT_TRUE(rtctl({"exit", "KestroRTC0"}).status.success());
      break;
  }
  const auto status = comp.wait();
  ASSERT_TRUE(status.has_value()) << comp.describe();
  EXPECT_TRUE(status->success()) << comp.describe();
  // The process may be gone before basesim has logged its last frame, so the log is polled rather
  // than read once.
  EXPECT_TRUE(waitForFrame(base, {0, 0}, true));
  const std::vector<Wheels> frames = wheelsOf(base);
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames.back(), Wheels(0, 0));
  // With {7, 11} directly before the end, exactly one zero frame closes the log.
  EXPECT_EQ(frames[frames.size() - 2], Wheels(7, 11));
}

// The result becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
std::string stopName(const testing::TestParamInfo<Stop>& info) { return nameOf(info.param); }

INSTANTIATE_TEST_SUITE_P(Stops, KestroStop,
                         testing::Values(Stop::Sigint, Stop::Sigterm, Stop::Sighup,
                                         Stop::RtctlExit),
                         stopName);

// Both instances in one rtcd: KestroRTC0 precreated and pointed at its base by its own component
// configuration file, KestroRTC1 created on request and pointed at its base through rtctl conf.
TEST(KestroModuleInRtcd, TwoInstancesDriveTheirOwnBasesAndStopBoth) {
  proc_testing::NamingService ns;
  Basesim base0, base1;
  proc_testing::TempDir dir;
  const std::string config0 = writeConfig(dir, "KestroRTC0.conf", base0.device());
  // The option is keyed by the instance name KestroRTC0, not by the type name as in DrivenBase, so
  // this file's port is not meant for KestroRTC1.
  Process rtcd({RTCD_PATH, "-f", KESTRO_RTCD_CONF, "-o", ns.managerOption(), "-o",
                "VehicleDriver.KestroRTC0.config_file: " + config0},
               {{}, dir.path()});
  proc_testing::Rtctl rtctl(RTCTL_PATH, ns);
  // Precreated after the module was loaded, so its factory is in when the instance is.
  ASSERT_TRUE(rtctl.waitForState("KestroRTC0", "Inactive")) << rtcd.describe();
  const proc_testing::RunResult created = rtctl({"create", "manager", "KestroRTC"});
  ASSERT_TRUE(created.status.success()) << created.describe() << rtcd.describe();
  EXPECT_EQ(created.out, "KestroRTC1\n");
  // Must precede the activation, which opens the port; until then KestroRTC1 has the default port
  // name.
  ASSERT_TRUE(
      rtctl({"conf", "KestroRTC1", "set", "serialPortName", base1.device()}).status.success());

  for (const char* instance : {"KestroRTC0", "KestroRTC1"}) {
    const proc_testing::RunResult activated = rtctl({"activate", instance});
    ASSERT_TRUE(activated.status.success()) << activated.describe() << rtcd.describe();
  }
  // Opposite turning rates give mirrored wheel pairs, {7, 11} and {11, 7}, so a command reaching
  // the wrong base can be recognised.
  ASSERT_TRUE(rtctl({"inject", "KestroRTC0:refVel", "0.08 0 0.08"}).status.success());
  ASSERT_TRUE(rtctl({"inject", "KestroRTC1:refVel", "0.08 0 -0.08"}).status.success());
  ASSERT_TRUE(waitForFrame(base0, {7, 11})) << rtcd.describe();
  ASSERT_TRUE(waitForFrame(base1, {11, 7})) << rtcd.describe();

  // Exiting one instance must end the whole rtcd, and KestroRTC0, which was not addressed, must
  // still send its base the zero command.
  EXPECT_TRUE(rtctl({"exit", "KestroRTC1"}).status.success());
  const auto status = rtcd.wait();
  ASSERT_TRUE(status.has_value()) << rtcd.describe();
  EXPECT_TRUE(status->success()) << rtcd.describe();
  // `base` is a reference, so each row reads the log of the running simulator object instead of a
  // copy.
  const struct {
    const Basesim& base;
    Wheels own, other;
  } lines[] = {{base0, {7, 11}, {11, 7}}, {base1, {11, 7}, {7, 11}}};
  for (const auto& line : lines) {
    // Adds the device path to any failure below, telling which of the two bases it concerns.
    SCOPED_TRACE(line.base.device());
    EXPECT_TRUE(waitForFrame(line.base, {0, 0}, true));
    const std::vector<Wheels> frames = wheelsOf(line.base);
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames.back(), Wheels(0, 0));
    EXPECT_EQ(frames[frames.size() - 2], line.own);
    // Not one frame meant for the other base may appear anywhere in this log.
    EXPECT_EQ(std::count(frames.begin(), frames.end(), line.other), 0);
  }
}

}  // namespace
