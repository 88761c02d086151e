/*
 * Extracts a process's name and used CPU ticks from a /proc stat line and converts ticks to
 * seconds. cpuSecondsOf joins the two steps for a pid and yields 0.0 when the line cannot be
 * parsed, which looks the same as a process that has used no time yet.
 */
#include <proc_testing/ProcStat.h>
#include <proc_testing/ProcTesting.h>
#include <unistd.h>

#include <sstream>

namespace proc_testing {

bool readProcStat(const std::string& path, ProcStat& out) {
  const std::string stat = readFile(path);
  // The name is in parentheses and may hold blanks; fields 14 and 15 (utime, stime) follow it.
  const std::size_t open = stat.find('('), close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return false;
  // Searching for the last closing parenthesis keeps a name that contains one whole: "12 (a) b) S"
  // gives "a) b".
  out.name = stat.substr(open + 1, close - open - 1);
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  unsigned long long utime = 0;
  // The first token after the name is field 3, so counting starts there.
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) utime = std::stoull(field);
    if (index == 15) {
      out.ticks = utime + std::stoull(field);
      return true;
    }
  }
  return false;
}

double cpuSecondsOf(pid_t pid) {
  ProcStat stat;
  return readProcStat("/proc/" + std::to_string(pid) + "/stat", stat) ? ticksToSeconds(stat.ticks)
                                                                      : 0.0;
}

double ticksToSeconds(unsigned long long ticks) {
  return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

}  // namespace proc_testing
