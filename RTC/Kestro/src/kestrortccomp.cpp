// The vehicle driver program: a manager with one KestroRTC, run until the manager shuts down.
#include <iostream>

#include "KestroRTC.h"

namespace {

void moduleInit(RTC::Manager* manager) {
  KestroRTCInit(manager);
  // Without an instance the manager still runs, unlike the other components' programs.
  if (manager->createComponent("KestroRTC") == nullptr)
    std::cerr << "Failed to create a KestroRTC" << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  RTC::Manager* manager = RTC::Manager::init(argc, argv);
  manager->setModuleInitProc(moduleInit);
  manager->activateManager();
  manager->runManager(false);
  return 0;
}
