// The middleware's way to the machinery behind the public classes. The public headers declare
// CoreAccess a friend and nothing more, so that components see only the middleware's own API.
#ifndef RTM_SRC_COREACCESS_H
#define RTM_SRC_COREACCESS_H

#include <rtm/Manager.h>
#include <rtm/PortBase.h>
#include <rtm/RTObject.h>

namespace RTC {

class CoreAccess {
 public:
  static ComponentCore& core(const RTObject_impl& component) { return *component.core_; }
  static PortCore& core(const PortBase& port) { return *port.core_; }
  static ManagerImpl& impl(const Manager& manager) { return *manager.impl_; }
};

inline ComponentCore& coreOf(const RTObject_impl& component) { return CoreAccess::core(component); }
inline PortCore& coreOf(const PortBase& port) { return CoreAccess::core(port); }
inline ManagerImpl& implOf(const Manager& manager) { return CoreAccess::impl(manager); }

}  // namespace RTC

#endif
