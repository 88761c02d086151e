// A private omniNames: free port, own data directory, ready once it accepts connections.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <proc_testing/ProcTesting.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace proc_testing {
namespace {

// A port taken by someone else between freePort() and omniNames binding it: try another.
constexpr int START_ATTEMPTS = 5;
// omniNames prints this once its root context exists.
constexpr const char* READY_LINE = "Root context is";

// Probes with one TCP connection, closed at once. host must be a numeric IPv4 address: inet_pton
// refuses a name such as "localhost", which then counts as not accepting.
bool acceptsConnections(const std::string& host, int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = ::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) == 1 &&
                  ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

int freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("freePort: no socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // Port 0 from the zeroed address makes the kernel pick a free port, which getsockname reads
  // back. Closing the socket releases it, so another process may take it before the caller does.
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
  ::close(fd);
  if (!ok) throw std::runtime_error("freePort: cannot bind a loopback port");
  return ntohs(addr.sin_port);
}

NamingService::NamingService(const std::string& host, int port) : host_(host) {
  std::string lastError;
  for (int attempt = 0; attempt < START_ATTEMPTS; ++attempt) {
    // Only port 0 draws a new port for each attempt; a given one is tried again. The string
    // declared below hides the parameter for the rest of the loop body.
    port_ = port != 0 ? port : freePort();
    dataDir_ = std::make_unique<TempDir>("proc_testing_names");
    const std::string port = std::to_string(port_);
    process_ = std::make_unique<Process>(std::vector<std::string>{
        PROC_TESTING_OMNINAMES, "-start", port, "-datadir", dataDir_->path(), "-ORBendPoint",
        "giop:tcp:" + host_ + ":" + port});
    // The ready line and the connection are waited for in turn, each with its own DEFAULT_TIMEOUT;
    // both waits end early if omniNames exits.
    if (process_->waitForOutput(READY_LINE, Stream::Err)) {
      const auto deadline = std::chrono::steady_clock::now() + DEFAULT_TIMEOUT;
      while (process_->running() && std::chrono::steady_clock::now() < deadline) {
        if (acceptsConnections(host_, port_)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    lastError = process_->describe();
    // Ends the child before the next attempt, where assigning dataDir_ removes the old directory
    // while process_ still holds the old child.
    process_->stop(SIGKILL);
  }
  process_.reset();
  throw std::runtime_error("omniNames did not start:\n" + lastError);
}

NamingService::~NamingService() { stop(); }

std::string NamingService::address() const { return host_ + ":" + std::to_string(port_); }

std::string NamingService::managerOption() const { return "corba.nameservers: " + address(); }

void NamingService::stop() {
  // process_ stays set, so the destructor comes here again after an early stop; a child already
  // reaped gets no further signal.
  if (process_) process_->stop(SIGTERM);
}

}  // namespace proc_testing
