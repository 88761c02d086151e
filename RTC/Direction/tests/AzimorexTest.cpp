// Azimorex as a program on its shipped rtc.conf, against a private naming service: face-angle
// samples go in through "rtctl inject", the codes come out through "rtctl print", and the console
// trace is compared byte for byte.
#include <gtest/gtest.h>
#include <proc_testing/ProcTesting.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using proc_testing::Process;
using proc_testing::Rtctl;

const double NaN = std::numeric_limits<double>::quiet_NaN();

// The bytes are spelled out here instead of being taken from directionLabel, so a changed byte in
// the component fails the comparison.
const std::string LEFT = "\t\t\x95\xfb\x8c\xfc\x81\x46\x8d\xb6\x8c\xfc\x82\xab";
const std::string RIGHT = "\t\t\x95\xfb\x8c\xfc\x81\x46\x89\x45\x8c\xfc\x82\xab";
const std::string UP = "\t\t\x95\xfb\x8c\xfc\x81\x46\x8f\xe3\x8c\xfc\x82\xab";
const std::string DOWN = "\t\t\x95\xfb\x8c\xfc\x81\x46\x89\xba\x8c\xfc\x82\xab";

// Slots count from 0, and the three angles [deg] land at 3 * slot and the two places after it.
struct Face {
  int slot;
  double pitch, yaw, roll;
};

// The sample's text for rtctl: `length` angles, zero but for the faces given.
std::string faceAngles(std::vector<Face> faces, std::size_t length = 18) {
  std::vector<double> values(length, 0.0);
  for (const Face& f : faces) {
    const double angles[] = {f.pitch, f.yaw, f.roll};
    for (std::size_t i = 0; i < 3; ++i) {
      // Angles past a shortened length are dropped: with length 16 a face in slot 5 keeps only its
      // pitch at index 15, with length 15 nothing of it remains.
      if (3 * f.slot + i < length) values[3 * f.slot + i] = angles[i];
    }
  }
  std::ostringstream text;
  // 17 significant digits carry a double through text and back unchanged, so values on a limit,
  // such as 1e-6, still lie exactly on it.
  text << std::setprecision(17);
  for (std::size_t i = 0; i < values.size(); ++i) {
    text << (i ? " " : "");
    // The text a stream prints for NaN depends on the C library and may carry a sign, so it is
    // spelled out.
    if (std::isnan(values[i])) {
      text << "nan";
    } else {
      text << values[i];
    }
  }
  return text.str();
}

// Each test gets its own naming service, program and rtctl, and starts with Direction0 active and
// a print running on the out port.
class Azimorex : public testing::Test {
 protected:
  // Runs in the component's own directory, so the shipped rtc.conf is the configuration; only the
  // naming service is the test's.
  Azimorex()
      : azimorex({AZIMOREX_PATH, "-o", ns.managerOption()}, {{}, DIRECTION_SOURCE_DIR}),
        rtctl(RTCTL_PATH, ns) {}

  void SetUp() override {
    // The program is a separate process that needs time to register, so each step waits for the
    // state that the next one builds on.
    ASSERT_TRUE(rtctl.waitForState("Direction0", "Inactive")) << azimorex.describe();
    ASSERT_TRUE(command({"activate", "Direction0"}));
    ASSERT_TRUE(rtctl.waitForState("Direction0", "Active"));
    // Started before a test injects its first sample, so that the codes can be compared from the
    // beginning.
    print = rtctl.startPrint("Direction0:Direction");
  }

  ::testing::AssertionResult command(const std::vector<std::string>& args) {
    const proc_testing::RunResult r = rtctl(args);
    if (r.status.success()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rtctl failed: " << r.describe();
  }

  // The equality demands that standard output so far is exactly this text, so a surplus line fails
  // even when the expected one has arrived.
  bool waitForStdout(const std::string& whole) {
    return azimorex.waitForOutput(whole) && azimorex.out() == whole;
  }

  // Declared first because the constructors of azimorex and rtctl use it. Destruction runs in
  // reverse, so the naming service outlives the processes that talk to it.
  proc_testing::NamingService ns;
  Process azimorex;
  Rtctl rtctl;
  std::unique_ptr<Process> print;
};

TEST_F(Azimorex, TracesAndWritesTheCodeOfTheHighestFace) {
  struct Case {
    const char* what;
    std::string sample;
    std::string line;  // the trace line
    const char* code;  // what print shows, null when nothing is written
  } cases[] = {
      {"the highest face decides", faceAngles({{1, 50.0, 0.0, 0.0}, {4, 12.5, -20.25, 3.0}}),
       "i:1\ti:4\tpitch:12.5,yaw:-20.25,roll:3" + RIGHT + "3\n", "3"},
      {"yaw 15 is not left", faceAngles({{0, 10.0, 15.0, 0.0}}), "i:0\tpitch:10,yaw:15,roll:0\n",
       "-1"},
      {"yaw -15 is not right", faceAngles({{0, 10.0, -15.0, 0.0}}),
       "i:0\tpitch:10,yaw:-15,roll:0\n", "-1"},
      {"pitch 30 is not up", faceAngles({{2, 30.0, 0.0, 0.0}}), "i:2\tpitch:30,yaw:0,roll:0\n",
       "-1"},
      {"pitch -15 is not down", faceAngles({{2, -15.0, 0.0, 0.0}}), "i:2\tpitch:-15,yaw:0,roll:0\n",
       "-1"},
      {"pitch 20 is straight: the band is asymmetric", faceAngles({{3, 20.0, 0.0, 0.0}}),
       "i:3\tpitch:20,yaw:0,roll:0\n", "-1"},
      {"pitch 31 is up", faceAngles({{3, 31.0, 0.0, 0.0}}),
       "i:3\tpitch:31,yaw:0,roll:0" + UP + "0\n", "0"},
      {"pitch -20 is down", faceAngles({{5, -20.0, 0.0, -4.5}}),
       "i:5\tpitch:-20,yaw:0,roll:-4.5" + DOWN + "1\n", "1"},
      {"yaw before pitch", faceAngles({{0, 40.0, 20.0, 0.0}}),
       "i:0\tpitch:40,yaw:20,roll:0" + LEFT + "2\n", "2"},
      {"a NaN yaw leaves it to the pitch", faceAngles({{0, -40.0, NaN, 0.0}}),
       "i:0\tpitch:-40,yaw:nan,roll:0" + DOWN + "1\n", "1"},
      {"no face", faceAngles({{0, 0.0, 40.0, 7.0}}), "-1\n", nullptr},
      {"pitch on the epsilon or NaN is no face",
       faceAngles({{0, 1e-6, 20.0, 0.0}, {1, -1e-6, 20.0, 0.0}, {2, NaN, 20.0, 0.0}}), "-1\n",
       nullptr},
      {"pitch 2e-6 is a face", faceAngles({{1, 2e-6, 0.0, 0.0}}), "i:1\tpitch:2e-06,yaw:0,roll:0\n",
       "-1"},
  };
  // Both outputs grow for as long as their processes run, so the expected texts are accumulated
  // too and compared as a whole after each case.
  std::string trace;
  std::string codes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(command({"inject", "Direction0:Face_Angle", c.sample}));
    trace += c.line;
    ASSERT_TRUE(waitForStdout(trace)) << azimorex.describe();
    // Without a face there is no output to wait for on the print side. A code written by mistake
    // is caught by the comparison of the whole print output at the end.
    if (c.code) {
      codes += std::string(c.code) + "\n";
      ASSERT_TRUE(print->waitForOutput(codes)) << print->describe();
    }
  }

