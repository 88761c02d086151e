// print: connects the out-port to rtctl's own in-port and shows samples until the count, the
// time-out or SIGINT/SIGTERM, then disconnects; ends with an error when the writer is gone.
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <functional>

#include "Commands.h"
#include "Failure.h"
#include "PrintPort.h"
#include "Remote.h"

namespace rtctl {
namespace {

class Fd {
 public:
  explicit Fd(int fd, const char* what) : fd_(fd) {
    if (fd_ < 0) throw Failure(std::string("cannot create ") + what);
  }
  ~Fd() { ::close(fd_); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

constexpr std::chrono::seconds kWriterCheckPeriod{1};

// Throws Failure when the writer is gone: its program ended (it dropped our connection on the
// way out) or its object no longer answers at all. A writer that is only slow is not gone.
void checkWriter(const std::string& name, RTCRemote::OutPort_ptr writer, const PrintPort& port) {
  if (!port.connected()) throw Failure(name + " ended the connection; its writer is gone");
  try {
    CORBA::String_var answer = writer->name();
  } catch (const CORBA::TIMEOUT&) {
    // busy or stopped: still there
  } catch (const CORBA::SystemException& e) {
    throw Failure(name + " is gone (" + e._name() + ")");
  }
}

// Waits for done (written by the port), a stop signal, or the time-out; checks the writer in
// between.
void waitForEnd(int doneFd, std::optional<double> timeoutSeconds,
                const std::function<void()>& checkWriter) {
  sigset_t stopSignals = printStopSignals();
  Fd signals(::signalfd(-1, &stopSignals, SFD_CLOEXEC), "a signal descriptor");
  pollfd fds[2] = {{doneFd, POLLIN, 0}, {signals.get(), POLLIN, 0}};
  using Clock = std::chrono::steady_clock;
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(timeoutSeconds.value_or(0)));
  auto nextCheck = Clock::now() + kWriterCheckPeriod;
  for (;;) {
    auto wakeAt = nextCheck;
    if (timeoutSeconds) wakeAt = std::min(wakeAt, deadline);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - Clock::now());
    const int waitMs = static_cast<int>(std::clamp<long long>(left.count(), 0, INT_MAX));
    const int ready = ::poll(fds, 2, waitMs);
    if (ready > 0) return;
    if (ready < 0 && errno != EINTR) throw Failure("waiting for samples failed");
    if (timeoutSeconds && Clock::now() >= deadline) return;
    if (Clock::now() >= nextCheck) {
      checkWriter();
      nextCheck = Clock::now() + kWriterCheckPeriod;
    }
  }
}

}  // namespace

sigset_t printStopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

void printSamples(const CommandLine& line, CORBA::ORB_ptr orb) {
  Naming naming(orb, line.nameserver);
  PortHandle source = findPort(naming, line.ports[0]);
  if (source.direction != RTCRemote::PORT_OUT) throw Failure(source.name + " is not an out-port");
  const SampleCodec* codec = findSampleCodec(source.dataType);
  if (!codec) {
    throw Failure("samples of " + source.dataType + " (" + source.name + ") have no text form");
  }
  RTCRemote::OutPort_var outPort =
      remote(source.name, [&] { return RTCRemote::OutPort::_narrow(source.ref); });
  if (CORBA::is_nil(outPort)) throw Failure(source.name + " is not a data out-port");

  Fd done(::eventfd(0, EFD_CLOEXEC), "an event descriptor");
  CORBA::Object_var poaObject = orb->resolve_initial_references("RootPOA");
  PortableServer::POA_var poa = PortableServer::POA::_narrow(poaObject);
  PortableServer::Servant_var<PrintPort> servant =
      new PrintPort(localOwnerName(), *codec, line.stamp, line.count, done.get());
  PortableServer::ObjectId_var oid = poa->activate_object(servant);
  RTCRemote::InPort_var local = servant->_this();
  PortableServer::POAManager_var manager = poa->the_POAManager();
  manager->activate();

  RTCRemote::PropertyList none;
  CORBA::String_var id = remote(source.name, [&] { return outPort->connect(local, none); });
  try {
    waitForEnd(done.get(), line.timeoutSeconds,
               [&] { checkWriter(source.name, outPort.in(), *servant); });
  } catch (const Failure&) {
    poa->deactivate_object(oid);
    throw;
  }
  try {
    outPort->disconnect(local);
  } catch (const CORBA::Exception& e) {
    std::fprintf(stderr, "rtctl: %s could not be disconnected (%s)\n", source.name.c_str(),
                 e._name());
  }
  poa->deactivate_object(oid);
}

}  // namespace rtctl
