/*
 * Keeps one component's identity, ports, parameters and lifecycle state, and runs its callbacks
 * through guarded(), which turns exceptions and return codes other than RTC_OK into false.
 * Lifecycle requests and parameter changes are handed to the execution context as tasks, so they
 * run between cycles and not alongside them; before a context is attached they run directly in the
 * caller. The order of use is setIdentity, initialize, attachContext, then the lifecycle requests,
 * and finalize at the end.
 */
#include "ComponentCore.h"

#include "CoreAccess.h"
#include "ExecutionContext.h"
#include "PortCore.h"
#include "Report.h"

namespace RTC {
namespace {

constexpr UniqueId kOwnContextId = 0;  // each component runs on one context of its own

}  // namespace

const char* lifeCycleName(LifeCycle state) {
  switch (state) {
    case LifeCycle::Created:
      return "Created";
    case LifeCycle::Inactive:
      return "Inactive";
    case LifeCycle::Active:
      return "Active";
    case LifeCycle::Error:
      return "Error";
  }
  return "Unknown";
}

const char* returnCodeName(ReturnCode_t code) {
  switch (code) {
    case RTC_OK:
      return "RTC_OK";
    case RTC_ERROR:
      return "RTC_ERROR";
    case BAD_PARAMETER:
      return "BAD_PARAMETER";
    case UNSUPPORTED:
      return "UNSUPPORTED";
    case OUT_OF_RESOURCES:
      return "OUT_OF_RESOURCES";
    case PRECONDITION_NOT_MET:
      return "PRECONDITION_NOT_MET";
    default:
      return "an unknown return code";
  }
}

ComponentCore::ComponentCore(RTObject_impl& component, Manager* manager)
    : component_(component), manager_(manager) {}

ComponentCore::~ComponentCore() = default;

void ComponentCore::setIdentity(const std::string& instance_name, const coil::Properties& profile,
                                const coil::Properties& config) {
  instanceName_ = instance_name;
  profile_ = profile;
  // Only this component's copy of the profile gets the name; the caller's profile is left
  // unchanged.
  profile_.setProperty("instance_name", instance_name);
  componentConfig_ = config;
}

void ComponentCore::setRemote(RTCRemote::RTObject_ptr object, std::shared_ptr<ServantGate> gate) {
  object_ = RTCRemote::RTObject::_duplicate(object);
  gate_ = std::move(gate);
}

const std::string& ComponentCore::typeName() const { return profile_.getProperty("type_name"); }

bool ComponentCore::addPort(const char* name, PortBase& port) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A port object that is already registered is refused too, even under a new name.
  for (const auto& entry : ports_)
    if (entry.first == name || entry.second == &port) return false;
  ports_.emplace_back(name, &port);
  coreOf(port).setOwner(instanceName_);
  return true;
}

PortBase* ComponentCore::findPort(const std::string& name) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& entry : ports_)
    if (entry.first == name) return entry.second;
  return nullptr;
}

// Returns a copy of the list, so the caller can walk it without holding mutex_. The pointers do
// not own the ports.
std::vector<PortBase*> ComponentCore::ports() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<PortBase*> result;
  for (const auto& entry : ports_) result.push_back(entry.second);
  return result;
}

bool ComponentCore::bindParameter(const char* name, const char* def_val,
                                  std::function<bool(const char*)> apply) {
  // The same key is looked up in both sources: parameter "gain" is read from conf.default.gain.
  const std::string key = std::string("conf.default.") + name;
  std::vector<std::string> candidates;  // highest precedence first
  if (componentConfig_.hasKey(key)) candidates.push_back(componentConfig_.getProperty(key));
  if (profile_.hasKey(key)) candidates.push_back(profile_.getProperty(key));
  // A null default counts as empty text, which apply may still refuse.
  candidates.push_back(def_val != nullptr ? def_val : "");

  // Held while apply runs, so apply must not call back into anything that takes mutex_.
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& existing : parameters_)
    if (existing.name == name) return false;
  for (const std::string& text : candidates) {
    if (apply(text.c_str())) {
      // Moving apply away is fine here because the loop ends with this return. The text stored is
      // the one that was accepted, not necessarily the one of highest precedence.
      parameters_.push_back(Parameter{name, text, std::move(apply)});
      return true;
    }
    report(instanceName_ + ": parameter \"" + name + "\": value \"" + text + "\" refused");
  }
  // With every text refused the parameter is not registered, so a later setParameter answers that
  // there is no such parameter.
  return false;
}

std::vector<std::pair<std::string, std::string>> ComponentCore::parameters() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::pair<std::string, std::string>> result;
  for (const auto& p : parameters_) result.emplace_back(p.name, p.text);
  return result;
}

