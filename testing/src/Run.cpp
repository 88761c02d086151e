// Programs run to their end, and the operator's tool bound to one naming service.
#include <proc_testing/ProcTesting.h>

#include <sstream>
#include <stdexcept>
#include <thread>

namespace proc_testing {
namespace {

// Between two rtctl attempts while waiting for a component or a connection.
constexpr std::chrono::milliseconds STATE_RETRY{20};

}  // namespace

std::string RunResult::describe() const {
  std::ostringstream text;
  text << (timedOut ? "timed out, " : "") << status.describe() << "\n--- stdout ---\n"
       << out << "--- stderr ---\n"
       << err << "---";
  return text.str();
}

// Runs a program to its end or kills it at the timeout. Output is read only after that, so a
// program that timed out still yields what it had written.
RunResult run(std::vector<std::string> argv, Timeout timeout, Process::Options options) {
  Process process(std::move(argv), std::move(options));
  RunResult result;
  if (auto status = process.wait(timeout)) {
    result.status = *status;
  } else {
    result.timedOut = true;
    result.status = process.stop(SIGKILL);
  }
  result.out = process.out();
  result.err = process.err();
  return result;
}

Rtctl::Rtctl(std::string program, std::string nameserver)
    : program_(std::move(program)), nameserver_(std::move(nameserver)) {}

// The naming service option precedes the subcommand: {"ls"} becomes the program, "-n", the naming
// service, "ls".
std::vector<std::string> Rtctl::argv(const std::vector<std::string>& args) const {
  std::vector<std::string> result{program_, "-n", nameserver_};
  result.insert(result.end(), args.begin(), args.end());
  return result;
}

RunResult Rtctl::operator()(const std::vector<std::string>& args, Timeout timeout) const {
  return run(argv(args), timeout);
}

std::unique_ptr<Process> Rtctl::start(const std::vector<std::string>& args) const {
  return std::make_unique<Process>(argv(args));
}

// Returns a print process only once its connection is visible, so that the caller can send data
// without losing the first items to a connection still being made. It polls with "cat" until the
// process's own port shows up.
std::unique_ptr<Process> Rtctl::startPrint(const std::string& componentPort,
                                           const std::vector<std::string>& options,
                                           Timeout timeout) const {
  std::vector<std::string> args{"print", componentPort};
  args.insert(args.end(), options.begin(), options.end());
  auto print = start(args);
  // rtctl's own port appears in the connections of "rtctl cat" as "rtctl<pid>.print".
  const std::string connection = "rtctl" + std::to_string(print->pid()) + ".print";
  // Cuts the port name off at the last colon: "/host/c.rtc:out" becomes "/host/c.rtc". Without a
  // colon the whole text is kept.
  const std::string component = componentPort.substr(0, componentPort.rfind(':'));
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const RunResult cat = (*this)({"cat", component}, timeout);
    // The connection is looked for before the process state, so a print that connected and has
    // ended since still counts as started.
    if (cat.out.find(connection) != std::string::npos) return print;
    if (!print->running() || std::chrono::steady_clock::now() >= deadline) {
      // The exception releases the unique_ptr, and the destructor of Process then ends a print
      // that is still running. The message is composed before that, while its output files exist.
      throw std::runtime_error("rtctl print " + componentPort + " did not connect:\n" +
                               print->describe() + "\nlast rtctl cat:\n" + cat.describe());
    }
    std::this_thread::sleep_for(STATE_RETRY);
  }
}

// Output must equal the state name plus a newline, so neither a longer name nor extra lines match.
// A failing rtctl call counts as "not yet" and is tried again.
bool Rtctl::waitForState(const std::string& component, const std::string& state,
                         Timeout timeout) const {
  return waitUntil(
      [&] {
        const RunResult r = (*this)({"state", component}, timeout);
        return r.status.success() && r.out == state + "\n";
      },
      timeout, STATE_RETRY);
}

bool Rtctl::waitForListing(const std::string& path, Timeout timeout) const {
  return waitUntil(
      [&] {
        const RunResult r = (*this)({"ls"}, timeout);
        // Newlines around both texts force a whole-line match, also on the first line: "/a" is not
        // found in a listing that has only "/a.rtc".
        return r.status.success() && ("\n" + r.out).find("\n" + path + "\n") != std::string::npos;
      },
      timeout, STATE_RETRY);
}

// Returns the first listed line that ends in ".mgr", or an empty string when none appears in time,
// so callers have to check for that.
std::string Rtctl::waitForManager(Timeout timeout) const {
  const std::string suffix = ".mgr";
  std::string manager;
  waitUntil(
      [&] {
        std::istringstream lines((*this)({"ls"}, timeout).out);
        for (std::string line; std::getline(lines, line);) {
          // The length test rejects a bare ".mgr" and keeps the subtraction in the comparison from
          // wrapping around on shorter lines.
          if (line.size() > suffix.size() &&
              line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0) {
            manager = line;
            return true;
          }
        }
        return false;
      },
      timeout, STATE_RETRY);
  return manager;
}

}  // namespace proc_testing
