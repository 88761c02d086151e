// main() of the tests that open windows: one private X server for the whole program.
#include <gtest/gtest.h>

#include <cstdlib>

#include "XvfbDisplay.h"

namespace {
XvfbDisplay* display = nullptr;
// Large enough for a 1920x1080 image in a window with its tool bar.
const int SCREEN_WIDTH = 2560;   // [px]
const int SCREEN_HEIGHT = 1600;  // [px]
}  // namespace

XvfbDisplay* testDisplay() { return display; }

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // The window toolkit must never reach for another display, nor find none and abort.
  unsetenv("DISPLAY");
  XvfbDisplay xvfb(SCREEN_WIDTH, SCREEN_HEIGHT);
  display = &xvfb;
  const int status = RUN_ALL_TESTS();
  display = nullptr;
  return status;
}
