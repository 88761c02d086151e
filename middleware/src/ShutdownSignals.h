// What wakes a running manager for its shutdown: a pipe written by SIGINT, SIGTERM and SIGHUP,
// by a remote exit request or by terminate().
#ifndef RTM_SRC_SHUTDOWNSIGNALS_H
#define RTM_SRC_SHUTDOWNSIGNALS_H

namespace RTC {

class WakePipe {
 public:
  // Opens the pipe; a failure is reported, and then nothing waits or wakes.
  void open();
  ~WakePipe();

  bool isOpen() const { return fds_[0] >= 0; }
  // Async-signal-safe; a wake-up before wait() is kept.
  void wake() const;
  // Blocks until woken, then takes every wake-up that is waiting.
  void wait() const;
  int writeEnd() const { return fds_[1]; }

 private:
  int fds_[2] = {-1, -1};
};

// From here on SIGINT, SIGTERM and SIGHUP write to the pipe's write end and nothing else.
void installShutdownSignals(const WakePipe& pipe);

}  // namespace RTC

#endif
