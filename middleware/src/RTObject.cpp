/*
 * Gives components their default behaviour and hands the real work to a ComponentCore. Ports,
 * parameters and names go straight through to that core, while the callbacks do nothing and report
 * success.
 */
#include <rtm/RTObject.h>

#include "ComponentCore.h"

namespace RTC {

// The core receives *this while the object is still being built, when the parts of derived classes
// do not exist yet.
RTObject_impl::RTObject_impl(Manager* manager) : core_(new ComponentCore(*this, manager)) {}

RTObject_impl::~RTObject_impl() = default;

// These defaults return RTC_OK, so a callback without work of its own counts as successful.
ReturnCode_t RTObject_impl::onInitialize() { return RTC_OK; }
ReturnCode_t RTObject_impl::onFinalize() { return RTC_OK; }
ReturnCode_t RTObject_impl::onStartup(UniqueId) { return RTC_OK; }
ReturnCode_t RTObject_impl::onShutdown(UniqueId) { return RTC_OK; }
ReturnCode_t RTObject_impl::onActivated(UniqueId) { return RTC_OK; }
ReturnCode_t RTObject_impl::onDeactivated(UniqueId) { return RTC_OK; }
ReturnCode_t RTObject_impl::onExecute(UniqueId) { return RTC_OK; }
ReturnCode_t RTObject_impl::onAborting(UniqueId) { return RTC_OK; }
ReturnCode_t RTObject_impl::onError(UniqueId) { return RTC_OK; }
ReturnCode_t RTObject_impl::onReset(UniqueId) { return RTC_OK; }
ReturnCode_t RTObject_impl::onStateUpdate(UniqueId) { return RTC_OK; }
ReturnCode_t RTObject_impl::onRateChanged(UniqueId) { return RTC_OK; }

// In-ports and out-ports go through the same addPort of the core, whose result is passed back
// unchanged.
bool RTObject_impl::addInPort(const char* name, InPortBase& inport) {
  return core_->addPort(name, inport);
}

bool RTObject_impl::addOutPort(const char* name, OutPortBase& outport) {
  return core_->addPort(name, outport);
}

bool RTObject_impl::bindParameterText(const char* param_name, const char* def_val,
                                      std::function<bool(const char*)> apply) {
  return core_->bindParameter(param_name, def_val, std::move(apply));
}

const char* RTObject_impl::getInstanceName() const { return core_->instanceName().c_str(); }

const char* RTObject_impl::getTypeName() const { return core_->typeName().c_str(); }

}  // namespace RTC
