/*
 * Implements the CORBA servants through which remote callers reach ports, components and the
 * manager. Each operation defined here first enters the object's ServantGate through a GateEntry,
 * then forwards to the core object, and answers a failure it detects with RTCRemote::Refused. The
 * activation functions at the end register a servant with the POA, give it its gate, and pass
 * reference and gate on to the core object or the caller. A connection is made by the out-port's
 * servant, which questions the in-port, calls its attach() and only then records the connection on
 * its own side.
 */
#include "Servants.h"

#include <omniORB4/omniORB.h>

#include "ComponentCore.h"
#include "CoreAccess.h"
#include "ManagerImpl.h"
#include "PortCore.h"
#include "RemoteSink.h"
#include "Report.h"
#include "TimestampPolicy.h"

namespace RTC {
namespace {

// Enters the gate for one remote operation; OBJECT_NOT_EXIST once the object is gone.
class GateEntry {
 public:
  // When this throws, the destructor does not run, so a refused entry is never matched by a
  // leave() and running_ stays balanced. COMPLETED_NO tells the caller that the operation did not
  // start.
  explicit GateEntry(ServantGate& gate) : gate_(gate) {
    if (!gate_.enter()) throw CORBA::OBJECT_NOT_EXIST(0, CORBA::COMPLETED_NO);
  }
  ~GateEntry() { gate_.leave(); }
  GateEntry(const GateEntry&) = delete;
  GateEntry& operator=(const GateEntry&) = delete;

 private:
  ServantGate& gate_;
};

[[noreturn]] void refuse(const std::string& reason) { throw RTCRemote::Refused(reason.c_str()); }

RTCRemote::PropertyList toList(const std::vector<std::pair<std::string, std::string>>& pairs) {
  RTCRemote::PropertyList list;
  list.length(static_cast<CORBA::ULong>(pairs.size()));
  for (CORBA::ULong i = 0; i < list.length(); ++i) {
    // c_str() yields a const char*, which a CORBA string member copies; a plain char* would be
    // adopted and freed later.
    list[i].name = pairs[i].first.c_str();
    list[i].value = pairs[i].second.c_str();
  }
  return list;
}

// The attributes common to both port directions, written once over the generated skeleton of
// either. Strings and sequences are returned as fresh copies made while the gate is held; the ORB
// frees them after sending the reply.
template <class Skeleton>
class PortServant : public Skeleton {
 public:
  explicit PortServant(PortCore& core) : core_(core) {}
  void setGate(std::shared_ptr<ServantGate> gate) { gate_ = std::move(gate); }

  char* name() override {
    GateEntry entry(*gate_);
    return CORBA::string_dup(core_.port().getName());
  }
  char* owner() override {
    GateEntry entry(*gate_);
    return CORBA::string_dup(core_.owner().c_str());
  }
  RTCRemote::PortDirection direction() override {
    GateEntry entry(*gate_);
    return core_.isInPort() ? RTCRemote::PORT_IN : RTCRemote::PORT_OUT;
  }
  char* data_type() override {
    GateEntry entry(*gate_);
    return CORBA::string_dup(core_.port().dataTypeName().c_str());
  }
  RTCRemote::ConnectionList* connections() override {
    GateEntry entry(*gate_);
    return new RTCRemote::ConnectionList(core_.connections());
  }

 protected:
  // Not owned. It may be touched only between enter() and leave() of gate_, because the port can
  // disappear once close() has returned.
  PortCore& core_;
  // Shared, so a servant that the POA still holds after deactivation has a gate to ask.
  std::shared_ptr<ServantGate> gate_;
};

class InPortServant : public PortServant<POA_RTCRemote::InPort> {
 public:
  using PortServant::PortServant;

  void put(const RTCRemote::Bytes& sample) override { take(sample, InPortStamp::None); }

  void put_stamped(const RTCRemote::Bytes& sample, RTCRemote::ReceiveStamp stamp) override {
    // Any stamp other than STAMP_ON_READ counts as stamping on receipt.
    take(sample, stamp == RTCRemote::STAMP_ON_READ ? InPortStamp::OnRead : InPortStamp::OnReceived);
  }

  void attach(const RTCRemote::ConnectionProfile& connection) override {
    GateEntry entry(*gate_);
    core_.attach(connection);
  }

  void detach(const char* connection_id) override {
    GateEntry entry(*gate_);
    core_.detach(connection_id);
  }

