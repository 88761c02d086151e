/*
 * Keeps the component factories in one mutex-guarded list, searched linearly by the type_name in
 * their profiles.
 */
#include "FactoryRegistry.h"

#include "Report.h"

namespace RTC {

bool FactoryRegistry::add(const coil::Properties& profile, RtcNewFunc new_func,
                          RtcDeleteFunc delete_func) {
  const std::string& type = profile.getProperty("type_name");
  if (type.empty() || new_func == nullptr || delete_func == nullptr) {
    report("registerFactory: a factory needs a type_name and both functions");
    return false;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // Searched under the same lock as the push_back, so two threads adding one type cannot both
  // succeed; the first factory stays.
  for (const ComponentFactory& f : factories_)
    if (f.profile.getProperty("type_name") == type) return false;
  factories_.push_back(ComponentFactory{profile, new_func, delete_func});
  return true;
}

bool FactoryRegistry::find(const std::string& type_name, ComponentFactory& found) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const ComponentFactory& f : factories_) {
    if (f.profile.getProperty("type_name") == type_name) {
      // Copied out, so the caller can use it after the lock is released.
      found = f;
      return true;
    }
  }
  return false;
}

}  // namespace RTC
