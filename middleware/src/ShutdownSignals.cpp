/*
 * Turns shutdown requests into a byte in a non-blocking pipe, on which a waiting thread sleeps in
 * poll(). The signal handler and wake() share writeWake(). The handler finds the pipe through
 * g_signalWakeFd, so open() must come before installShutdownSignals().
 */
#include "ShutdownSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "Report.h"

namespace RTC {
namespace {

int g_signalWakeFd = -1;  // write end of the running manager's wake pipe

void writeWake(int fd) {
  const char wake = 'w';
  const ssize_t written = write(fd, &wake, 1);
  (void)written;  // a full pipe already holds a wake-up
}

void onShutdownSignal(int) {
  // write() may change errno, which the interrupted code could be about to read.
  const int saved = errno;
  if (g_signalWakeFd >= 0) writeWake(g_signalWakeFd);
  errno = saved;
}

}  // namespace

void WakePipe::open() {
  if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
    report(std::string("cannot create the shutdown pipe: ") + std::strerror(errno));
    fds_[0] = fds_[1] = -1;
  }
}

WakePipe::~WakePipe() {
  for (int fd : fds_)
    if (fd >= 0) close(fd);
}

void WakePipe::wake() const {
  if (fds_[1] >= 0) writeWake(fds_[1]);
}

void WakePipe::wait() const {
  pollfd wake{fds_[0], POLLIN, 0};
  while (poll(&wake, 1, -1) < 0 && errno == EINTR) {
  }
  char drained[16];
  // Reading stops when the pipe is empty, so several wake-ups end one wait: 20 waiting bytes go in
  // reads of 16 and 4.
  while (read(fds_[0], drained, sizeof drained) > 0) {
  }
}

void installShutdownSignals(const WakePipe& pipe) {
  g_signalWakeFd = pipe.writeEnd();
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = onShutdownSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);  // a closing terminal ends the program in order too
}

}  // namespace RTC
