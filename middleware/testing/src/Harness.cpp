/*
 * Runs one component inside a manager of its own, so that a test can drive it step by step. The
 * constructor builds the manager, lets init register the factory, creates the component and
 * connects a Collector to each out-port it finds. From then on samples enter through
 * injectBytes(), tick() advances the execution context, and takeBytes() empties the Collector.
 * Calls that need the component go through Impl::core(), which throws std::logic_error when there
 * is none.
 */
#include <rtm_testing/Harness.h>

#include <mutex>

#include "ComponentCore.h"
#include "CoreAccess.h"
#include "ExecutionContext.h"
#include "ManagerImpl.h"
#include "PortCore.h"

namespace rtm_testing {
namespace {

// Keeps every sample an out-port writes, encoded as it would go on the wire.
class Collector : public RTC::Sink {
 public:
  // Accepts every sample, so the harness connection never refuses one. The lock lets a component
  // write from a thread of its own while the test takes.
  Result push(const unsigned char* data, unsigned long size, std::string&) override {
    std::lock_guard<std::mutex> lock(mutex_);
    samples_.emplace_back(data, data + size);
    return Result::Taken;
  }
  // No remote port stands behind a Collector, so it leads to none and has no peer to detach.
  bool leadsTo(RTCRemote::Port_ptr) const override { return false; }
  void detachPeer(const std::string&) override {}

  std::vector<std::vector<unsigned char>> take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::vector<unsigned char>> taken;
    // The swap leaves samples_ empty, so the next take() returns only what was written after this
    // one.
    taken.swap(samples_);
    return taken;
  }

 private:
  std::mutex mutex_;
  std::vector<std::vector<unsigned char>> samples_;
};

}  // namespace

const char* stateName(State state) {
  switch (state) {
    case State::Created:
      return "Created";
    case State::Inactive:
      return "Inactive";
    case State::Active:
      return "Active";
    case State::Error:
      return "Error";
  }
  return "Unknown";
}

struct Harness::Impl {
  std::unique_ptr<RTC::Manager> manager;
  // Not owned here; null when creation failed.
  RTC::RTObject_impl* component = nullptr;
  std::vector<std::pair<std::string, Collector*>> collectors;  // owned by the out-ports

  RTC::ComponentCore& core() const {
    if (component == nullptr) throw std::logic_error("no component was created");
    return coreOf(*component);
  }
};

Harness::Harness(InitFunc init, const char* type_name, const std::vector<std::string>& config)
    : impl_(new Impl) {
  coil::Properties properties;
  for (const std::string& line : config) {
    std::string key, value;
    // Throws before a manager exists, so there is nothing to shut down; the destructor does not
    // run for a constructor that throws.
    if (!coil::Properties::parseLine(line, key, value))
      throw std::invalid_argument("malformed configuration line: " + line);
    properties.setProperty(key, value);
  }
  impl_->manager = RTC::ManagerImpl::create(properties, true);
  init(impl_->manager.get());
  impl_->component = impl_->manager->createComponent(type_name);
  // Not an exception: the test sees it through created(), and no collectors are set up.
  if (impl_->component == nullptr) return;
  // Covers the ports that exist once creation is done. One added later gets no Collector, and
  // takeBytes() then reports it as unknown.
  for (RTC::PortBase* port : impl_->core().ports()) {
    if (coreOf(*port).isInPort()) continue;
    Collector* collector = new Collector;
    RTCRemote::ConnectionProfile profile;
    profile.id = RTC::newConnectionId().c_str();
    profile.out_port = coreOf(*port).fullName().c_str();
    profile.in_port = "harness";
    // The port takes ownership; the plain pointer kept below is only for reading the samples back.
    coreOf(*port).addConnection(profile, std::unique_ptr<RTC::Sink>(collector));
    impl_->collectors.emplace_back(port->getName(), collector);
  }
}

// Runs before impl_ is released, so the component is taken down while its manager still exists.
Harness::~Harness() { implOf(*impl_->manager).shutdown(); }

bool Harness::created() const { return impl_->component != nullptr; }

RTC::RTObject_impl& Harness::component() const {
  // Called only for its exception when there is no component.
  impl_->core();
  return *impl_->component;
}

std::string Harness::instanceName() const { return impl_->core().instanceName(); }

RTC::Manager& Harness::manager() const { return *impl_->manager; }

RTC::ReturnCode_t Harness::activate() { return impl_->core().activate(); }

RTC::ReturnCode_t Harness::deactivate() { return impl_->core().deactivate(); }

RTC::ReturnCode_t Harness::reset() { return impl_->core().reset(); }

void Harness::tick(int n) {
  // Zero or a negative n runs no cycle.
  for (int i = 0; i < n; ++i) impl_->core().context()->tick();
}

State Harness::state() const {
  switch (impl_->core().state()) {
    case RTC::LifeCycle::Created:
      return State::Created;
    case RTC::LifeCycle::Inactive:
      return State::Inactive;
    case RTC::LifeCycle::Active:
      return State::Active;
    case RTC::LifeCycle::Error:
      return State::Error;
  }
  return State::Error;
}

void Harness::checkType(const std::string& port, const std::string& type, bool in_port) const {
  RTC::PortBase* found = impl_->core().findPort(port);
  const char* kind = in_port ? "in-port" : "out-port";
  // A port of the wrong direction is reported as missing, so an out-port's name given to inject()
  // yields "has no in-port".
  if (found == nullptr || coreOf(*found).isInPort() != in_port)
    throw std::invalid_argument(instanceName() + " has no " + kind + " \"" + port + "\"");
  if (found->dataTypeName() != type)
    throw std::invalid_argument(instanceName() + "." + port + " carries " + found->dataTypeName() +
                                ", not " + type);
}

RTC::InPortBase& Harness::findInPort(const std::string& port) const {
  RTC::PortBase* found = impl_->core().findPort(port);
  if (found == nullptr || !coreOf(*found).isInPort())
    throw std::invalid_argument(instanceName() + " has no in-port \"" + port + "\"");
  // The direction test above is what makes this cast valid.
  return *static_cast<RTC::InPortBase*>(found);
}

bool Harness::injectBytes(const std::string& port, const unsigned char* data, unsigned long size,
                          std::string* error) {
  std::string why;
  const bool taken = findInPort(port).putEncoded(data, size, why);
  // Assigned on success too, so a message from an earlier call does not linger.
  if (error != nullptr) *error = why;
  return taken;
}

std::vector<std::vector<unsigned char>> Harness::takeBytes(const std::string& port) {
  for (auto& entry : impl_->collectors)
    if (entry.first == port) return entry.second->take();
  throw std::invalid_argument(instanceName() + " has no out-port \"" + port + "\"");
}

bool Harness::setConfig(const std::string& name, const std::string& value) {
  std::string error;
  // The reason for a refusal is dropped; the test learns only that it failed.
  return impl_->core().setParameter(name, value, error);
}

std::string Harness::config(const std::string& name) const {
  for (const auto& p : impl_->core().parameters())
    if (p.first == name) return p.second;
  // An unknown parameter therefore looks the same as one whose text is empty.
  return std::string();
}

}  // namespace rtm_testing
