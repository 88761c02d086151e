// Peers that fail: a writer and two readers in three Counter programs at 200 cycles per second,
// one of the programs stopped or killed while the samples flow.
#include <gtest/gtest.h>
#include <proc_testing/ProcTesting.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using proc_testing::Process;
using proc_testing::Stream;

// The limit is shorter than both stops in the test below (1 s and 10 s), so each stop outlasts a
// call that waits for its answer.
constexpr const char* kCallTimeout = "dataport.call_timeout: 0.4";  // [s]
// Generous for a loaded machine: a write does not wait for a stopped reader at all.
constexpr long kLongestStallMs = 5000;
constexpr proc_testing::Timeout kReportTimeout{30000};

// The search resumes one character after the last match, so overlapping occurrences count too:
// "aa" is found twice in "aaa".
size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The values of the "got N" lines, in order, and of the "slow write: N ms" lines.
std::vector<long> numbersAfter(const std::string& out, const std::string& prefix) {
  std::vector<long> values;
  std::istringstream lines(out);
  // Only a line that begins with the prefix counts: with "got ", the line "got 20" gives 20 and
  // "slow write: 7 ms" is passed over. std::stol stops at the first character after the digits,
  // which drops the " ms", and throws if no number follows the prefix.
  for (std::string line; std::getline(lines, line);)
    if (line.compare(0, prefix.size(), prefix) == 0)
      values.push_back(std::stol(line.substr(prefix.size())));
  return values;
}

// -1 stands for a reader that has printed no sample yet, so the result can be compared without a
// separate check for an empty list.
long lastGot(Process& reader) {
  const std::vector<long> got = numbersAfter(reader.out(), "got ");
  return got.empty() ? -1 : got.back();
}

// A gap, a repeat and a swap all fail: 4, 5, 7 is rejected at 7. An empty list passes, so a caller
// needs another check that samples arrived at all.
bool consecutive(const std::vector<long>& values) {
  for (size_t i = 1; i < values.size(); ++i)
    if (values[i] != values[i - 1] + 1) return false;
  return true;
}

// Starts the three programs, connects the writer's out-port to both readers and hands over to the
// test once samples reach reader B. The accessors depend on the order in which SetUp fills
// programs_.
class FailingPeers : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"writer", "readerA", "readerB"}) {
      programs_.emplace_back(
          new Process({COUNTER_PROGRAM, "-o", ns_.managerOption(), "-o",
                       std::string("naming.formats: ") + name + ".host_cxt/%n.rtc", "-o",
                       "exec_cxt.periodic.rate: 200", "-o", kCallTimeout},
                      {{}, cwd_.path()}));
      ASSERT_TRUE(rtctl_.waitForState(path(name), "Inactive")) << programs_.back()->describe();
    }
    // Connections are made while the components are still inactive, and the writer is activated
    // last, so both readers are active before it starts.
    for (const char* reader : {"readerA", "readerB"})
      ASSERT_TRUE(ok({"connect", path("writer") + ":out", path(reader) + ":in"}));
    for (const char* name : {"readerA", "readerB", "writer"})
      ASSERT_TRUE(ok({"activate", path(name)}));
    // The newline belongs to the text searched for: without it "got 20" would also match "got
    // 200".
    ASSERT_TRUE(readerB().waitForOutput("got 20\n")) << readerB().describe();
  }

  // The instance name is Counter0 in each program; the context in front of it, set through
  // naming.formats, keeps the three paths apart.
  static std::string path(const std::string& name) { return name + ".host_cxt/Counter0.rtc"; }
  // Reports a failed command here with its output, and returns the result so that the caller can
  // end the test with ASSERT_TRUE.
  bool ok(const std::vector<std::string>& args) {
    const proc_testing::RunResult r = rtctl_(args);
    EXPECT_TRUE(r.status.success()) << args[0] << ": " << r.describe();
    return r.status.success();
  }
  // Waits until reader B has received `more` samples after those it had.
  bool readerBReceivesMore(long more) {
    const std::vector<long> got = numbersAfter(readerB().out(), "got ");
    // If the last line was "got 250" and more is 100, this waits for "got 350". That exact number
    // has to appear, so a sample lost at that point ends in a timeout.
    const long next = (got.empty() ? 0 : got.back()) + more;
    return readerB().waitForOutput("got " + std::to_string(next) + "\n");
  }
  Process& writer() { return *programs_[0]; }
  Process& readerA() { return *programs_[1]; }
  Process& readerB() { return *programs_[2]; }

  proc_testing::NamingService ns_;
  proc_testing::TempDir cwd_;
  proc_testing::Rtctl rtctl_{RTCTL_PATH, ns_};
  // Declared last and so destroyed first: the Process objects go before the naming service and the
  // directory they were started with.
  std::vector<std::unique_ptr<Process>> programs_;
};

