// Fixtures for the serial link tests: a basesim child process on its own pseudo-terminal,
// capture of this process's standard output and error, and waiting with a deadline.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace linktest {

// Polls `condition` until it holds or `seconds` have passed; the result of the last poll.
template <class Condition>
bool waitUntil(Condition condition, double seconds = 5.0) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::string readFile(const std::string& path);
std::vector<std::string> lines(const std::string& text);

// One command frame as basesim logged it.
struct LoggedFrame {
  double t;  // [s] on CLOCK_MONOTONIC, when basesim received it
  int seq, left, right;
  std::string bytes;  // "02 02 08 00 0b 07 00 03"
};

class BaseSim {
 public:
  explicit BaseSim(const std::vector<std::string>& options = {});
  ~BaseSim();
  BaseSim(const BaseSim&) = delete;
  BaseSim& operator=(const BaseSim&) = delete;

  const std::string& device() const { return device_; }
  std::vector<LoggedFrame> frames() const;
  bool exited();  // reaps the child once it has ended

 private:
  std::string dir_;
  std::string device_;
  pid_t pid_ = -1;
};

// Sends file descriptors 1 and 2 to files until finish(), which hands out what was written.
class OutputCapture {
 public:
  OutputCapture();
  ~OutputCapture();
  std::string out() const;  // so far, while capturing
  std::string err() const;
  void finish();
  const std::string& finalOut() const { return out_; }
  const std::string& finalErr() const { return err_; }

 private:
  std::string outPath_, errPath_, out_, err_;
  int savedOut_ = -1, savedErr_ = -1;
};

}  // namespace linktest
