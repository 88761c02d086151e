// A private X server (Xvfb) for tests that open windows: it picks a free display number itself
// and DISPLAY points at it while it runs. Without Xvfb on PATH, available() is false.
#ifndef VISANDER_TESTS_XVFBDISPLAY_H
#define VISANDER_TESTS_XVFBDISPLAY_H

#include <memory>
#include <string>

namespace proc_testing {
class Process;
}

class XvfbDisplay {
 public:
  // Starts Xvfb with one screen of the given size; waits for it to report its display.
  XvfbDisplay(int width, int height);
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  bool available() const { return process_ != nullptr; }
  // Why the display is missing, for the skip message.
  const std::string& problem() const { return problem_; }
  // ":N"
  const std::string& name() const { return name_; }

 private:
  std::unique_ptr<proc_testing::Process> process_;
  std::string name_;
  std::string problem_;
};

// The display of the test program, started once by its main(); null before that.
XvfbDisplay* testDisplay();

// In a test body or SetUp: skips the test when there is no display to open windows on.
#define REQUIRE_DISPLAY()                                                                      \
  do {                                                                                         \
    if (testDisplay() == nullptr || !testDisplay()->available())                               \
      GTEST_SKIP() << "no X display for windows: "                                             \
                   << (testDisplay() ? testDisplay()->problem() : std::string("not started")); \
  } while (0)

#endif
