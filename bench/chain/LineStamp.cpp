// chain_line_stamp: follows a growing text file and prints the CLOCK_MONOTONIC time at which a
// line containing each given text first appears, so that a program's progress lines can be put
// on the same clock as basesim's frame log.
//
//   chain_line_stamp [--timeout SECONDS] FILE TEXT...
//
// Prints "<seconds> <TEXT>" once per TEXT, in the order they appear, and ends when all were seen
// (status 0) or at the time-out (status 1). The file may not exist yet. Wake-ups come from
// inotify, so a line is stamped within scheduling delay of the write that ends it.
#include <poll.h>
#include <sys/inotify.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

double monotonicNow() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

int usage() {
  std::fprintf(stderr, "usage: chain_line_stamp [--timeout SECONDS] FILE TEXT...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  double timeout = 120.0;  // [s]
  int arg = 1;
  if (arg + 1 < argc && std::strcmp(argv[arg], "--timeout") == 0) {
    char* end = nullptr;
    timeout = std::strtod(argv[arg + 1], &end);
    if (end == argv[arg + 1] || *end != '\0' || !(timeout > 0)) return usage();
    arg += 2;
  }
  if (argc - arg < 2) return usage();
  const std::string file = argv[arg++];
  std::vector<std::string> texts(argv + arg, argv + argc);
  std::vector<bool> seen(texts.size(), false);
  std::size_t remaining = texts.size();
  const double deadline = monotonicNow() + timeout;

  const int notify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (notify < 0) {
    std::fprintf(stderr, "chain_line_stamp: inotify: %s\n", std::strerror(errno));
    return 1;
  }
  // The file is created long before the lines of interest: looking for it every 10 ms is enough.
  while (inotify_add_watch(notify, file.c_str(), IN_MODIFY) < 0) {
    if (errno != ENOENT || monotonicNow() >= deadline) {
      std::fprintf(stderr, "chain_line_stamp: %s: %s\n", file.c_str(), std::strerror(errno));
      return 1;
    }
    usleep(10000);
  }

  std::ifstream in(file, std::ios::binary);
  std::string pending;  // an unfinished last line
  char buffer[65536];
  for (;;) {
    // Watch first, read second: a write after the read still wakes the poll below.
    for (;;) {
      in.read(buffer, sizeof buffer);
      const std::streamsize got = in.gcount();
      if (got <= 0) break;
      const double now = monotonicNow();
      pending.append(buffer, static_cast<std::size_t>(got));
      std::size_t start = 0, newline;
      while ((newline = pending.find('\n', start)) != std::string::npos) {
        const std::string line = pending.substr(start, newline - start);
        start = newline + 1;
        for (std::size_t i = 0; i < texts.size(); ++i) {
          if (seen[i] || line.find(texts[i]) == std::string::npos) continue;
          seen[i] = true;
          --remaining;
          std::printf("%.6f %s\n", now, texts[i].c_str());
          std::fflush(stdout);
        }
      }
      pending.erase(0, start);
    }
    if (remaining == 0) return 0;
    in.clear();  // end of file reached for now; the stream stays usable
    const double left = deadline - monotonicNow();
    if (left <= 0) {
      std::fprintf(stderr, "chain_line_stamp: %s: time-out with %zu text(s) not seen\n",
                   file.c_str(), remaining);
      return 1;
    }
    pollfd p{notify, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left * 1000) + 1) > 0) {
      char events[4096];
      while (read(notify, events, sizeof events) > 0) continue;
    }
  }
}