bool ComponentCore::setParameter(const std::string& name, const std::string& value,
                                 std::string& error) {
  bool applied = false;
  // Captures locals by reference, which works because runTask returns only after the task has run.
  // A refused value leaves the stored text as it was.
  auto apply = [&] {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& p : parameters_) {
      if (p.name != name) continue;
      if (p.apply(value.c_str())) {
        p.text = value;
        applied = true;
      } else {
        error = instanceName_ + ": parameter \"" + name + "\": value \"" + value + "\" refused";
      }
      return;
    }
    error = instanceName_ + ": no parameter \"" + name + "\"";
  };
  if (context_)
    context_->runTask(apply);
  else
    apply();
  if (!applied) report(error);
  return applied;
}

// The single place where component callbacks are called, so an exception from one never reaches
// the context's thread or the caller of a request.
template <class Call>
bool ComponentCore::guarded(const char* callback, Call call) {
  std::string failure;
  try {
    const ReturnCode_t code = call();
    if (code == RTC_OK) return true;
    failure = std::string("returned ") + returnCodeName(code);
  } catch (...) {
    failure = "threw " + describeCurrentException();
  }
  // Without this check a failing onError would be reported again in every cycle. It also silences
  // onAborting and onReset, which run while the state is Error.
  if (state_ == LifeCycle::Error) return false;  // the failure that led there was reported
  report(instanceName_ + ": " + callback + " " + failure);
  return false;
}

// On failure the state stays Created, from which no lifecycle request is accepted.
bool ComponentCore::initialize() {
  if (!guarded("onInitialize", [this] { return component_.onInitialize(); })) return false;
  state_ = LifeCycle::Inactive;
  return true;
}

void ComponentCore::attachContext(std::unique_ptr<ExecutionContext> context) {
  // Stored before the start, so that onStartup can already reach the context through this object.
  context_ = std::move(context);
  context_->start();
}

void ComponentCore::enterError() {
  // Set before onAborting runs. The outcome of onAborting is ignored, as the component is in Error
  // either way.
  state_ = LifeCycle::Error;
  guarded("onAborting", [this] { return component_.onAborting(kOwnContextId); });
}

// Runs request on the context and waits for it, which is what makes writing to the local result
// valid. Called from a callback, runTask runs the request at once in the same thread.
ReturnCode_t ComponentCore::onContext(const std::function<ReturnCode_t()>& request) {
  ReturnCode_t result = RTC_OK;
  const std::function<void()> task = [&] { result = request(); };
  if (context_)
    context_->runTask(task);
  else
    task();
  return result;
}

ReturnCode_t ComponentCore::activate() {
  return onContext([this] {
    // Checked inside the task, not before queueing it: of two activate requests waiting together,
    // the first makes the component Active and the second gets PRECONDITION_NOT_MET.
    if (state_ != LifeCycle::Inactive) return PRECONDITION_NOT_MET;
    if (!guarded("onActivated", [this] { return component_.onActivated(kOwnContextId); })) {
      enterError();
      return RTC_ERROR;
    }
    // Reached only after onActivated succeeded, so onExecute is not called by a cycle before that.
    state_ = LifeCycle::Active;
    return RTC_OK;
  });
}

ReturnCode_t ComponentCore::deactivate() {
  return onContext([this] {
    if (state_ != LifeCycle::Active) return PRECONDITION_NOT_MET;
    if (!guarded("onDeactivated", [this] { return component_.onDeactivated(kOwnContextId); })) {
      // A failed onDeactivated leads to Error, not back to Active, so only reset() brings the
      // component to Inactive again.
      enterError();
      return RTC_ERROR;
    }
    state_ = LifeCycle::Inactive;
    return RTC_OK;
  });
}

ReturnCode_t ComponentCore::reset() {
  return onContext([this] {
    if (state_ != LifeCycle::Error) return PRECONDITION_NOT_MET;
    // guarded() reports nothing in the Error state, so the caller learns of the failure from the
    // return code alone.
    if (!guarded("onReset", [this] { return component_.onReset(kOwnContextId); }))
      return RTC_ERROR;  // stays in Error
    state_ = LifeCycle::Inactive;
    return RTC_OK;
  });
}

void ComponentCore::finalize() {
  // Comes first so that onShutdown has run and no periodic cycle can overlap onFinalize.
  if (context_) context_->stop();
  guarded("onFinalize", [this] { return component_.onFinalize(); });
}

void ComponentCore::startup() {
  guarded("onStartup", [this] { return component_.onStartup(kOwnContextId); });
}

void ComponentCore::shutdown() {
  guarded("onShutdown", [this] { return component_.onShutdown(kOwnContextId); });
}

void ComponentCore::cycle() {
  switch (state_.load()) {
    case LifeCycle::Active:
      // onStateUpdate is skipped when onExecute fails. Either failure enters Error, and from the
      // next cycle on onError is called instead, until a reset succeeds.
      if (!guarded("onExecute", [this] { return component_.onExecute(kOwnContextId); }) ||
          !guarded("onStateUpdate", [this] { return component_.onStateUpdate(kOwnContextId); }))
        enterError();
      break;
    case LifeCycle::Error:
      guarded("onError", [this] { return component_.onError(kOwnContextId); });
      break;
    // Created and Inactive components do nothing in a cycle, though the context keeps running.
    default:
      break;
  }
}

}  // namespace RTC
