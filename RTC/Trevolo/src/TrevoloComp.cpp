// TrevoloComp: the Trevolo component's program. The manager takes the whole command line.
#include <cstdlib>
#include <iostream>

#include "Trevolo.h"

namespace {

void moduleInit(RTC::Manager* manager) {
  TrevoloInit(manager);
  if (manager->createComponent("Trevolo") == nullptr) {
    std::cerr << "Component create failed." << std::endl;
    std::abort();
  }
}

}  // namespace

int main(int argc, char** argv) {
  RTC::Manager* manager = RTC::Manager::init(argc, argv);
  manager->setModuleInitProc(moduleInit);
  manager->activateManager();
  manager->runManager(false);
  return 0;
}
