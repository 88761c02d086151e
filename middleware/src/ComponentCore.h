// What the middleware keeps for each component: identity, lifecycle, ports, parameters, context.
#ifndef RTM_SRC_COMPONENTCORE_H
#define RTM_SRC_COMPONENTCORE_H

#include <rtm/idl/RTCRemoteSkel.h>

#include <coil/Properties.h>
#include <rtm/RTObject.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace RTC {

class ExecutionContext;
class ServantGate;

enum class LifeCycle { Created, Inactive, Active, Error };
// "Created", "Inactive", "Active", "Error".
const char* lifeCycleName(LifeCycle state);
const char* returnCodeName(ReturnCode_t code);

class ComponentCore {
 public:
  ComponentCore(RTObject_impl& component, Manager* manager);
  ~ComponentCore();

  // Set by the manager before onInitialize. config holds the component configuration files' keys.
  void setIdentity(const std::string& instance_name, const coil::Properties& profile,
                   const coil::Properties& config);
  const std::string& instanceName() const { return instanceName_; }
  const std::string& typeName() const;
  const coil::Properties& profile() const { return profile_; }
  const coil::Properties& componentConfig() const { return componentConfig_; }
  Manager* manager() const { return manager_; }
  RTObject_impl& component() const { return component_; }

  bool addPort(const char* name, PortBase& port);
  PortBase* findPort(const std::string& name) const;
  std::vector<PortBase*> ports() const;

  // The value text comes from the first of: component configuration file, profile, def_val that
  // apply accepts; refused texts are reported.
  bool bindParameter(const char* name, const char* def_val, std::function<bool(const char*)> apply);
  // Name and current text of every bound parameter, in binding order.
  std::vector<std::pair<std::string, std::string>> parameters() const;
  // Sets a parameter between callbacks; false and error set when unknown or refused.
  bool setParameter(const std::string& name, const std::string& value, std::string& error);

  // Runs onInitialize in the caller; Created -> Inactive. False when it failed.
  bool initialize();
  // Takes the context and starts it (onStartup).
  void attachContext(std::unique_ptr<ExecutionContext> context);
  ExecutionContext* context() const { return context_.get(); }
  // Lifecycle requests, carried out on the execution context. PRECONDITION_NOT_MET in the wrong
  // state, RTC_ERROR when the callback failed.
  ReturnCode_t activate();
  ReturnCode_t deactivate();
  ReturnCode_t reset();
  LifeCycle state() const { return state_.load(); }
  // Stops the context (onShutdown) and runs onFinalize; deactivate first.
  void finalize();

  // Called by the execution context on its thread.
  void startup();
  void shutdown();
  void cycle();

  // The component's remote object and its gate; nil / null without an ORB.
  void setRemote(RTCRemote::RTObject_ptr object, std::shared_ptr<ServantGate> gate);
  RTCRemote::RTObject_ptr object() const { return object_.in(); }
  const std::shared_ptr<ServantGate>& gate() const { return gate_; }

 private:
  struct Parameter {
    std::string name;
    std::string text;
    std::function<bool(const char*)> apply;
  };

  // Runs a callback; false when it returned other than RTC_OK or threw. Reported on standard
  // error unless the component is in Error already.
  template <class Call>
  bool guarded(const char* callback, Call call);
  void enterError();
  ReturnCode_t onContext(const std::function<ReturnCode_t()>& request);

  RTObject_impl& component_;
  Manager* const manager_;
  std::string instanceName_;
  coil::Properties profile_;
  coil::Properties componentConfig_;
  std::atomic<LifeCycle> state_{LifeCycle::Created};
  mutable std::mutex mutex_;  // guards ports_ and parameters_
  std::vector<std::pair<std::string, PortBase*>> ports_;
  std::vector<Parameter> parameters_;
  std::unique_ptr<ExecutionContext> context_;
  RTCRemote::RTObject_var object_;
  std::shared_ptr<ServantGate> gate_;
};

}  // namespace RTC

#endif
