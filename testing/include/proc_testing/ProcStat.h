// CPU time of a process or one of its threads, from the kernel's /proc/<pid>/stat or
// /proc/<pid>/task/<tid>/stat files, for benchmarks that watch a program run.
#pragma once

#include <sys/types.h>

#include <string>

namespace proc_testing {

struct ProcStat {
  std::string name;              // the command or thread name, as the kernel shows it
  unsigned long long ticks = 0;  // utime + stime [clock ticks]
};

// Reads one stat file; false when it is gone or not of that shape.
bool readProcStat(const std::string& path, ProcStat& out);
// user + system [s] of all threads of a process; 0 when it is gone.
double cpuSecondsOf(pid_t pid);
// Clock ticks as seconds.
double ticksToSeconds(unsigned long long ticks);

}  // namespace proc_testing
