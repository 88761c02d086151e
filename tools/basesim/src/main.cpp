// basesim: a simulated robot base on a pseudo-terminal. Prints the device path (and writes it
// to --path-file), logs every command frame to --log, and while a client holds the device open
// streams sensor packets back to back at --rate, with the faults the options ask for.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "Base.h"
#include "Options.h"

namespace basesim {
namespace {

const int CONNECT_CHECK_MS = 20;  // how often an unopened device is looked at

// The monotonic clock does not jump when the system time is set, so intervals and log times stay
// comparable.
double monotonicNow() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

void report(const std::string& text) { std::cerr << "basesim: " + text + "\n" << std::flush; }

// Writes to a temporary name and renames it, so that a reader waiting for the file never finds it
// empty or half written. The inner block closes the stream before the rename.
bool writePathFile(const std::string& file, const std::string& path) {
  const std::string temporary = file + ".tmp";
  {
    std::ofstream out(temporary);
    out << path << '\n';
    if (!out.flush()) return false;
  }
  return std::rename(temporary.c_str(), file.c_str()) == 0;
}

// Serves one client at a time from a single poll loop. The options are held by reference and the
// descriptors and log are borrowed, so they have to outlive the object; main closes them. The
// master must be non-blocking, or reading and writing would stall the loop.
class Simulator {
 public:
  Simulator(const Options& options, int master, int signals, FILE* log)
      : o_(options), master_(master), signals_(signals), log_(log), start_(monotonicNow()) {}

  void run() {
    for (;;) {
      const double now = monotonicNow();
      if (o_.hangupAfter && now - start_ >= *o_.hangupAfter) {
        report("hung up");
        return;
      }
      // Connecting sets the next packet's time to now, so the first packet goes out in the same
      // pass.
      if (!connected_ && !hungUpByClient()) connect(now);
      if (connected_ && sending(now) && now >= nextPacket_) queuePacket(now);

      pollfd fds[2] = {{signals_, POLLIN, 0}, {master_, POLLIN, 0}};
      // Write readiness is asked for only while bytes are waiting; a master with room is ready all
      // the time and would keep the loop spinning.
      if (outPos_ < out_.size()) fds[1].events |= POLLOUT;
      // Without a client the master reports a hang-up continuously, so it is left out of this poll
      // and looked at every CONNECT_CHECK_MS instead.
      if (poll(fds, connected_ ? 2 : 1, timeoutMs(now)) < 0 && errno != EINTR) {
        report(std::string("poll: ") + std::strerror(errno));
        return;
      }
      if (fds[0].revents & POLLIN) return;  // SIGINT or SIGTERM
      if (!connected_) continue;
      // Reading comes before the hang-up is handled, so that frames sent just before the client
      // closed are still logged and obeyed.
      if (fds[1].revents & (POLLIN | POLLHUP)) readFrames();
      if (fds[1].revents & POLLHUP) {
        disconnect();
        continue;
      }
      if (fds[1].revents & POLLOUT) flushOut();
    }
  }

 private:
  // poll reports a hang-up without being asked, and the zero timeout makes this a mere look.
  bool hungUpByClient() {
    pollfd p{master_, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLHUP);
  }

  bool sending(double now) const { return !(o_.silentAfter && now - start_ >= *o_.silentAfter); }

  // Finds the time to the nearest event: the next packet, the start of silence, the hang-up or the
  // next look for a client. With none of them due it returns -1, which waits without limit.
  int timeoutMs(double now) const {
    double wait = connected_ ? 1e9 : CONNECT_CHECK_MS / 1000.0;
    if (connected_ && sending(now)) wait = std::min(wait, nextPacket_ - now);
    if (o_.silentAfter && sending(now)) wait = std::min(wait, start_ + *o_.silentAfter - now);
    if (o_.hangupAfter) wait = std::min(wait, start_ + *o_.hangupAfter - now);
    if (wait >= 1e9) return -1;
    // Rounding up keeps poll from returning just before the event and looping with zero timeouts:
    // 0.0123 s becomes 13 ms. An overdue event gives 0.
    return static_cast<int>(std::ceil(std::max(0.0, wait) * 1000.0));
  }

  // Packet numbers begin at 0 for each client. The wheels are not reset, so they keep turning at
  // the last commanded values.
  void connect(double now) {
    connected_ = true;
    packetNumber_ = 0;
    firstPacket_ = true;
    nextPacket_ = now;
    report("client connected");
  }

  void disconnect() {
    tcflush(master_, TCIOFLUSH);  // nothing left over for the next client
    connected_ = false;
    out_.clear();
    outPos_ = 0;
    // Drops a partial frame, which could otherwise join up with the next client's first bytes.
    frames_.reset();
    report("client disconnected");
  }