  // The out-port keeps the delivery side of the connection, so the in-port only passes the request
  // on. The gate counts entries instead of excluding them, which lets the detach() that comes back
  // enter while this call is still running: running_ goes from 1 to 2 and back.
  void disconnect(RTCRemote::Port_ptr peer) override {
    GateEntry entry(*gate_);
    RTCRemote::OutPort_var out;
    try {
      // Narrowing may have to ask the remote object for its type, so it can fail like any other
      // remote call. A nil result, from a nil peer or one of another kind, is refused separately
      // below.
      out = RTCRemote::OutPort::_narrow(peer);
    } catch (const CORBA::SystemException&) {
      refuse(core_.fullName() + ": the other port is not reachable (" + describeCurrentException() +
             ")");
    }
    if (CORBA::is_nil(out)) refuse(core_.fullName() + ": the other port is not an out-port");
    try {
      out->disconnect(core_.object());  // the out-port calls detach() back
    } catch (const CORBA::SystemException&) {
      refuse(core_.fullName() + ": the out-port is not reachable (" + describeCurrentException() +
             ")");
    }
  }

 private:
  void take(const RTCRemote::Bytes& sample, InPortStamp stamp) {
    GateEntry entry(*gate_);
    std::string error;
    // The cast holds because activatePort() creates this servant only for a port whose isInPort()
    // is true.
    auto& port = static_cast<InPortBase&>(core_.port());
    if (!port.putEncoded(sample.get_buffer(), sample.length(), error, stamp)) {
      const std::string reason = core_.fullName() + ": sample refused: " + error;
      report(reason);
      refuse(reason);
    }
  }
};

class OutPortServant : public PortServant<POA_RTCRemote::OutPort> {
 public:
  OutPortServant(PortCore& core, CORBA::ULong call_timeout_ms)
      : PortServant(core), callTimeoutMs_(call_timeout_ms) {}

  // Makes a connection in a fixed order: question the in-port, check type, duplicates and
  // timestamp policy, attach the in-port, then add the connection here. Each check refuses before
  // either side has changed, so a failed one leaves nothing to undo. The id returned is the one
  // both sides were given.
  char* connect(RTCRemote::InPort_ptr peer, const RTCRemote::PropertyList& properties) override {
    GateEntry entry(*gate_);
    if (CORBA::is_nil(peer)) refuse(core_.fullName() + ": no in-port given");
    // The argument still belongs to the caller; the duplicate is what the _var releases at the
    // end.
    RTCRemote::InPort_var target = RTCRemote::InPort::_duplicate(peer);
    // Has to come before the first call on target, or an in-port that hangs would hold this
    // operation, and with it the gate, beyond the timeout.
    omniORB::setClientCallTimeout(target, callTimeoutMs_);
    std::string peer_type, peer_name;
    try {
      // The temporary String_var owns the returned text and frees it at the end of the statement,
      // after std::string has copied it.
      peer_type = CORBA::String_var(target->data_type()).in();
      peer_name = std::string(CORBA::String_var(target->owner()).in()) + "." +
                  CORBA::String_var(target->name()).in();
    } catch (const CORBA::SystemException&) {
      refuse(core_.fullName() + ": the in-port is not reachable (" + describeCurrentException() +
             ")");
    }
    const std::string& own_type = core_.port().dataTypeName();
    if (peer_type != own_type) {
      const std::string reason = "connection refused: data type mismatch: " + core_.fullName() +
                                 " carries " + own_type + ", " + peer_name + " carries " +
                                 peer_type;
      report(reason);
      refuse(reason);
    }
    if (core_.connectedTo(target))
      refuse("connection refused: " + core_.fullName() + " is connected to " + peer_name +
             " already");
    TimestampPolicy policy;
    std::string policy_error;
    if (!timestampPolicy(properties, policy, policy_error))
      refuse("connection refused: " + core_.fullName() + " to " + peer_name + ": " + policy_error);
    // With no policy both sides are None and any data type passes; a policy for either side needs
    // a type with a time stamp.
    if ((policy.out != OutPortStamp::None || policy.in != InPortStamp::None) &&
        !core_.port().timed())
      refuse("connection refused: " + own_type + " has no time stamp for timestamp_policy");
    RTCRemote::ConnectionProfile profile;
    const std::string id = newConnectionId();
    profile.id = id.c_str();
    profile.out_port = core_.fullName().c_str();
    profile.in_port = peer_name.c_str();
    profile.properties = properties;
    // Only system exceptions are reworded here. Anything else attach() raises goes on to the
    // caller, and in both cases addConnection() is not reached.
    try {
      target->attach(profile);
    } catch (const CORBA::SystemException&) {
      refuse(core_.fullName() + ": the in-port is not reachable (" + describeCurrentException() +
             ")");
    }
    // The in-port's stamp choice goes into the delivery and the out-port's into the connection;
    // timestampPolicy() sets at most one of them.
    core_.addConnection(
        profile, deliveryTo(target, policy.in, callTimeoutMs_, core_.fullName(), peer_name, id),
        policy.out);
    return CORBA::string_dup(id.c_str());
  }

