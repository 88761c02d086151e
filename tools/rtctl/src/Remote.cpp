/*
 * Resolves operator-given component and port names to CORBA references and words states and
 * directions as text. findPort() builds on findComponent(), and their calls on component and port
 * objects go through remote(), so an unreachable or refusing peer surfaces as a Failure naming it.
 */
#include "Remote.h"

#include "Failure.h"

namespace rtctl {

ComponentHandle findComponent(Naming& naming, const std::string& name) {
  NamedObject found = naming.find(name, "rtc");
  ComponentHandle handle{name, found.path, RTCRemote::RTObject::_nil()};
  // Narrowing may itself contact the object, so it is wrapped too.
  handle.ref = remote(name, [&] { return RTCRemote::RTObject::_narrow(found.object); });
  if (CORBA::is_nil(handle.ref)) throw Failure(found.path + " is not a component");
  return handle;
}

PortHandle findPort(Naming& naming, const PortRef& ref) {
  ComponentHandle component = findComponent(naming, ref.component);
  PortHandle handle{ref.text(), RTCRemote::Port::_nil(), RTCRemote::PORT_IN, ""};
  RTCRemote::PortList_var ports = remote(ref.component, [&] { return component.ref->get_ports(); });
  std::string names;
  for (CORBA::ULong i = 0; i < ports->length(); ++i) {
    CORBA::String_var name = remote(ref.component, [&] { return ports[i]->name(); });
    // The list releases its references on return, so the match needs its own duplicate.
    if (ref.port == name.in()) handle.ref = RTCRemote::Port::_duplicate(ports[i]);
    names += std::string(names.empty() ? "" : ", ") + name.in();
  }
  if (CORBA::is_nil(handle.ref)) {
    // For example: no port Nope on Echo0 (its ports: InDouble, OutDouble).
    throw Failure("no port " + ref.port + " on " + ref.component +
                  (names.empty() ? " (it has no ports)" : " (its ports: " + names + ")"));
  }
  handle.direction = remote(handle.name, [&] { return handle.ref->direction(); });
  CORBA::String_var type = remote(handle.name, [&] { return handle.ref->data_type(); });
  handle.dataType = type.in();
  return handle;
}

std::string stateName(RTCRemote::LifeCycleState state) {
  switch (state) {
    case RTCRemote::CREATED_STATE:
      return "Created";
    case RTCRemote::INACTIVE_STATE:
      return "Inactive";
    case RTCRemote::ACTIVE_STATE:
      return "Active";
    case RTCRemote::ERROR_STATE:
      return "Error";
  }
  // Reached for a value outside the four handled above.
  return "Unknown";
}

std::string directionName(RTCRemote::PortDirection direction) {
  return direction == RTCRemote::PORT_OUT ? "out" : "in";
}

}  // namespace rtctl
