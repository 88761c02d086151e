// basesim, the simulated robot base, as a child process of a test, and the parser of its frame
// log. Link with basesim_testing.
#pragma once

#include <proc_testing/ProcTesting.h>

#include <string>
#include <vector>

namespace proc_testing {

// One command frame as basesim logged it: "t=T seq=S left=L right=R bytes=XX XX ...".
struct BasesimFrame {
  double t = 0;  // [s] on CLOCK_MONOTONIC, when basesim received it
  int seq = 0;
  int left = 0;
  int right = 0;
  std::string bytes;  // "02 02 08 00 0b 07 00 03"
};

// The frames of a log's text, in order; lines of another shape are passed over.
std::vector<BasesimFrame> parseBasesimLog(const std::string& text);

// basesim on a pseudo-terminal of its own, logging into a temporary directory that goes away
// with the object. The constructor returns once basesim has printed its device path.
class Basesim {
 public:
  // options: basesim's own, after its --log (e.g. {"--rate", "200"}).
  explicit Basesim(const std::vector<std::string>& options = {});

  const std::string& device() const { return device_; }
  const std::string& logPath() const { return log_; }
  // Every frame logged so far, in order.
  std::vector<BasesimFrame> frames() const;
  // True until basesim has ended (e.g. after --hangup-after).
  bool running() { return process_.running(); }
  Process& process() { return process_; }

 private:
  TempDir dir_;
  std::string log_;
  Process process_;
  std::string device_;
};

}  // namespace proc_testing
