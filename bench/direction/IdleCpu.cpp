// CPU taken by an active Azimorex at 1000 cycles per second with nothing on its in-port, over 10 s
// (target: under 2% of one core). Also shows the voluntary context switches per second, which
// stay near the rate when the execution context sleeps between cycles instead of spinning, and, in
// the same window, the CPU of a bare thread that only sleeps to the same 1 ms deadlines: the floor
// that waking up 1000 times a second costs on this machine.
//
// Usage: direction_idle_cpu [SECONDS]
#include <proc_testing/ProcStat.h>
#include <proc_testing/ProcTesting.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

namespace {

struct Usage {
  double cpuSeconds = 0.0;  // user + system [s]
  long voluntarySwitches = 0;
};

// utime and stime of /proc/PID/stat (all threads), voluntary_ctxt_switches summed over the threads.
Usage usageOf(pid_t pid) {
  Usage usage;
  usage.cpuSeconds = proc_testing::cpuSecondsOf(pid);

  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
        usage.voluntarySwitches += std::stol(line.substr(line.find(':') + 1));
      }
    }
  }
  return usage;
}

// Sleeps to absolute 1 ms deadlines for `seconds`; returns the thread's own CPU time [s].
double bareSleepLoop(double seconds) {
  const auto period = std::chrono::milliseconds(1);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (auto next = std::chrono::steady_clock::now() + period; next < end; next += period) {
    std::this_thread::sleep_until(next);
  }
  timespec cpu{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
  return double(cpu.tv_sec) + double(cpu.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  if (argc > 2 || seconds <= 0.0) {
    std::cerr << "usage: direction_idle_cpu [SECONDS]\n";
    return 2;
  }
  proc_testing::NamingService ns;
  proc_testing::TempDir dir("direction_idle_cpu");
  proc_testing::Process azimorex(
      {AZIMOREX_PATH, "-o", ns.managerOption(), "-o",
       "exec_cxt.periodic.type: PeriodicExecutionContext", "-o", "exec_cxt.periodic.rate: 1000"},
      {{}, dir.path()});
  proc_testing::Rtctl rtctl(RTCTL_PATH, ns);
  if (!rtctl.waitForState("Direction0", "Inactive") ||
      !rtctl({"activate", "Direction0"}).status.success() ||
      !rtctl.waitForState("Direction0", "Active")) {
    std::cerr << "Azimorex did not come up active:\n" << azimorex.describe() << "\n";
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));  // let start-up work settle

  const Usage before = usageOf(azimorex.pid());
  const auto start = std::chrono::steady_clock::now();
  double floorCpu = 0.0;
  std::thread floorThread([&] { floorCpu = bareSleepLoop(seconds); });
  floorThread.join();
  const Usage after = usageOf(azimorex.pid());
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  const double cpuPercent = 100.0 * (after.cpuSeconds - before.cpuSeconds) / wall;
  std::printf("active Azimorex, 1000 cycles/s, no input, %.1f s\n", wall);
  std::printf("  CPU: %.2f %% of one core (target < 2 %%)\n", cpuPercent);
  std::printf("  floor, a bare thread sleeping to the same deadlines: %.2f %% of one core\n",
              100.0 * floorCpu / wall);
  std::printf("  voluntary context switches: %.0f per second\n",
              double(after.voluntarySwitches - before.voluntarySwitches) / wall);
  azimorex.stop();
  return 0;
}
