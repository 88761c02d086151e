// RTC::RTObject_impl: the component base with its callbacks, ports and configuration parameters.
#ifndef RTM_RTOBJECT_H
#define RTM_RTOBJECT_H

#include <coil/stringutil.h>
#include <rtm/PortBase.h>
#include <rtm/RTC.h>

#include <functional>
#include <memory>

namespace RTC {

class Manager;
class ComponentCore;  // lifecycle, execution context and remote object (middleware internal)
class CoreAccess;

class RTObject_impl {
 public:
  explicit RTObject_impl(Manager* manager);
  virtual ~RTObject_impl();
  RTObject_impl(const RTObject_impl&) = delete;
  RTObject_impl& operator=(const RTObject_impl&) = delete;

  // Callbacks; the base versions return RTC_OK. A callback that returns RTC_ERROR or throws moves
  // the component to the Error state.
  virtual ReturnCode_t onInitialize();
  virtual ReturnCode_t onFinalize();
  virtual ReturnCode_t onStartup(UniqueId exec_handle);
  virtual ReturnCode_t onShutdown(UniqueId exec_handle);
  virtual ReturnCode_t onActivated(UniqueId exec_handle);
  virtual ReturnCode_t onDeactivated(UniqueId exec_handle);
  virtual ReturnCode_t onExecute(UniqueId exec_handle);
  virtual ReturnCode_t onAborting(UniqueId exec_handle);
  virtual ReturnCode_t onError(UniqueId exec_handle);
  virtual ReturnCode_t onReset(UniqueId exec_handle);
  virtual ReturnCode_t onStateUpdate(UniqueId exec_handle);
  virtual ReturnCode_t onRateChanged(UniqueId exec_handle);

  // Registers a port under name; false when the name is taken.
  bool addInPort(const char* name, InPortBase& inport);
  bool addOutPort(const char* name, OutPortBase& outport);

  // Binds var to the configuration parameter param_name. Its text comes from, in rising order:
  // def_val, the profile's conf.default.<name>, the component configuration file, a value set from
  // outside. A text that trans refuses is reported on standard error and leaves var as it was.
  template <typename VarType>
  bool bindParameter(const char* param_name, VarType& var, const char* def_val,
                     bool (*trans)(VarType&, const char*) = coil::stringTo) {
    return bindParameterText(param_name, def_val, [&var, trans](const char* text) {
      VarType converted{};
      if (!trans(converted, text)) return false;
      var = converted;
      return true;
    });
  }

  // "<type_name><n>", e.g. "Direction0"; empty until the manager has named the instance.
  const char* getInstanceName() const;
  const char* getTypeName() const;

 private:
  friend class CoreAccess;  // the middleware's own access to core_

  bool bindParameterText(const char* param_name, const char* def_val,
                         std::function<bool(const char*)> apply);

  std::unique_ptr<ComponentCore> core_;
};

}  // namespace RTC

#endif
