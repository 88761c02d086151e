// basesim started with its log in a temporary directory; its device path read from stdout.
#include <proc_testing/Basesim.h>

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace proc_testing {
namespace {

// Starts basesim with its log in a temporary directory and takes the first line of its standard
// output as the device path. The log is turned into frames by reading and parsing the whole file
// again on each call of frames().
std::vector<std::string> commandLine(const std::string& log,
                                     const std::vector<std::string>& options) {
  std::vector<std::string> argv{PROC_TESTING_BASESIM, "--log", log};
  argv.insert(argv.end(), options.begin(), options.end());
  return argv;
}

}  // namespace

std::vector<BasesimFrame> parseBasesimLog(const std::string& text) {
  std::vector<BasesimFrame> frames;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    BasesimFrame f;
    int used = 0;
    // %n does not count towards the 4, so used > 0 is what proves that "bytes=" matched. For
    // "t=1.5 seq=3 left=10 right=-10 bytes=02 02", used becomes 36 and bytes "02 02".
    if (std::sscanf(line.c_str(), "t=%lf seq=%d left=%d right=%d bytes=%n", &f.t, &f.seq, &f.left,
                    &f.right, &used) == 4 &&
        used > 0) {
      f.bytes = line.substr(static_cast<std::size_t>(used));
      frames.push_back(f);
    }
  }
  return frames;
}

Basesim::Basesim(const std::vector<std::string>& options)
    : dir_("basesim"), log_(dir_.file("frames.log")), process_(commandLine(log_, options)) {
  // Waiting for the newline makes sure the path is complete before it is cut out.
  if (!process_.waitForOutput("\n")) {
    throw std::runtime_error("basesim printed no device path:\n" + process_.describe());
  }
  const std::string out = process_.out();
  device_ = out.substr(0, out.find('\n'));
}

std::vector<BasesimFrame> Basesim::frames() const { return parseBasesimLog(readFile(log_)); }

}  // namespace proc_testing
