/*
 * Drives the process helpers with real shell commands and the naming service helper with real
 * sockets. Timeouts are far longer than the work needs, except where running into one is the
 * point, so a slow machine does not change the results.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <proc_testing/ProcTesting.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

using namespace proc_testing;
using namespace std::chrono_literals;

namespace {

// Reports whether something listens on the loopback port. With no listener the connection is
// refused, which gives false.
bool connects(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

TEST(ProcTesting, RunCapturesStreamsStatusEnvironmentAndDirectory) {
  TempDir dir;
  // The braces fill the process options in order: the environment additions, then the working
  // directory. The script echoes both, so the output shows that each reached the child.
  const RunResult r = run({"/bin/sh", "-c", "echo \"$GREETING\"; pwd; echo oops >&2; exit 3"},
                          DEFAULT_TIMEOUT, {{{"GREETING", "hello there"}}, dir.path()});
  EXPECT_FALSE(r.timedOut);
  EXPECT_TRUE(r.status.exited);
  EXPECT_EQ(r.status.code, 3);
  EXPECT_EQ(r.out, "hello there\n" + dir.path() + "\n");
  EXPECT_EQ(r.err, "oops\n");
}

TEST(ProcTesting, RunKillsAProgramAtTheDeadline) {
  const RunResult r = run({"/bin/sleep", "30"}, 100ms);
  EXPECT_TRUE(r.timedOut);
  EXPECT_EQ(r.status.signal, SIGKILL);
}

TEST(ProcTesting, AProgramThatCannotStartIsNamed) {
  try {
    Process p({"/nonexistent/program"});
    FAIL() << "started";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/program"), std::string::npos);
  }
}

TEST(ProcTesting, WaitsForLateOutputAndStopsBySignal) {
  // exec lets sleep take over the shell's pid, so the signal later reaches the sleeping program
  // itself. The initial delay makes the first look at the output come too early, which forces the
  // wait to poll.
  Process p({"/bin/sh", "-c", "sleep 0.2; echo ready; echo ready; exec sleep 30"});
  EXPECT_TRUE(p.waitForOutput("ready", Stream::Out, DEFAULT_TIMEOUT, 2)) << p.describe();
  EXPECT_TRUE(p.running());
  const ExitStatus s = p.stop(SIGTERM);
  EXPECT_FALSE(s.exited);
  EXPECT_EQ(s.signal, SIGTERM);
  EXPECT_EQ(s.describe(), "signal 15 (Terminated)");
  EXPECT_FALSE(p.running());
}

TEST(ProcTesting, WaitingForOutputEndsWhenTheProgramEndsWithoutIt) {
  Process p({"/bin/sh", "-c", "echo other >&2"});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(p.waitForOutput("never", Stream::Err, 30s));
  // The bound lies well below the 30 s timeout, so passing shows that the program's end finished
  // the wait and not the deadline.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_EQ(p.err(), "other\n");
  ASSERT_TRUE(p.wait());
  // A second wait on a reaped child has to return the stored status again.
  EXPECT_TRUE(p.wait()->success());
}

TEST(ProcTesting, PrivateNamingServicesListenOnTheirOwnPortsUntilStopped) {
  NamingService a;
  NamingService b;
  EXPECT_NE(a.port(), b.port());
  EXPECT_EQ(a.address(), "127.0.0.1:" + std::to_string(a.port()));
  EXPECT_EQ(a.managerOption(), "corba.nameservers: " + a.address());
  EXPECT_TRUE(connects(a.port()));
  a.stop();
  EXPECT_FALSE(connects(a.port()));
  // The second service must outlive the first one's stop, which shows that the two do not share a
  // process.
  EXPECT_TRUE(connects(b.port()));
}
