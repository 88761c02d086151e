// Making one component: a name, its configuration and rate, construction and onInitialize, its
// execution context, its remote object.
#include <coil/stringutil.h>

#include "ComponentCore.h"
#include "CoreAccess.h"
#include "ExecutionContext.h"
#include "ManagerConfig.h"
#include "ManagerImpl.h"
#include "Report.h"

namespace RTC {

// For callers that have no use for the error text: the reason goes to the report instead.
RTObject_impl* ManagerImpl::createComponent(const std::string& type_name) {
  std::string error;
  RTObject_impl* component = createComponent(type_name, error);
  if (component == nullptr) report("createComponent: " + error);
  return component;
}

RTObject_impl* ManagerImpl::createComponent(const std::string& type_name, std::string& error) {
  // Held through the whole creation, so creations run one at a time and the chosen name cannot be
  // given out twice. A component's constructor or onInitialize must therefore not create another
  // component through this path.
  std::lock_guard<std::mutex> creating(shutdownMutex_);
  ComponentFactory factory;
  std::string instance;
  if (!reserveName(type_name, factory, instance, error)) return nullptr;
  const coil::Properties component_config = componentConfig(config_, factory.profile, instance);
  double rate = 0;
  // Settled before construction, so that a bad rate leaves no component to undo.
  if (!instanceRate(component_config, instance, rate, error)) return nullptr;
  RTObject_impl* component = construct(factory, instance, error);
  if (component == nullptr) return nullptr;
  ComponentCore& core = coreOf(*component);
  core.setIdentity(instance, factory.profile, component_config);
  if (!core.initialize()) {
    error = instance + " not created, onInitialize failed";
    // The component is in no list yet and has no context, so destroying it is all the cleanup
    // needed. It goes back through its own factory.
    factory.destroy(component);
    return nullptr;
  }
  // Before publish(), so that requests from outside find a context to run on.
  startContext(core, rate);

  std::unique_ptr<Instance> entry(new Instance{component, factory.destroy, {}});
  if (!CORBA::is_nil(poa_)) publish(*entry);
  // Taken only for the insertion, not during the component's callbacks above.
  std::lock_guard<std::mutex> lock(mutex_);
  instances_.push_back(std::move(entry));
  return component;
}

// Marks the instance numbers of one type: with Direction0 and Direction2 alive the result is
// {true, false, true}. The caller must hold mutex_, which guards instances_.
std::vector<bool> ManagerImpl::numbersInUse(const std::string& type_name) const {
  std::vector<bool> used;
  for (const auto& i : instances_) {
    const ComponentCore& core = coreOf(*i->component);
    if (core.typeName() != type_name) continue;
    const std::string number = core.instanceName().substr(type_name.size());
    unsigned n = 0;
    // A name whose remainder does not convert to a number takes up none.
    if (!coil::stringTo(n, number.c_str())) continue;
    if (used.size() <= n) used.resize(n + 1, false);
    used[n] = true;
  }
  return used;
}

// Picks a name but records nothing. The number counts as used only once createComponent has added
// the instance to instances_, so the caller must hold shutdownMutex_ until then.
bool ManagerImpl::reserveName(const std::string& type_name, ComponentFactory& factory,
                              std::string& instance, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (shutDown_) {
    error = "the manager is shutting down";
    return false;
  }
  if (!factories_.find(type_name, factory)) {
    error = "no factory for type \"" + type_name + "\"";
    return false;
  }
  const std::vector<bool> used = numbersInUse(type_name);
  long live = 0;
  for (bool u : used) live += u ? 1 : 0;
  long max_instance = 0;
  const std::string& max_text = factory.profile.getProperty("max_instance");
  // A max_instance that does not convert, or is zero or negative, sets no limit. With a limit of
  // 2, the third live instance is refused.
  if (coil::stringTo(max_instance, max_text.c_str()) && max_instance > 0 && live >= max_instance) {
    error = "\"" + type_name + "\" has its max_instance of " + max_text + " instances already";
    return false;
  }
  // Takes the lowest free number: {true, false, true} gives 1, and without a gap the search stops
  // at used.size(). Numbers of removed instances are thus used again.
  unsigned number = 0;
  while (number < used.size() && used[number]) ++number;
  instance = type_name + std::to_string(number);
  return true;
}

bool ManagerImpl::instanceRate(const coil::Properties& component_config,
                               const std::string& instance, double& rate, std::string& error) {
  // The component's own rate wins; the manager's setting is consulted only when this one is empty.
  const std::string own_rate = component_config.getProperty("exec_cxt.periodic.rate");
  const bool works = own_rate.empty() ? contextRate(config_.getProperty("exec_cxt.periodic.rate"),
                                                    "manager", rate, error)
                                      : contextRate(own_rate, instance, rate, error);
  // While the manager starts, a setting that cannot work ends the program before it runs.
  if (!works && starting_ && !inProcess_) fatal(error);
  return works;
}

RTObject_impl* ManagerImpl::construct(const ComponentFactory& factory, const std::string& instance,
                                      std::string& error) {
  RTObject_impl* component = nullptr;
  // The factory runs the component's own constructor, so whatever it throws is turned into error
  // text here and ends only this creation.
  try {
    component = factory.create(&owner_);
  } catch (...) {
    error = "constructing " + instance + " threw " + describeCurrentException();
    return nullptr;
  }
  if (component == nullptr)
    error = "the factory of \"" + factory.profile.getProperty("type_name") + "\" made no instance";
  return component;
}

void ManagerImpl::startContext(ComponentCore& core, double rate) {
  // In process the configured type is ignored: the component has no thread and its cycles run only
  // on tick().
  const std::string context_type =
      inProcess_ ? "ExtTrigExecutionContext" : config_.getProperty("exec_cxt.periodic.type");
  core.attachContext(makeExecutionContext(context_type, core, rate));
}

}  // namespace RTC
