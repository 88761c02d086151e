// Measures the serial link against basesim: the CPU a started link takes with nothing to send
// (target: under 1% of one core), and the delay from sendRotVelCmd to the frame in basesim's
// log (median and maximum). The link's own console lines are sent to /dev/null meanwhile.
#include <fcntl.h>
#include <proc_testing/Basesim.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "SerialIOWindows.h"

namespace {

double clockSeconds(clockid_t clock) {
  timespec ts;
  clock_gettime(clock, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// [s] of CPU taken by the threads of this process other than the calling one: the link's.
double linkCpuSeconds() {
  return clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - clockSeconds(CLOCK_THREAD_CPUTIME_ID);
}

double monotonicNow() { return clockSeconds(CLOCK_MONOTONIC); }

// Percent of one core that the threads of a started, idle link take over `seconds`; the
// records the base sends are taken every 10 ms as the component would (not counted).
double idleCpuPercent(const std::vector<std::string>& baseOptions, double seconds) {
  proc_testing::Basesim base(baseOptions);
  Kestro::SerialIOWindows link;
  if (link.start(base.device().c_str()) != Kestro::LINK_OK) std::exit(1);
  Kestro::BaseSensorData data;
  const double cpu0 = linkCpuSeconds(), wall0 = monotonicNow();
  while (monotonicNow() - wall0 < seconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    while (link.getSensorData(data) == Kestro::LINK_OK) {
    }
  }
  const double percent = 100.0 * (linkCpuSeconds() - cpu0) / (monotonicNow() - wall0);
  link.stop();
  return percent;
}

// [ms] from sendRotVelCmd to basesim's receipt, one command at a time, 20 ms apart.
std::vector<double> commandDelays(int commands) {
  proc_testing::Basesim base;
  Kestro::SerialIOWindows link;
  if (link.start(base.device().c_str()) != Kestro::LINK_OK) std::exit(1);
  Kestro::BaseSensorData data;  // the first packet shows that basesim has seen the link open
  if (!proc_testing::waitUntil([&] { return link.getSensorData(data) == Kestro::LINK_OK; }))
    std::exit(1);
  std::vector<double> delays;
  for (int i = 0; i < commands; ++i) {
    const double sentAt = monotonicNow();
    link.sendRotVelCmd(i % 100, -(i % 100));
    std::vector<proc_testing::BasesimFrame> frames;
    if (!proc_testing::waitUntil([&] { return (frames = base.frames()).size() > size_t(i); },
                                 std::chrono::seconds(2)))
      std::exit(1);
    delays.push_back((frames[i].t - sentAt) * 1e3);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  link.stop();
  return delays;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const int commands = argc > 2 ? std::atoi(argv[2]) : 200;
  if (seconds <= 0 || commands <= 0) {
    std::fprintf(stderr, "usage: link_bench [SECONDS_PER_IDLE_CASE] [COMMANDS]\n");
    return 2;
  }
  FILE* report = fdopen(dup(1), "w");
  const int devNull = open("/dev/null", O_WRONLY);
  dup2(devNull, 1);
  dup2(devNull, 2);

  const double streaming = idleCpuPercent({}, seconds);
  std::fprintf(report, "idle link, base sending 50 packets/s: %.3f%% of one core over %.0f s\n",
               streaming, seconds);
  std::fflush(report);
  const double silent = idleCpuPercent({"--silent-after", "0"}, seconds);
  std::fprintf(report, "idle link, silent base:               %.3f%% of one core over %.0f s\n",
               silent, seconds);
  std::fflush(report);

  std::vector<double> delays = commandDelays(commands);
  std::sort(delays.begin(), delays.end());
  std::fprintf(report,
               "sendRotVelCmd to frame in basesim's log, %d commands: median %.3f ms, "
               "max %.3f ms\n",
               commands, delays[delays.size() / 2], delays.back());
  return 0;
}
