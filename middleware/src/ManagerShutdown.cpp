// Waiting for the shutdown and carrying it out: components deactivated, finalised, unnamed and
// deleted, then the ORB and the modules.
#include "ComponentCore.h"
#include "CoreAccess.h"
#include "ManagerImpl.h"
#include "Naming.h"
#include "PortCore.h"
#include "Report.h"
#include "Servants.h"

namespace RTC {

void ManagerImpl::run(bool no_block) {
  // Only an in-process manager has no open pipe; there is nothing to wait for.
  if (!wakePipe_.isOpen()) return;
  if (no_block) {
    // A second non-blocking call keeps the waiter that is already there.
    if (!waiter_.joinable())
      waiter_ = std::thread([this] {
        wakePipe_.wait();
        shutdown();
      });
    return;
  }
  wakePipe_.wait();
  shutdown();
}

void ManagerImpl::terminate() { wakePipe_.wake(); }

void ManagerImpl::shutdown() {
  if (gate_) gate_->close();  // no remote create_component from here on
  // Joined before mutex_ is taken, since the updater may need that mutex to finish its round;
  // afterwards it cannot bind again a name removed below.
  stopNamingUpdates();
  // Held to the end, so a concurrent second caller returns only when the first has finished.
  std::lock_guard<std::mutex> shutting(shutdownMutex_);
  std::vector<std::unique_ptr<Instance>> instances;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (shutDown_) return;
    shutDown_ = true;
    // Taken out of the shared list, so the callbacks and deletions below run without mutex_ held.
    instances.swap(instances_);
  }
  // A separate pass: no component is deleted while another is still active.
  for (auto& instance : instances)
    if (coreOf(*instance->component).state() == LifeCycle::Active)
      coreOf(*instance->component).deactivate();
  for (auto& instance : instances) destroy(*instance);
  if (naming_)
    for (const CosNaming::Name& name : names_) naming_->unbind(name, object_);
  // The client was built on the ORB, so it goes first, after the last unbind.
  naming_.reset();
  if (!CORBA::is_nil(orb_)) {
    try {
      orb_->destroy();
    } catch (...) {
      report("ORB shutdown failed (" + describeCurrentException() + ")");
    }
    orb_ = CORBA::ORB::_nil();
  }
  // Last, because the destroy functions called above may be code inside these modules.
  modules_.unloadAll();
}

void ManagerImpl::destroy(Instance& instance) {
  ComponentCore& core = coreOf(*instance.component);
  // Unnamed first and gates closed next, so remote access is cut off before the component is
  // finalised and deleted.
  if (naming_)
    for (const CosNaming::Name& name : instance.names) naming_->unbind(name, core.object());
  if (core.gate()) core.gate()->close();
  for (PortBase* port : core.ports())
    if (coreOf(*port).gate()) coreOf(*port).gate()->close();
  core.finalize();
  try {
    instance.destroy(instance.component);
  } catch (...) {
    report(core.instanceName() + ": deleting it threw " + describeCurrentException());
  }
}

}  // namespace RTC