  // Three samples waiting before activation are handled in order, one line each.
  ASSERT_TRUE(command({"deactivate", "Direction0"}));
  ASSERT_TRUE(command({"inject", "Direction0:Face_Angle", faceAngles({{0, 31.0, 0.0, 0.0}}),
                       faceAngles({}), faceAngles({{5, 0.5, -16.0, 0.0}})}));
  ASSERT_TRUE(command({"activate", "Direction0"}));
  // Pitch 31 is above 30 and gives up, code 0; the all-zero sample gives "-1" and no code; yaw -16
  // is below -15 and gives right, code 3. Hence three lines but two codes.
  trace += "i:0\tpitch:31,yaw:0,roll:0" + UP + "0\n" + "-1\n" + "i:5\tpitch:0.5,yaw:-16,roll:0" +
           RIGHT + "3\n";
  codes += "0\n3\n";
  ASSERT_TRUE(waitForStdout(trace)) << azimorex.describe();
  ASSERT_TRUE(print->waitForOutput(codes)) << print->describe();

  // Once the program has ended its output is final, so the comparison below also covers anything
  // printed during shutdown.
  const proc_testing::ExitStatus status = azimorex.stop(SIGTERM);
  EXPECT_TRUE(status.success()) << azimorex.describe();
  EXPECT_EQ(azimorex.out(), trace);
  EXPECT_EQ(azimorex.err(), "");
  EXPECT_EQ(print->out(), codes) << "nothing written for a sample without a face";
}

// Each case drives the same running component into Error, and reset followed by activate brings it
// back for the next one.
TEST_F(Azimorex, TooShortSequenceEndsTheCycleWithoutWriteAndLeavesError) {
  struct Case {
    const char* what;
    std::string sample;
    // The text printed before the throw. With 17 elements the last index is 16, so "roll:" is out
    // before index 17 fails; with 15 the scan itself fails at index 15, the pitch of slot 5.
    std::string unfinished;
  } cases[] = {
      {"17 elements, face in slot 5", faceAngles({{5, 31.0, 2.0, 0.0}}, 17),
       "i:5\tpitch:31,yaw:2,roll:"},
      {"16 elements, face in slot 5", faceAngles({{5, 31.0, 0.0, 0.0}}, 16), "i:5\tpitch:31,yaw:"},
      {"15 elements", faceAngles({{0, -31.0, 0.0, 0.0}}, 15), "i:0\t"},
      {"empty", "", ""},
  };
  std::string trace;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(command({"inject", "Direction0:Face_Angle", c.sample}));
    ASSERT_TRUE(rtctl.waitForState("Direction0", "Error")) << azimorex.describe();
    // Collected but not yet compared: a cut line never reaches std::endl, so its text may still
    // sit in the program's output buffer until a later line flushes it.
    trace += c.unfinished;
    ASSERT_TRUE(command({"reset", "Direction0"}));
    ASSERT_TRUE(command({"activate", "Direction0"}));
  }
  // Still working after the resets; the unfinished pieces stay in front of the next line.
  ASSERT_TRUE(command({"inject", "Direction0:Face_Angle", faceAngles({{0, -31.0, 0.0, 0.0}})}));
  ASSERT_TRUE(print->waitForOutput("1\n")) << print->describe();
  trace += "i:0\tpitch:-31,yaw:0,roll:0" + DOWN + "1\n";

  const proc_testing::ExitStatus status = azimorex.stop(SIGTERM);
  EXPECT_TRUE(status.success()) << azimorex.describe();
  EXPECT_EQ(azimorex.out(), trace);
  EXPECT_EQ(print->out(), "1\n") << "no code for any short sequence";
}

}  // namespace
