// Components and ports reached through the naming service, with errors worded for the operator.
#pragma once

#include <rtm/idl/RTCRemoteSkel.h>

#include <string>

#include "CommandLine.h"
#include "Failure.h"
#include "Naming.h"

namespace rtctl {

struct ComponentHandle {
  std::string name;  // as the operator gave it
  std::string path;  // naming path
  RTCRemote::RTObject_var ref;
};

struct PortHandle {
  std::string name;  // "COMP:PORT" as the operator gave it
  RTCRemote::Port_var ref;
  RTCRemote::PortDirection direction;
  std::string dataType;
};

ComponentHandle findComponent(Naming& naming, const std::string& name);
PortHandle findPort(Naming& naming, const PortRef& ref);

// "Created", "Inactive", "Active", "Error".
std::string stateName(RTCRemote::LifeCycleState state);
std::string directionName(RTCRemote::PortDirection direction);  // "in" / "out"

// Runs a remote call on `what` (e.g. "Direction0"), turning CORBA errors and Refused into Failure
// naming it: "<what> refused: <reason>", "<what> does not answer (TRANSIENT)".
template <class Call>
auto remote(const std::string& what, Call&& call) -> decltype(call()) {
  try {
    return call();
  } catch (const RTCRemote::Refused& e) {
    throw Failure(what + " refused: " + e.reason.in());
  } catch (const CORBA::SystemException& e) {
    throw Failure(what + " " + describeCorbaError(e));
  } catch (const CORBA::UserException& e) {
    throw Failure(what + " refused (" + e._name() + ")");
  }
}

}  // namespace rtctl
