// The manager's part in naming: binding its own and its components' remote objects, and binding
// them again while the naming services forget them.
#include <coil/stringutil.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>

#include "ComponentCore.h"
#include "CoreAccess.h"
#include "ManagerImpl.h"
#include "Naming.h"
#include "PortCore.h"
#include "Report.h"
#include "Servants.h"

namespace RTC {
namespace {

constexpr const char* kDefaultNamingFormats = "%h.host_cxt/%n.rtc";
constexpr const char* kDefaultManagerFormats = "%h.host_cxt/%n.mgr";
constexpr double kDefaultNamingInterval = 10.0;  // [s]
constexpr double kLongestNamingInterval = 3600;  // [s]

}  // namespace

void ManagerImpl::publishManager() {
  // The manager has no component profile, so one holding only its instance name is made up for
  // expanding the formats.
  coil::Properties profile;
  profile.setProperty("instance_name", instanceName());
  names_ =
      namingPaths(config_.getProperty("manager.naming_formats", kDefaultManagerFormats), profile);
  for (const CosNaming::Name& name : names_) naming_->bind(name, object_);
}

// Activates the ports, then the component, and binds the resulting object under its naming paths.
// A failure is reported and goes no further, so the component lives on without being fully
// published.
void ManagerImpl::publish(Instance& instance) {
  ComponentCore& core = coreOf(*instance.component);
  try {
    for (PortBase* port : core.ports()) activatePort(coreOf(*port), poa_, callTimeoutMs_);
    RTCRemote::RTObject_var object = activateComponent(core, *this, poa_);
    // Stored before the first bind: if a bind throws, the paths are still known to rebindNames()
    // and to destroy().
    instance.names =
        namingPaths(config_.getProperty("naming.formats", kDefaultNamingFormats), core.profile());
    for (const CosNaming::Name& name : instance.names) naming_->bind(name, object);
  } catch (...) {
    report(core.instanceName() + ": cannot publish the remote object (" +
           describeCurrentException() + ")");
  }
}

void ManagerImpl::startNamingUpdates() {
  std::string enable = config_.getProperty("naming.update.enable", "YES");
  // The comparison ignores case: "no" and "No" also switch the updates off. The cast keeps toupper
  // defined for negative char values.
  for (char& c : enable) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (enable == "NO") return;
  if (enable != "YES")
    report("naming.update.enable \"" + enable + "\" is neither YES nor NO, using YES");
  const std::string text = config_.getProperty("naming.update.interval");
  double seconds = kDefaultNamingInterval;
  if (!text.empty() &&
      (!coil::stringTo(seconds, text.c_str()) || !std::isfinite(seconds) || !(seconds > 0))) {
    report("naming.update.interval \"" + text + "\" refused (seconds above 0), using 10");
    // A refused number such as -5 has already been written to seconds, so the default is put back.
    seconds = kDefaultNamingInterval;
  }
  // Capped before the conversion: 86400 becomes 3600, and a huge value cannot overflow the clock's
  // integer duration.
  const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(std::min(seconds, kLongestNamingInterval)));
  namingUpdater_ = std::thread([this, interval] {
    std::unique_lock<std::mutex> lock(updaterMutex_);
    // wait_for returns false when the interval runs out, which starts a round, and true once
    // stopUpdates_ is set, which ends the thread. The first round therefore comes one interval
    // after the start.
    while (!updaterWake_.wait_for(lock, interval, [this] { return stopUpdates_; })) {
      // Released during the naming calls, so stopNamingUpdates() can set its flag without waiting
      // for a round to finish.
      lock.unlock();
      rebindNames();
      lock.lock();
    }
  });
}

void ManagerImpl::stopNamingUpdates() {
  {
    std::lock_guard<std::mutex> lock(updaterMutex_);
    stopUpdates_ = true;
  }
  updaterWake_.notify_all();
  // Waits for a round in progress. That round takes mutex_, so calling this with mutex_ held could
  // deadlock. Without an updater thread there is nothing to join.
  if (namingUpdater_.joinable()) namingUpdater_.join();
}

// Works in two steps: collects names with duplicated references under mutex_, then binds them with
// the lock released, so a slow naming service does not block other users of the instance list. The
// duplicates keep the references valid if an instance is removed in between.
void ManagerImpl::rebindNames() {
  std::vector<std::pair<CosNaming::Name, CORBA::Object_var>> bindings;
  // Read without a lock: publishManager() fills names_ before the updater thread is started.
  for (const CosNaming::Name& name : names_)
    bindings.emplace_back(name, CORBA::Object::_duplicate(object_.in()));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& instance : instances_)
      for (const CosNaming::Name& name : instance->names)
        bindings.emplace_back(name,
                              CORBA::Object::_duplicate(coreOf(*instance->component).object()));
  }
  for (const auto& binding : bindings) naming_->bind(binding.first, binding.second.in());
}

}  // namespace RTC