  // Drains the device first and parses afterwards, so a frame split over two reads is whole when
  // it is looked for.
  void readFrames() {
    uint8_t buffer[512];
    for (;;) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;  // EAGAIN, or EIO once the client is gone
      frames_.feed(buffer, static_cast<size_t>(n));
    }
    std::vector<uint8_t> skipped;
    while (auto frame = frames_.next(skipped)) {
      if (!skipped.empty()) report("skipped " + hex(skipped.data(), skipped.size()));
      wheels_.command(frame->left(), frame->right());
      if (log_) {
        std::fprintf(log_, "t=%.6f seq=%d left=%d right=%d bytes=%s\n", monotonicNow(),
                     frame->seq(), frame->left(), frame->right(),
                     hex(frame->bytes.data(), frame->bytes.size()).c_str());
        // Flushing after each frame lets a test read the log while the simulator runs.
        std::fflush(log_);
      }
    }
    // The call that found no further frame may still have dropped bytes, which the loop body did
    // not report.
    if (!skipped.empty()) report("skipped " + hex(skipped.data(), skipped.size()));
  }

  // One packet (with its garbage) per period; dropped whole while the client does not read,
  // so that the stream stays made of whole packets.
  void queuePacket(double now) {
    const double period = 1.0 / o_.rate;
    // Adding to the planned time, not to now, keeps small delays from lowering the rate. At 50
    // packets/s, one planned for 1.000 and sent at 1.003 is followed by one at 1.020; if it is
    // sent only at 1.050, the next is at 1.070.
    nextPacket_ += period;
    if (nextPacket_ < now) nextPacket_ = now + period;  // fell behind: no burst to catch up
    int left[SAMPLES_PER_PACKET], right[SAMPLES_PER_PACKET];
    for (int i = 0; i < SAMPLES_PER_PACKET; ++i)
      wheels_.sample(period / SAMPLES_PER_PACKET, left[i], right[i]);
    // Samples and number advance even if the packet is then dropped, so the wheels keep real time
    // and the client sees a gap in the numbers.
    const auto packet = encodePacket(o_.form, packetNumber_++, left, right);
    if (outPos_ < out_.size()) return;
    out_ = garbageBytes(o_.garbage);
    out_.insert(out_.end(), packet.begin(), packet.end());
    outPos_ = 0;
    // The first packet skips its garbage as well as the offset: with 10 garbage bytes and offset
    // 5, sending starts at 155 - 145 + 5 = 15.
    if (firstPacket_) outPos_ = out_.size() - PACKET_SIZE + o_.startOffset;
    firstPacket_ = false;
    flushOut();
  }

  // Stops when the device takes no more. outPos_ marks the rest, which the loop sends once poll
  // reports room.
  void flushOut() {
    while (outPos_ < out_.size()) {
      const ssize_t n = write(master_, out_.data() + outPos_, out_.size() - outPos_);
      if (n <= 0) break;
      outPos_ += static_cast<size_t>(n);
    }
  }

  const Options& o_;
  const int master_, signals_;
  FILE* const log_;
  const double start_;  // [s] monotonic
  bool connected_ = false;
  bool firstPacket_ = true;
  double nextPacket_ = 0;  // [s] monotonic
  uint16_t packetNumber_ = 0;
  std::vector<uint8_t> out_;
  size_t outPos_ = 0;
  FrameReader frames_;
  Wheels wheels_;
};

}  // namespace
}  // namespace basesim

int main(int argc, char** argv) {
  using namespace basesim;
  std::string error;
  const auto options = parseOptions(argc, argv, error);
  // Help is a success and goes to standard output; a malformed command line goes to standard error
  // with exit code 2.
  if (!options && error.empty()) {
    std::cout << USAGE << '\n' << HELP << std::flush;
    return 0;
  }
  if (!options) {
    std::cerr << "basesim: " << error << '\n' << USAGE << std::endl;
    return 2;
  }

  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // The signals must be blocked for signalfd to receive them; otherwise their default action would
  // end the process without the orderly close.
  sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  const int signals = signalfd(-1, &stopSignals, SFD_CLOEXEC);

  termios raw;
  cfmakeraw(&raw);
  cfsetspeed(&raw, B115200);
  int master = -1, slave = -1;
  char path[256] = {};
  if (signals < 0 || openpty(&master, &slave, path, &raw, nullptr) != 0) {
    std::cerr << "basesim: cannot open a pseudo-terminal: " << std::strerror(errno) << std::endl;
    return 1;
  }
  close(slave);  // a client's open is then seen as the end of the hang-up on the master
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  fcntl(master, F_SETFD, FD_CLOEXEC);

  FILE* log = nullptr;
  if (!options->logFile.empty() && !(log = std::fopen(options->logFile.c_str(), "w"))) {
    std::cerr << "basesim: cannot write " << options->logFile << ": " << std::strerror(errno)
              << std::endl;
    return 1;
  }
  // Written only after the device and log are open, so a program that sees the file can use both
  // at once.
  if (!options->pathFile.empty() && !writePathFile(options->pathFile, path)) {
    std::cerr << "basesim: cannot write " << options->pathFile << std::endl;
    return 1;
  }
  // endl flushes, so a parent reading through a pipe gets the path immediately.
  std::cout << path << std::endl;

  Simulator(*options, master, signals, log).run();
  close(master);
  if (log) std::fclose(log);
  return 0;
}
