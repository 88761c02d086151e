// Checks of component programs, each over one run of the program to its end.
#include <proc_testing/ComponentChecks.h>
#include <proc_testing/ProcTesting.h>

#include <csignal>

namespace proc_testing {

// Runs the program once and checks the result step by step, returning at the first mismatch with
// the run's description. The time-out comes first, because a program killed at the deadline has
// also ended by a signal and would otherwise be reported as a missing abort.
testing::AssertionResult abortsAfterPrinting(const std::string& program,
                                             const std::string& message) {
  NamingService ns;
  TempDir dir;
  const RunResult r = run({program, "-o", ns.managerOption()}, DEFAULT_TIMEOUT, {{}, dir.path()});
  if (r.timedOut) {
    return testing::AssertionFailure() << "the manager must not run: " << r.describe();
  }
  if (r.status.exited || r.status.signal != SIGABRT) {
    return testing::AssertionFailure() << "no abort: " << r.describe();
  }
  if (!r.out.empty()) return testing::AssertionFailure() << "output on stdout: " << r.describe();
  // The size check keeps the unsigned subtraction from wrapping when stderr is shorter than
  // message.
  const bool endsWithMessage =
      r.err.size() >= message.size() &&
      r.err.compare(r.err.size() - message.size(), message.size(), message) == 0;
  if (!endsWithMessage) {
    return testing::AssertionFailure()
           << "stderr does not end with \"" << message << "\": " << r.describe();
  }
  return testing::AssertionSuccess();
}

}  // namespace proc_testing
