// RTC::Manager: the public face of ManagerImpl, and the process's one manager.
#include <rtm/Manager.h>

#include "CoreAccess.h"
#include "ManagerConfig.h"
#include "ManagerImpl.h"
#include "ShutdownSignals.h"

namespace RTC {
namespace {

Manager*& processManager() {
  static Manager* manager = nullptr;  // lives until exit: omniORB's own statics go first
  return manager;
}

}  // namespace

Manager::Manager(std::unique_ptr<ManagerImpl> impl) : impl_(std::move(impl)) {}

// Defined here, where ManagerImpl is a complete type, because impl_'s deleter needs one.
Manager::~Manager() = default;

Manager* Manager::init(int argc, char** argv) {
  Manager*& manager = processManager();
  if (manager != nullptr) return manager;
  // Ownership is released to the static pointer. A later init() returns this same manager and
  // ignores its arguments.
  manager = ManagerImpl::create(loadManagerConfig(argc, argv), false).release();
  // The pipe was opened by create(), which must therefore come first.
  installShutdownSignals(implOf(*manager).wakePipe_);
  return manager;
}

Manager* Manager::instance() { return processManager(); }

// Only stored here; activation runs it once, so it has to be set before activateManager().
void Manager::setModuleInitProc(ModuleInitProc proc) { impl_->setModuleInitProc(proc); }

bool Manager::activateManager() { return impl_->activate(); }

void Manager::runManager(bool no_block) { impl_->run(no_block); }

// Only wakes the thread waiting in run(), which then does the shutdown itself.
void Manager::terminate() { impl_->terminate(); }

bool Manager::registerFactory(coil::Properties& profile, RtcNewFunc new_func,
                              RtcDeleteFunc delete_func) {
  return impl_->registerFactory(profile, new_func, delete_func);
}

RTObject_impl* Manager::createComponent(const char* comp_args) {
  return impl_->createComponent(comp_args != nullptr ? comp_args : "");
}

coil::Properties& Manager::getConfig() { return impl_->config(); }

}  // namespace RTC
