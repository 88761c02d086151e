// Child programs started with posix_spawn, output in files, reaped with waitpid.
#include <fcntl.h>
#include <proc_testing/ProcTesting.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace proc_testing {
namespace {

using Clock = std::chrono::steady_clock;
// How often waits look again; short against every deadline used in tests.
constexpr std::chrono::milliseconds POLL_INTERVAL{2};
// Time a child gets to end on SIGTERM when its owner goes away before it is killed.
constexpr Timeout DESTRUCTOR_GRACE{3000};

// Builds the child's environment from the parent's. An inherited entry is dropped when its key is
// in additions, so each added key appears once: adding PATH removes the inherited "PATH=/bin"
// before the new value is appended.
std::vector<std::string> environment(const std::map<std::string, std::string>& additions) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (!additions.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
  }
  for (const auto& [key, value] : additions) env.push_back(key + "=" + value);
  return env;
}

// The result borrows the strings' buffers, so the vector must outlive it and stay unchanged. The
// closing null pointer marks the end of the list for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (auto& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// Code and signal carry meaning only for their own way of ending, so one of them is filled in and
// the other keeps its default.
ExitStatus fromWaitStatus(int status) {
  ExitStatus result;
  if (WIFEXITED(status)) {
    result.exited = true;
    result.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

// Counts occurrences that do not overlap: "aa" is found twice in "aaaa". An empty needle returns
// early, because the search would otherwise advance by zero and never end.
size_t countOf(const std::string& haystack, const std::string& needle) {
  if (needle.empty()) return 1;
  size_t count = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

}  // namespace

std::string ExitStatus::describe() const {
  if (exited) return "exit " + std::to_string(code);
  return "signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

Process::Process(std::vector<std::string> argv, Options options)
    : argv_(std::move(argv)), dir_(std::make_unique<TempDir>("proc_testing_out")) {
  if (argv_.empty()) throw std::invalid_argument("Process: empty command line");
  outPath_ = dir_->file("stdout");
  errPath_ = dir_->file("stderr");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath_.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath_.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order they were added, so the output files are opened before the
  // directory changes. A relative program path is looked up after the change, hence from the new
  // directory.
  if (!options.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());

  // posix_spawn takes pointers to mutable characters, so they point into local copies that live
  // until the call returns.
  std::vector<std::string> args = argv_;
  std::vector<std::string> env = environment(options.env);
  int error = posix_spawn(&pid_, argv_[0].c_str(), &actions, nullptr, pointers(args).data(),
                          pointers(env).data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number instead of setting errno.
  if (error != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + argv_[0] + ": " + std::strerror(error));
  }
}

// An ended child is reaped by running() and needs no more. A live one gets the grace period to end
// by itself; the wait after SIGKILL collects its status, so that it does not remain a zombie.
Process::~Process() {
  if (!running()) return;
  signal(SIGTERM);
  signal(SIGCONT);  // a stopped child could not act on SIGTERM
  if (!wait(DESTRUCTOR_GRACE)) {
    signal(SIGKILL);
    wait(DEFAULT_TIMEOUT);
  }
}

// Once a child is reaped, its pid may belong to another process, so nothing is sent after a status
// is known. The pid check matters too: kill with -1 would address every process the caller may
// signal.
void Process::signal(int sig) {
  if (pid_ > 0 && !status_) ::kill(pid_, sig);
}

// Reaps the child when it has ended. waitpid hands out a child's status once, so it is kept in
// status_ and later calls answer from there.
bool Process::running() {
  if (status_ || pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = fromWaitStatus(status);
  return !status_;
}

// The state is checked before the deadline, so even a zero timeout reports a child that has
// already ended. An empty result means it is still running.
std::optional<ExitStatus> Process::wait(Timeout timeout) {
  const auto deadline = Clock::now() + timeout;
  while (running()) {
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(POLL_INTERVAL);
  }
  return status_;
}

// For a child that has already ended, the signal is skipped and its original status comes back.
// One that outlasts the timeout is killed, and the status then shows SIGKILL.
ExitStatus Process::stop(int sig, Timeout timeout) {
  signal(sig);
  if (auto status = wait(timeout)) return *status;
  signal(SIGKILL);
  return wait(DEFAULT_TIMEOUT).value_or(ExitStatus{});
}

std::string Process::out() const { return readFile(outPath_); }
std::string Process::err() const { return readFile(errPath_); }

bool Process::waitForOutput(const std::string& text, Stream stream, Timeout timeout,
                            int occurrences) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Look at the state before the output, so output written just before the end is seen.
    const bool ended = !running();
    if (countOf(output(stream), text) >= static_cast<size_t>(occurrences)) return true;
    // If the child had ended before the output was read, another look is pointless, so the wait
    // gives up without using the rest of its time.
    if (ended || Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(POLL_INTERVAL);
  }
}

// Waits for a complete line and moves `from` past it, so that successive calls find successive
// lines; on failure `from` is unchanged. Offsets count in the output with a newline put in front.
// With output "a\nb\n", waiting for "a" from 0 matches at 0 and sets `from` to 2, the newline that
// also begins the match for "b".
bool Process::waitForLine(const std::string& line, std::size_t& from, Timeout timeout) {
  const std::string whole = "\n" + line + "\n";
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const bool ended = !running();
    const std::size_t found = ("\n" + out()).find(whole, from);
    if (found != std::string::npos) {
      from = found + whole.size() - 1;
      return true;
    }
    if (ended || Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(POLL_INTERVAL);
  }
}

std::string Process::describe() {
  std::ostringstream text;
  text << "command:";
  for (const auto& a : argv_) text << " '" << a << "'";
  // A constructed object has a valid pid, so running() returns false only once status_ is set, and
  // reading it here is sound.
  text << "\nstate: " << (running() ? "running" : status_->describe()) << "\n--- stdout ---\n"
       << out() << "--- stderr ---\n"
       << err() << "---";
  return text.str();
}

}  // namespace proc_testing
