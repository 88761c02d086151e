// The component factories registered with the manager, by type name.
#ifndef RTM_SRC_FACTORYREGISTRY_H
#define RTM_SRC_FACTORYREGISTRY_H

#include <coil/Properties.h>
#include <rtm/Factory.h>

#include <mutex>
#include <string>
#include <vector>

namespace RTC {

struct ComponentFactory {
  coil::Properties profile;
  RtcNewFunc create;
  RtcDeleteFunc destroy;
};

// Safe to use from any thread.
class FactoryRegistry {
 public:
  // False for a second factory of a type; also (reported) without type_name or a function.
  bool add(const coil::Properties& profile, RtcNewFunc new_func, RtcDeleteFunc delete_func);
  // The factory of type_name into found; false when there is none.
  bool find(const std::string& type_name, ComponentFactory& found) const;

 private:
  mutable std::mutex mutex_;
  std::vector<ComponentFactory> factories_;
};

}  // namespace RTC

#endif
