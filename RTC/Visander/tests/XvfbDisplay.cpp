#include "XvfbDisplay.h"

#include <proc_testing/ProcTesting.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {
const proc_testing::Timeout START_TIMEOUT{15000};

// The program's path in PATH; empty when it is not there.
std::string onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    const std::string candidate = dir + "/" + program;
    if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::string();
}
}  // namespace

XvfbDisplay::XvfbDisplay(int width, int height) {
  const std::string xvfb = onPath("Xvfb");
  if (xvfb.empty()) {
    problem_ = "Xvfb not found on PATH";
    return;
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::vector<std::string> argv{xvfb,   "-displayfd", "1",   "-screen", "0",
                                screen, "-nolisten",  "tcp", "-noreset"};
  // A test that crashes must not leave its X server behind.
  const std::string setpriv = onPath("setpriv");
  if (!setpriv.empty()) argv.insert(argv.begin(), {setpriv, "--pdeathsig", "TERM", "--"});
  try {
    process_ = std::make_unique<proc_testing::Process>(argv);
  } catch (const std::runtime_error& e) {
    problem_ = e.what();
    return;
  }
  // Xvfb writes the display number and a newline once it accepts connections.
  if (!process_->waitForOutput("\n", proc_testing::Stream::Out, START_TIMEOUT)) {
    problem_ = "Xvfb did not report a display:\n" + process_->describe();
    process_->stop(SIGKILL);
    process_.reset();
    return;
  }
  const std::string out = process_->out();
  name_ = ":" + out.substr(0, out.find('\n'));
  setenv("DISPLAY", name_.c_str(), 1);
}

// The Process ends Xvfb.
XvfbDisplay::~XvfbDisplay() = default;
