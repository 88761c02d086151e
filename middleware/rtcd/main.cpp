// rtcd: a manager with no component of its own. Its configuration (rtc.conf, -f FILE,
// -o "key: value") names the modules to load (manager.modules.load_path,
// manager.modules.preload) and the components to create at start (manager.components.precreate);
// more are created on request from outside (rtctl create).
#include <rtm/Manager.h>

#include <cstdio>
#include <cstring>

namespace {

const char* const kUsage = "usage: rtcd [-f FILE] [-o \"key: value\"]...";

// The manager's options only, each with its value (attached or as the next argument).
bool managerOptionsOnly(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-f") == 0 || std::strcmp(argv[i], "-o") == 0) {
      if (++i == argc) return false;
    } else if (std::strncmp(argv[i], "-f", 2) != 0 && std::strncmp(argv[i], "-o", 2) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!managerOptionsOnly(argc, argv)) {
    std::fprintf(stderr, "%s\n", kUsage);
    return 2;
  }
  RTC::Manager* manager = RTC::Manager::init(argc, argv);
  manager->activateManager();
  manager->runManager(false);
  return 0;
}