  void disconnect(RTCRemote::Port_ptr peer) override {
    GateEntry entry(*gate_);
    // The connections are taken from the core before any peer is told, and this function then
    // holds them until each detachPeer() has run.
    auto removed = core_.removeConnectionsTo(peer);
    if (removed.empty()) refuse(core_.fullName() + ": not connected to that port");
    for (auto& connection : removed) connection.second->detachPeer(connection.first);
  }

 private:
  const CORBA::ULong callTimeoutMs_;
};

class RTObjectServant : public POA_RTCRemote::RTObject {
 public:
  RTObjectServant(ComponentCore& core, ManagerImpl& manager) : core_(core), manager_(manager) {}
  void setGate(std::shared_ptr<ServantGate> gate) { gate_ = std::move(gate); }

  char* instance_name() override {
    GateEntry entry(*gate_);
    return CORBA::string_dup(core_.instanceName().c_str());
  }

  RTCRemote::PropertyList* get_profile() override {
    GateEntry entry(*gate_);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string& key : core_.profile().propertyNames())
      pairs.emplace_back(key, core_.profile().getProperty(key));
    return new RTCRemote::PropertyList(toList(pairs));
  }

  RTCRemote::LifeCycleState get_state() override {
    GateEntry entry(*gate_);
    switch (core_.state()) {
      case LifeCycle::Created:
        return RTCRemote::CREATED_STATE;
      case LifeCycle::Inactive:
        return RTCRemote::INACTIVE_STATE;
      case LifeCycle::Active:
        return RTCRemote::ACTIVE_STATE;
      case LifeCycle::Error:
        return RTCRemote::ERROR_STATE;
    }
    // Reached only for a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a state is added.
    return RTCRemote::ERROR_STATE;
  }

  void activate() override { request("activate", "onActivated", &ComponentCore::activate); }
  void deactivate() override { request("deactivate", "onDeactivated", &ComponentCore::deactivate); }
  void reset() override { request("reset", "onReset", &ComponentCore::reset); }

  RTCRemote::PortList* get_ports() override {
    GateEntry entry(*gate_);
    RTCRemote::PortList* list = new RTCRemote::PortList;
    for (PortBase* port : core_.ports()) {
      // A port without a remote object is left out, so callers never find a nil entry. The list
      // grows by one per port kept, and each entry holds its own reference.
      if (CORBA::is_nil(coreOf(*port).object())) continue;
      const CORBA::ULong n = list->length();
      list->length(n + 1);
      (*list)[n] = RTCRemote::Port::_duplicate(coreOf(*port).object());
    }
    return list;
  }

  RTCRemote::Port_ptr get_port(const char* name) override {
    GateEntry entry(*gate_);
    PortBase* port = core_.findPort(name);
    // An unknown port and one without a remote object get the same answer, in line with what
    // get_ports() lists.
    if (port == nullptr || CORBA::is_nil(coreOf(*port).object()))
      refuse(core_.instanceName() + " has no port \"" + name + "\"");
    return RTCRemote::Port::_duplicate(coreOf(*port).object());
  }

  RTCRemote::PropertyList* get_configuration() override {
    GateEntry entry(*gate_);
    return new RTCRemote::PropertyList(toList(core_.parameters()));
  }

  void set_configuration(const char* name, const char* value) override {
    GateEntry entry(*gate_);
    std::string error;
    if (!core_.setParameter(name, value, error)) refuse(error);
  }

  RTCRemote::Manager_ptr get_manager() override {
    GateEntry entry(*gate_);
    return RTCRemote::Manager::_duplicate(manager_.remoteObject());
  }

 private:
  // Runs one lifecycle call through a member pointer and sorts the result three ways: RTC_OK
  // returns, PRECONDITION_NOT_MET names the state that forbade the request, and any other code is
  // blamed on the callback. For reset() the last reads "onReset failed, now" and the state. The
  // state is read after the call, so the message shows where the component ended up.
  void request(const char* what, const char* callback, ReturnCode_t (ComponentCore::*call)()) {
    GateEntry entry(*gate_);
    const ReturnCode_t result = (core_.*call)();
    if (result == RTC_OK) return;
    if (result == PRECONDITION_NOT_MET)
      refuse(core_.instanceName() + ": cannot " + what + " in state " +
             lifeCycleName(core_.state()));
    refuse(core_.instanceName() + ": " + callback + " failed, now " + lifeCycleName(core_.state()));
  }

  ComponentCore& core_;
  ManagerImpl& manager_;
  std::shared_ptr<ServantGate> gate_;
};

class ManagerServant : public POA_RTCRemote::Manager {
 public:
  explicit ManagerServant(ManagerImpl& manager) : manager_(manager) {}
  void setGate(std::shared_ptr<ServantGate> gate) { gate_ = std::move(gate); }

