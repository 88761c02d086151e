// VisanderComp: a manager running one Visander instance.
#include <cstdlib>
#include <iostream>

#include "Visander.h"

namespace {

// Registration must come first: createComponent() finds the factory by the name "Visander".
void moduleInit(RTC::Manager* manager) {
  VisanderInit(manager);
  RTC::RTObject_impl* component = manager->createComponent("Visander");
  if (component == nullptr) {
    std::cerr << "Component create failed." << std::endl;
    std::abort();
  }
}

}  // namespace

int main(int argc, char** argv) {
  RTC::Manager* manager = RTC::Manager::init(argc, argv);
  // Set before activateManager(), which calls it.
  manager->setModuleInitProc(moduleInit);
  manager->activateManager();
  // With false the call blocks, running the manager on this thread.
  manager->runManager(false);
  return 0;
}
