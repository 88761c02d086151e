// Cycle time of the face tracker at 1920x1080 with one and with six tracked faces, windows shown on
// a private X server: median and maximum of onExecute, and the share spent outside cv::imshow. The
// window toolkit paints while cv::waitKey handles its events, so that time is reported as well.
// Usage: visander_cycle_bench [CYCLES]
#include <KinectSim/Testing.h>
#include <rtm_testing/Harness.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <numeric>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "BenchScene.h"
#include "Visander.h"
#include "XvfbDisplay.h"

namespace {
using Clock = std::chrono::steady_clock;
double imshowSeconds = 0.0;   // [s] accumulated inside cv::imshow
double waitKeySeconds = 0.0;  // [s] accumulated inside cv::waitKey

const int WARM_UP_CYCLES = 10;
const int DEFAULT_CYCLES = 300;
}  // namespace

// The component's calls of cv::imshow are routed here by the linker (--wrap) to time them.
extern "C" void
__real__ZN2cv6imshowERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERKNS_11_InputArrayE(
    const std::string& name, const cv::_InputArray& image);
extern "C" void
__wrap__ZN2cv6imshowERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERKNS_11_InputArrayE(
    const std::string& name, const cv::_InputArray& image) {
  const Clock::time_point start = Clock::now();
  __real__ZN2cv6imshowERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERKNS_11_InputArrayE(
      name, image);
  imshowSeconds += std::chrono::duration<double>(Clock::now() - start).count();
}

extern "C" int __real__ZN2cv7waitKeyEi(int delay);
extern "C" int __wrap__ZN2cv7waitKeyEi(int delay) {
  const Clock::time_point start = Clock::now();
  const int key = __real__ZN2cv7waitKeyEi(delay);
  waitKeySeconds += std::chrono::duration<double>(Clock::now() - start).count();
  return key;
}

namespace {

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * (values.size() - 1))];
}

bool measure(int faces, int cycles) {
  KinectSim::reset();
  KinectSim::loadScene(benchScene(faces));
  rtm_testing::Harness harness(VisanderInit, "Visander");
  if (!harness.created() || harness.activate() != RTC::RTC_OK) {
    std::fprintf(stderr, "visander_cycle_bench: the component did not start\n");
    return false;
  }
  std::vector<double> total;    // [ms] per cycle
  std::vector<double> outside;  // [ms] per cycle, without cv::imshow
  std::vector<double> own;      // [ms] per cycle, without cv::imshow and cv::waitKey
  std::size_t samples = 0;
  for (int i = 0; i < WARM_UP_CYCLES + cycles; ++i) {
    KinectSim::step();
    imshowSeconds = 0.0;
    waitKeySeconds = 0.0;
    const Clock::time_point start = Clock::now();
    harness.tick();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    samples += harness.take<RTC::TimedDoubleSeq>("FaceAngle").size();
    if (i >= WARM_UP_CYCLES) {
      total.push_back(ms);
      outside.push_back(ms - imshowSeconds * 1000.0);
      own.push_back(ms - (imshowSeconds + waitKeySeconds) * 1000.0);
    }
  }
  const double sumTotal = std::accumulate(total.begin(), total.end(), 0.0);
  const double sumOutside = std::accumulate(outside.begin(), outside.end(), 0.0);
  const double sumOwn = std::accumulate(own.begin(), own.end(), 0.0);
  std::printf(
      "%d face(s), %d cycles, %zu samples: cycle median %.2f ms, p95 %.2f ms, max %.2f ms; "
      "outside imshow: median %.2f ms, share %.0f %%; outside imshow and waitKey: median %.2f ms, "
      "share %.0f %%\n",
      faces, cycles, samples, percentile(total, 0.5), percentile(total, 0.95),
      *std::max_element(total.begin(), total.end()), percentile(outside, 0.5),
      100.0 * sumOutside / sumTotal, percentile(own, 0.5), 100.0 * sumOwn / sumTotal);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int cycles = argc > 1 ? std::atoi(argv[1]) : DEFAULT_CYCLES;
  if (argc > 2 || cycles <= 0) {
    std::fprintf(stderr, "usage: visander_cycle_bench [CYCLES]\n");
    return 2;
  }
  unsetenv("DISPLAY");
  XvfbDisplay display(2560, 1600);
  if (!display.available()) {
    std::fprintf(stderr, "visander_cycle_bench: %s\n", display.problem().c_str());
    return 1;
  }
  // The trace goes where a console would take it, flushed line by line.
  std::ofstream sink("/dev/null");
  std::streambuf* console = std::cout.rdbuf(sink.rdbuf());
  const bool ok = measure(1, cycles) && measure(6, cycles);
  std::cout.rdbuf(console);
  return ok ? 0 : 1;
}
