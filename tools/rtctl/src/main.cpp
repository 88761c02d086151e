// rtctl: the operator's tool; lists, inspects, connects and drives components through the
// naming service.
#include <omniORB4/CORBA.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>

#include "CommandLine.h"
#include "Commands.h"
#include "Failure.h"

namespace {

// A component that stopped answering must not hang the operator's tool.
constexpr const char* CALL_TIMEOUT_MS = "5000";
// rtctl's own port (print) listens on the loopback interface, like every program here.
constexpr const char* LOCAL_ENDPOINT = "giop:tcp:127.0.0.1:";

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const rtctl::ParseResult parsed = rtctl::parseCommandLine(
      std::vector<std::string>(argv + 1, argv + argc), std::getenv("RTCTL_NAMESERVER"));
  if (parsed.help) {
    std::printf("%s\n", parsed.usage.c_str());
    return 0;
  }
  if (!parsed.line) {
    std::fprintf(stderr, "rtctl: %s\n%s\n", parsed.error.c_str(), parsed.usage.c_str());
    return 2;
  }
  if (parsed.line->command == "print") {
    const sigset_t stop = rtctl::printStopSignals();
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  }

  const char* options[][2] = {{"clientCallTimeOutPeriod", CALL_TIMEOUT_MS},
                              {"endPoint", LOCAL_ENDPOINT},
                              {nullptr, nullptr}};
  int orbArgc = 1;
  char* orbArgv[] = {argv[0], nullptr};
  CORBA::ORB_var orb = CORBA::ORB_init(orbArgc, orbArgv, "omniORB4", options);
  int status = 0;
  try {
    rtctl::runCommand(*parsed.line, orb);
  } catch (const rtctl::Failure& e) {
    std::fprintf(stderr, "rtctl: %s\n", e.what());
    status = 1;
  } catch (const CORBA::Exception& e) {
    std::fprintf(stderr, "rtctl: %s failed (%s)\n", parsed.line->command.c_str(), e._name());
    status = 1;
  }
  std::fflush(stdout);
  orb->destroy();
  return status;
}