TEST_F(FailingPeers, AStoppedReaderIsSkippedAndReceivesAgainWhileTheOtherGetsEverySample) {
  // In turn on the same programs: a short hiccup, then a long stop.
  for (const int stopped_s : {1, 10}) {
    SCOPED_TRACE(std::to_string(stopped_s) + " s stopped");
    // Output accumulates over both rounds. The count is 0 in the first and 1 in the second, so
    // waiting for one occurrence more keeps the first round's message from satisfying the second.
    const size_t stalls_before = count(writer().err(), "does not answer");
    // SIGSTOP freezes the process but leaves its connections open, so the writer meets silence and
    // not a broken connection.
    readerA().signal(SIGSTOP);
    ASSERT_TRUE(writer().waitForOutput("does not answer", Stream::Err, kReportTimeout,
                                       static_cast<int>(stalls_before) + 1))
        << writer().describe();
    ASSERT_TRUE(readerBReceivesMore(100)) << readerB().describe();
    std::this_thread::sleep_for(std::chrono::seconds(stopped_s));
    // Taken while reader A is still stopped. With 120 here, the wait after SIGCONT ends at 171 or
    // higher.
    const long last_before = lastGot(readerA());
    readerA().signal(SIGCONT);
    ASSERT_TRUE(writer().waitForOutput("answers again", Stream::Err, kReportTimeout,
                                       static_cast<int>(stalls_before) + 1))
        << writer().describe();
    ASSERT_TRUE(proc_testing::waitUntil([&] { return lastGot(readerA()) > last_before + 50; },
                                        kReportTimeout, std::chrono::milliseconds(20)))
        << readerA().describe();
    ASSERT_TRUE(readerBReceivesMore(20)) << readerB().describe();
  }
  const std::string err = writer().err();
  EXPECT_EQ(count(err, "rtm: Counter0.out: Counter0.in does not answer (CORBA::TIMEOUT"), 2u)
      << err;
  EXPECT_EQ(count(err, "rtm: Counter0.out: Counter0.in answers again\n"), 2u) << err;
  // Two stops and two recoveries make four lines, so this also excludes other output on standard
  // error.
  EXPECT_EQ(count(err, "\n"), 4u) << err;
  for (long ms : numbersAfter(writer().out(), "slow write: ")) EXPECT_LE(ms, kLongestStallMs);
  // Only reader B has to be free of gaps; reader A may miss samples while it is stopped.
  EXPECT_TRUE(consecutive(numbersAfter(readerB().out(), "got "))) << readerB().out();
  const std::string cat = rtctl_({"cat", path("writer")}).out;
  // Both connections are still listed: a reader that does not answer is skipped, not disconnected.
  EXPECT_EQ(count(cat, "    connection "), 2u) << cat;
}

TEST_F(FailingPeers, AKilledProgramLeavesTheOthersRunningAndServingRtctl) {
  struct Case {
    const char* victim;
    std::vector<const char*> survivors;
  };
  // In turn on the same programs: a reader first, then the writer.
  const Case cases[] = {{"readerA", {"writer", "readerB"}}, {"writer", {"readerB"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.victim);
    Process& victim = std::string(c.victim) == "writer" ? writer() : readerA();
    victim.signal(SIGKILL);
    // Waits for the end of the process, so the checks below do not run against a program that is
    // still dying.
    ASSERT_TRUE(victim.wait());
    if (std::string(c.victim) == "readerA") {
      ASSERT_TRUE(writer().waitForOutput("lost", Stream::Err)) << writer().describe();
      ASSERT_TRUE(readerBReceivesMore(50)) << readerB().describe();
      EXPECT_TRUE(consecutive(numbersAfter(readerB().out(), "got "))) << readerB().out();
      // Many samples follow the kill, yet the loss is reported once.
      EXPECT_EQ(count(writer().err(), "lost"), 1u) << writer().err();
    }
    for (const char* survivor : c.survivors) {
      // The state is asked for through rtctl, so a survivor has to answer a request and not merely
      // exist.
      const proc_testing::RunResult state = rtctl_({"state", path(survivor)});
      EXPECT_EQ(state.out, "Active\n") << survivor << ": " << state.describe();
    }
    EXPECT_TRUE(readerB().running());
  }
}

}  // namespace