  char* name() override {
    GateEntry entry(*gate_);
    return CORBA::string_dup(manager_.instanceName().c_str());
  }

  RTCRemote::RTObjectList* components() override {
    GateEntry entry(*gate_);
    return new RTCRemote::RTObjectList(manager_.remoteComponents());
  }

  RTCRemote::RTObject_ptr create_component(const char* type_name) override {
    GateEntry entry(*gate_);
    std::string error;
    RTObject_impl* component = manager_.createComponent(type_name, error);
    if (component == nullptr) {
      report("create_component: " + error);
      refuse(error);
    }
    // The caller gets a reference of its own; the component's core keeps the one it has.
    return RTCRemote::RTObject::_duplicate(coreOf(*component).object());
  }

  void shutdown() override {
    GateEntry entry(*gate_);
    // This runs inside the gate, so terminate() must not wait for this gate to close: close()
    // would be waiting for this very call.
    manager_.terminate();
  }

 private:
  ManagerImpl& manager_;
  std::shared_ptr<ServantGate> gate_;
};

// Activates servant, hands it its gate and gives up the creator's reference.
template <class Servant>
CORBA::Object_ptr activate(Servant* servant, PortableServer::POA_ptr poa,
                           std::shared_ptr<ServantGate>& gate) {
  // The POA takes its own reference to the servant here. After _remove_ref() below it is the
  // remaining owner, so the servant must not be used past that point.
  PortableServer::ObjectId_var id = poa->activate_object(servant);
  // The gate needs the object id, so it can be made only after activation; it is installed before
  // a reference is created for anyone to call.
  gate = std::make_shared<ServantGate>(poa, id.in());
  servant->setGate(gate);
  CORBA::Object_ptr object = poa->id_to_reference(id.in());
  servant->_remove_ref();
  return object;
}

}  // namespace

ServantGate::ServantGate(PortableServer::POA_ptr poa, const PortableServer::ObjectId& id)
    : poa_(PortableServer::POA::_duplicate(poa)), id_(id) {}

bool ServantGate::enter() {
  // Testing closed_ and counting happen under one lock, so a call is either seen by close() in
  // running_ or sees closed_ itself.
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return false;
  ++running_;
  return true;
}

void ServantGate::leave() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Notifying under the lock keeps close() from finishing its wait before this thread has let go
  // of the mutex.
  if (--running_ == 0) idle_.notify_all();
}

// Sets closed_ first, so that running_ can only fall, then waits for it to reach 0; with two calls
// inside it goes 2, 1, 0. Never call it from an operation that holds the same gate, as it would
// wait for itself. A repeated close() returns at once, even if the first is still waiting.
void ServantGate::close() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (closed_) return;
    closed_ = true;
    idle_.wait(lock, [this] { return running_ == 0; });
  }
  try {
    // Done without the lock, so a late call that reaches enter() meanwhile is turned away instead
    // of blocking.
    poa_->deactivate_object(id_);
  } catch (...) {
    // the POA is being destroyed already
  }
}

// Picks the servant by direction, which the cast in InPortServant::take() relies on, and leaves
// reference and gate with the port.
void activatePort(PortCore& port, PortableServer::POA_ptr poa, CORBA::ULong call_timeout_ms) {
  std::shared_ptr<ServantGate> gate;
  CORBA::Object_var object = port.isInPort()
                                 ? activate(new InPortServant(port), poa, gate)
                                 : activate(new OutPortServant(port, call_timeout_ms), poa, gate);
  RTCRemote::Port_var typed = RTCRemote::Port::_narrow(object);
  port.setRemote(typed, gate);
}

RTCRemote::RTObject_ptr activateComponent(ComponentCore& component, ManagerImpl& manager,
                                          PortableServer::POA_ptr poa) {
  std::shared_ptr<ServantGate> gate;
  CORBA::Object_var object = activate(new RTObjectServant(component, manager), poa, gate);
  RTCRemote::RTObject_var typed = RTCRemote::RTObject::_narrow(object);
  component.setRemote(typed, gate);
  // Hands the reference to the caller, who must release it.
  return typed._retn();
}

RTCRemote::Manager_ptr activateManagerObject(ManagerImpl& manager, PortableServer::POA_ptr poa,
                                             std::shared_ptr<ServantGate>& gate) {
  // Unlike ports and components, the manager gets no setRemote() call: the caller receives the
  // gate and has to close it.
  CORBA::Object_var object = activate(new ManagerServant(manager), poa, gate);
  return RTCRemote::Manager::_narrow(object);
}

}  // namespace RTC
