// Process-level test harness: a private naming service, child programs with captured output,
// and the operator's tool run against that naming service.
//
// Typical use:
//   proc_testing::NamingService ns;                       // omniNames on a free loopback port
//   proc_testing::TempDir dir;                            // cwd for the program (no stray
//   rtc.conf) proc_testing::Process comp({AZIMOREX_PATH, "-o", ns.managerOption()}, {{},
//   dir.path()}); proc_testing::Rtctl rtctl(RTCTL_PATH, ns);
//   ASSERT_TRUE(rtctl.waitForState("Direction0", "Inactive")) << comp.describe();
//   auto r = rtctl({"activate", "Direction0"});
//   EXPECT_TRUE(r.status.success()) << r.describe();
//
// Every wait takes a deadline and returns as soon as its condition holds. Child programs run with
// stdin from /dev/null and stdout/stderr in files of their own temporary directory, which goes
// away with the Process object. Errors of the harness itself (a program that cannot be started,
// omniNames that never answers) throw std::runtime_error.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace proc_testing {

using Timeout = std::chrono::milliseconds;

// Generous enough for a loaded machine and sanitizer builds; waits end as soon as they succeed.
constexpr Timeout DEFAULT_TIMEOUT{10000};

// Polls `condition` every `interval` until it holds (true) or the deadline has passed (false).
template <class Condition>
bool waitUntil(Condition condition, Timeout timeout = DEFAULT_TIMEOUT,
               std::chrono::milliseconds interval = std::chrono::milliseconds(2)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(interval);
  }
  return true;
}

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it on destruction.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "proc_testing");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path()/name
  std::string file(const std::string& name) const;

 private:
  std::string path_;
};

// A TCP port that was free on the loopback interface a moment ago (bound to port 0, released).
int freePort();

// Whole content of a file; empty when it does not exist.
std::string readFile(const std::string& path);
// Creates or replaces a file with the given content.
void writeFile(const std::string& path, const std::string& content);

// How a process ended.
struct ExitStatus {
  bool exited = false;  // returned from main or called exit()
  int code = 0;         // exit code when exited
  int signal = 0;       // terminating signal when not exited

  bool success() const { return exited && code == 0; }
  // "exit 0", "exit 1", "signal 6 (Aborted)"
  std::string describe() const;
};

enum class Stream { Out, Err };

// A child program. The destructor ends a child still running (SIGTERM, then SIGKILL after a few
// seconds) and reaps it.
class Process {
 public:
  struct Options {
    std::map<std::string, std::string> env;  // added to (or replacing in) the inherited environment
    std::string cwd;                         // working directory; empty: the test's own
  };

  // argv[0] is the program's path (not searched in PATH).
  explicit Process(std::vector<std::string> argv, Options options = {});
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  // Sends a signal; does nothing once the child has been reaped.
  void signal(int sig);
  // True until the child has ended (reaps it when it has).
  bool running();
  // Waits for the end of the child; nullopt when it is still running at the deadline.
  std::optional<ExitStatus> wait(Timeout timeout = DEFAULT_TIMEOUT);
  // Sends sig and waits; a child still running at the deadline is killed with SIGKILL.
  ExitStatus stop(int sig = SIGTERM, Timeout timeout = DEFAULT_TIMEOUT);

  // Everything the child has written so far.
  std::string out() const;
  std::string err() const;
  std::string output(Stream stream) const { return stream == Stream::Out ? out() : err(); }
  // Waits until the stream holds `text` at least `occurrences` times. False at the deadline, or
  // as soon as the child has ended without writing it.
  bool waitForOutput(const std::string& text, Stream stream = Stream::Out,
                     Timeout timeout = DEFAULT_TIMEOUT, int occurrences = 1);

  // Waits until standard output holds `line` as a whole line at or after offset `from`, then
  // moves `from` past it, so successive calls follow the output in order.
  bool waitForLine(const std::string& line, std::size_t& from, Timeout timeout = DEFAULT_TIMEOUT);

  // Command line, state and both streams, for assertion messages.
  std::string describe();

 private:
  std::vector<std::string> argv_;
  std::unique_ptr<TempDir> dir_;
  std::string outPath_;
  std::string errPath_;
  pid_t pid_ = -1;
  std::optional<ExitStatus> status_;
};

// A private omniNames on a free port (loopback by default), with its data in a temporary
// directory. The constructor returns once the naming service answers; the destructor stops it.
class NamingService {
 public:
  // host: the address it listens on and that clients use; port: 0 for a free one.
  explicit NamingService(const std::string& host = "127.0.0.1", int port = 0);
  ~NamingService();
  NamingService(const NamingService&) = delete;
  NamingService& operator=(const NamingService&) = delete;

  int port() const { return port_; }
  // "HOST:PORT", as rtctl -n and corba.nameservers take it.
  std::string address() const;
  // "corba.nameservers: HOST:PORT", the value of a manager's -o option.
  std::string managerOption() const;
  // Stops the naming service early (e.g. to test an unreachable one).
  void stop();

 private:
  std::string host_;
  int port_ = 0;
  std::unique_ptr<TempDir> dataDir_;
  std::unique_ptr<Process> process_;
};

// Outcome of a program run to its end.
struct RunResult {
  ExitStatus status;
  bool timedOut = false;  // killed at the deadline
  std::string out;
  std::string err;

  std::string describe() const;
};

// Runs a program to its end (killed at the deadline) and collects its output.
RunResult run(std::vector<std::string> argv, Timeout timeout = DEFAULT_TIMEOUT,
              Process::Options options = {});

// The operator's tool bound to one naming service: every call passes "-n HOST:PORT" first.
class Rtctl {
 public:
  Rtctl(std::string program, std::string nameserver);
  Rtctl(std::string program, const NamingService& ns) : Rtctl(std::move(program), ns.address()) {}

  // rtctl -n HOST:PORT args... run to its end.
  RunResult operator()(const std::vector<std::string>& args,
                       Timeout timeout = DEFAULT_TIMEOUT) const;
  // The same, left running (for print).
  std::unique_ptr<Process> start(const std::vector<std::string>& args) const;
  // Starts "rtctl print COMP:PORT options..." and returns once its connection shows in
  // "rtctl cat COMP", so every sample written from then on is printed. Throws std::runtime_error
  // (with the print's output) when it has not connected by the deadline.
  std::unique_ptr<Process> startPrint(const std::string& componentPort,
                                      const std::vector<std::string>& options = {},
                                      Timeout timeout = DEFAULT_TIMEOUT) const;
  // Repeats "rtctl state COMP" until it prints `state`; covers waiting for registration.
  bool waitForState(const std::string& component, const std::string& state,
                    Timeout timeout = DEFAULT_TIMEOUT) const;
  // Repeats "rtctl ls" until it lists the naming path (e.g. a manager's "host.host_cxt/x.mgr").
  bool waitForListing(const std::string& path, Timeout timeout = DEFAULT_TIMEOUT) const;
  // Repeats "rtctl ls" until it lists a manager (a path ending in ".mgr") and returns the first
  // one listed; empty at the deadline.
  std::string waitForManager(Timeout timeout = DEFAULT_TIMEOUT) const;

  const std::string& nameserver() const { return nameserver_; }

 private:
  std::vector<std::string> argv(const std::vector<std::string>& args) const;

  std::string program_;
  std::string nameserver_;
};

}  // namespace proc_testing
