// CPU of VisanderComp as it runs: 30 cycles a second on its periodic execution context, the
// simulated sensor playing a 1920x1080 scene in real time, both windows shown on a private X
// server. For nobody, one and six faces in view: the whole process in % of one core over the
// window, the cycles finished per second, and every thread that took at least 0.5 % (the others
// summed).
// Usage: visander_process_cpu [--program VISANDERCOMP] [SECONDS]
//   --program  the VisanderComp to measure (default: this build's), e.g. another build's for a
//              comparison in the same run
//   SECONDS    length of the window, after 3 s of warm-up (default 10)
#include <proc_testing/ProcStat.h>
#include <proc_testing/ProcTesting.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "BenchScene.h"
#include "XvfbDisplay.h"

namespace {

const int WARM_UP_SECONDS = 3;
const double DEFAULT_WINDOW_SECONDS = 10.0;
const double THREAD_SHOWN_PERCENT = 0.5;

struct Snapshot {
  proc_testing::ProcStat process;
  std::map<std::string, proc_testing::ProcStat> threads;  // by thread id
};

Snapshot snapshot(pid_t pid) {
  Snapshot s;
  const std::string dir = "/proc/" + std::to_string(pid);
  proc_testing::readProcStat(dir + "/stat", s.process);
  for (const auto& task : std::filesystem::directory_iterator(dir + "/task")) {
    proc_testing::ProcStat t;
    if (proc_testing::readProcStat(task.path().string() + "/stat", t)) {
      s.threads[task.path().filename().string()] = t;
    }
  }
  return s;
}

// Cycles the program has finished so far, from its trace.
std::size_t cyclesEnded(const proc_testing::Process& comp) {
  const std::string out = comp.out();
  std::size_t count = 0;
  for (std::size_t at = out.find("loop_end\n"); at != std::string::npos;
       at = out.find("loop_end\n", at + 1)) {
    ++count;
  }
  return count;
}

bool measure(const std::string& program, const std::string& rtctlPath, int faces, double seconds) {
  proc_testing::NamingService ns;
  proc_testing::TempDir dir("visander_process_cpu");
  proc_testing::writeFile(dir.file("scene.json"), benchScene(faces));
  proc_testing::Process comp(
      {program, "-o", ns.managerOption(), "-o", "exec_cxt.periodic.type: PeriodicExecutionContext",
       "-o", "exec_cxt.periodic.rate: 30"},
      {{{"KINECT_SIM_SCENE", dir.file("scene.json")}}, dir.path()});
  proc_testing::Rtctl rtctl(rtctlPath, ns);
  if (!rtctl.waitForState("Visander0", "Inactive") ||
      !rtctl({"activate", "Visander0"}).status.success() ||
      !rtctl.waitForState("Visander0", "Active")) {
    std::fprintf(stderr, "VisanderComp did not come up active:\n%s\n", comp.describe().c_str());
    return false;
  }
  std::this_thread::sleep_for(std::chrono::seconds(WARM_UP_SECONDS));

  const Snapshot before = snapshot(comp.pid());
  const std::size_t cyclesBefore = cyclesEnded(comp);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const Snapshot after = snapshot(comp.pid());
  const std::size_t cyclesAfter = cyclesEnded(comp);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  auto percent = [&](unsigned long long from, unsigned long long to) {
    return 100.0 * proc_testing::ticksToSeconds(to - from) / wall;
  };

  std::printf(
      "%d face(s): VisanderComp %.1f %% of one core over %.1f s, %.1f cycles/s, %zu threads\n",
      faces, percent(before.process.ticks, after.process.ticks), wall,
      double(cyclesAfter - cyclesBefore) / wall, after.threads.size());
  std::vector<std::pair<double, std::string>> shown;
  double others = 0.0;
  std::size_t otherCount = 0;
  for (const auto& t : after.threads) {
    const auto earlier = before.threads.find(t.first);
    const double share =
        percent(earlier == before.threads.end() ? 0 : earlier->second.ticks, t.second.ticks);
    if (share >= THREAD_SHOWN_PERCENT) {
      shown.emplace_back(share, t.second.name + "[" + t.first + "]");
    } else {
      others += share;
      ++otherCount;
    }
  }
  std::sort(shown.rbegin(), shown.rend());
  for (const auto& s : shown) std::printf("    %-32s %5.1f %%\n", s.second.c_str(), s.first);
  std::printf("    %zu other threads together       %5.1f %%\n", otherCount, others);

  rtctl({"deactivate", "Visander0"});
  comp.stop(SIGTERM);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = VISANDERCOMP_PATH;
  double seconds = DEFAULT_WINDOW_SECONDS;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--program" && i + 1 < argc) {
      program = argv[++i];
    } else if (i == argc - 1 && std::atof(argv[i]) > 0.0) {
      seconds = std::atof(argv[i]);
    } else {
      std::fprintf(stderr, "usage: visander_process_cpu [--program VISANDERCOMP] [SECONDS]\n");
      return 2;
    }
  }
  unsetenv("DISPLAY");
  XvfbDisplay display(2560, 1600);
  if (!display.available()) {
    std::fprintf(stderr, "visander_process_cpu: %s\n", display.problem().c_str());
    return 1;
  }
  std::printf("%s, nproc %ld, load average %s", program.c_str(), sysconf(_SC_NPROCESSORS_ONLN),
              proc_testing::readFile("/proc/loadavg").c_str());
  for (int faces : {0, 1, 6}) {
    if (!measure(program, RTCTL_PATH, faces, seconds)) return 1;
  }
  return 0;
}
