/*
 * Carries out one parsed command by calling components, ports and managers over CORBA and writing
 * the result to standard output. runCommand picks the handler by command name; inject and print go
 * to their own functions, while the others share one Naming that turns names into object
 * references. Calls on those references go through remote() with a label for the object addressed,
 * and requests that cannot be met leave as Failure. The handlers rely on the parser having filled
 * the fields of their command, such as two ports for connect.
 */
#include "Commands.h"

#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "Failure.h"
#include "Naming.h"
#include "Remote.h"

namespace rtctl {
namespace {

// Flushes at once, so that a program reading through a pipe gets the line without waiting for the
// buffer to fill.
void printLine(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// Builds the "owner.port" form in which connection profiles name their ends: owner "Direction0"
// and port "out" give "Direction0.out". The owner is asked of the port itself, because the
// operator may have typed a naming path instead.
std::string portLabel(RTCRemote::Port_ptr port, const std::string& what) {
  CORBA::String_var owner = remote(what, [&] { return port->owner(); });
  CORBA::String_var name = remote(what, [&] { return port->name(); });
  return std::string(owner.in()) + "." + name.in();
}

// Each property gets a leading space, so the text can follow a connection's ends directly and an
// empty list adds nothing.
std::string propertiesText(const RTCRemote::PropertyList& properties) {
  std::string text;
  for (CORBA::ULong i = 0; i < properties.length(); ++i) {
    text += std::string(" ") + properties[i].name.in() + "=" + properties[i].value.in();
  }
  return text;
}

void listObjects(Naming& naming) {
  for (const auto& object : naming.list()) printLine(object.path);
}

void catComponent(Naming& naming, const std::string& name) {
  ComponentHandle c = findComponent(naming, name);
  // Everything is gathered here and written only at the end, so a remote call that fails halfway
  // leaves no partial report on standard output.
  std::ostringstream out;
  CORBA::String_var instance = remote(name, [&] { return c.ref->instance_name(); });
  out << instance.in() << " (" << c.path << ")\n";
  out << "State: " << stateName(remote(name, [&] { return c.ref->get_state(); })) << "\n";

  out << "Profile:\n";
  RTCRemote::PropertyList_var profile = remote(name, [&] { return c.ref->get_profile(); });
  for (CORBA::ULong i = 0; i < profile->length(); ++i) {
    out << "  " << profile[i].name.in() << ": " << profile[i].value.in() << "\n";
  }

  out << "Ports:\n";
  RTCRemote::PortList_var ports = remote(name, [&] { return c.ref->get_ports(); });
  for (CORBA::ULong i = 0; i < ports->length(); ++i) {
    // Borrowed from the list, which keeps ownership; it must not be released here or used after
    // ports goes out of scope.
    RTCRemote::Port_ptr port = ports[i];
    CORBA::String_var portName = remote(name, [&] { return port->name(); });
    CORBA::String_var type = remote(name, [&] { return port->data_type(); });
    out << "  " << directionName(remote(name, [&] { return port->direction(); })) << " "
        << portName.in() << " " << type.in() << "\n";
    RTCRemote::ConnectionList_var connections = remote(name, [&] { return port->connections(); });
    for (CORBA::ULong k = 0; k < connections->length(); ++k) {
      // Also a view into its list, valid as long as connections is.
      const RTCRemote::ConnectionProfile& cp = connections[k];
      out << "    connection " << cp.id.in() << ": " << cp.out_port.in() << " -> "
          << cp.in_port.in() << propertiesText(cp.properties) << "\n";
    }
  }

  out << "Configuration:\n";
  RTCRemote::PropertyList_var config = remote(name, [&] { return c.ref->get_configuration(); });
  for (CORBA::ULong i = 0; i < config->length(); ++i) {
    out << "  " << config[i].name.in() << ": " << config[i].value.in() << "\n";
  }
  std::fputs(out.str().c_str(), stdout);
  std::fflush(stdout);
}

void printState(Naming& naming, const std::string& name) {
  ComponentHandle c = findComponent(naming, name);
  printLine(stateName(remote(name, [&] { return c.ref->get_state(); })));
}

// Any command other than activate and deactivate means reset here, so runCommand must let only
// these three through.
void changeState(Naming& naming, const std::string& command, const std::string& name) {
  ComponentHandle c = findComponent(naming, name);
  remote(name, [&] {
    if (command == "activate") {
      c.ref->activate();
    } else if (command == "deactivate") {
      c.ref->deactivate();
    } else {
      c.ref->reset();
    }
  });
}

// Without a setting: one "NAME: VALUE" line per parameter, in binding order.
void configure(Naming& naming, const CommandLine& line) {
  ComponentHandle c = findComponent(naming, line.component);
  if (!line.setting) {
    RTCRemote::PropertyList_var config =
        remote(line.component, [&] { return c.ref->get_configuration(); });
    // Collected first and written in one go; a component without parameters prints nothing.
    std::string text;
    for (CORBA::ULong i = 0; i < config->length(); ++i)
      text += std::string(config[i].name.in()) + ": " + config[i].value.in() + "\n";
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    return;
  }
  const std::string& name = line.setting->first;
  const std::string& value = line.setting->second;
  remote(line.component, [&] {
    try {
      // Refused is caught inside the lambda, so the component's own reason becomes the message
      // before remote() has an exception to deal with.
      c.ref->set_configuration(name.c_str(), value.c_str());
    } catch (const RTCRemote::Refused& e) {
      throw Failure(e.reason.in());  // names the component, the parameter and the value
    }
  });
}

void createComponent(Naming& naming, const CommandLine& line) {
  // The kind "mgr" filters only a search by plain id. A naming path is resolved whatever its kind,
  // so it may lead to some other object; the narrow below then gives nil.
  NamedObject found = naming.find(line.manager, "mgr");
  RTCRemote::Manager_var manager =
      remote(line.manager, [&] { return RTCRemote::Manager::_narrow(found.object); });
  if (CORBA::is_nil(manager)) throw Failure(found.path + " is not a manager");
  RTCRemote::RTObject_var created =
      remote(line.manager, [&] { return manager->create_component(line.typeName.c_str()); });
  if (CORBA::is_nil(created)) throw Failure(line.manager + " created no remote component");
  CORBA::String_var instance = remote(line.manager, [&] { return created->instance_name(); });
  // The new component's name is asked back from it, since the command line gives only the type.
  printLine(instance.in());
}

// The component serves only to reach its manager; the shutdown call goes to the manager, not to
// the component alone. Its label says "manager of" so that an error does not seem to be about the
// component.
void exitManager(Naming& naming, const std::string& name) {
  ComponentHandle c = findComponent(naming, name);
  RTCRemote::Manager_var manager = remote(name, [&] { return c.ref->get_manager(); });
  if (CORBA::is_nil(manager)) throw Failure(name + " has no manager to shut down");
  remote("manager of " + name, [&] { manager->shutdown(); });
}

void connectPorts(Naming& naming, const CommandLine& line) {
  PortHandle out = findPort(naming, line.ports[0]);
  PortHandle in = findPort(naming, line.ports[1]);
  // The order of the operands is checked, not corrected: swapping them is refused with a hint
  // rather than silently connected the other way round.
  if (out.direction != RTCRemote::PORT_OUT) {
    throw Failure(out.name + " is an in-port; connect takes the out-port first");
  }
  if (in.direction != RTCRemote::PORT_IN)
    throw Failure(in.name + " is an out-port, not an in-port");
  RTCRemote::OutPort_var outPort =
      remote(out.name, [&] { return RTCRemote::OutPort::_narrow(out.ref); });
  RTCRemote::InPort_var inPort =
      remote(in.name, [&] { return RTCRemote::InPort::_narrow(in.ref); });
  // The direction alone does not prove the interface. A narrow to the wrong type gives nil, and
  // connect needs a real OutPort to call and a real InPort to pass.
  if (CORBA::is_nil(outPort) || CORBA::is_nil(inPort)) {
    throw Failure(out.name + " or " + in.name + " is not a data port");
  }
  RTCRemote::PropertyList properties;
  // The length must be set before the elements are assigned, as a CORBA sequence does not grow on
  // indexing.
  properties.length(static_cast<CORBA::ULong>(line.properties.size()));
  for (CORBA::ULong i = 0; i < properties.length(); ++i) {
    // Assigning a const char* copies the text, so the list does not depend on line afterwards.
    properties[i].name = line.properties[i].first.c_str();
    properties[i].value = line.properties[i].second.c_str();
  }
  CORBA::String_var id = remote(out.name, [&] { return outPort->connect(inPort, properties); });
  // The connection id is the command's only output; cat shows the same kind of id in its
  // connection lines.
  printLine(id.in());
}

// Takes the two ports in either order. The connection is looked up among those of the first port
// before anything is changed, so a pair that is not connected gives an error instead of a
// disconnect call.
void disconnectPorts(Naming& naming, const CommandLine& line) {
  PortHandle a = findPort(naming, line.ports[0]);
  PortHandle b = findPort(naming, line.ports[1]);
  const std::string aLabel = portLabel(a.ref, a.name);
  const std::string bLabel = portLabel(b.ref, b.name);
  RTCRemote::ConnectionList_var connections = remote(a.name, [&] { return a.ref->connections(); });
  bool connected = false;
  for (CORBA::ULong i = 0; i < connections->length(); ++i) {
    const std::string outEnd = connections[i].out_port.in();
    const std::string inEnd = connections[i].in_port.in();
    // With labels "A.out" and "B.in", a profile running A.out -> B.in matches whether the operator
    // typed A or B first.
    connected |= (outEnd == aLabel && inEnd == bLabel) || (outEnd == bLabel && inEnd == aLabel);
  }
  if (!connected) throw Failure("no connection between " + a.name + " and " + b.name);
  remote(a.name, [&] { a.ref->disconnect(b.ref); });
}

}  // namespace

// The process id keeps the names of two runs on one machine apart.
std::string localOwnerName() { return "rtctl" + std::to_string(::getpid()); }

void runCommand(const CommandLine& line, CORBA::ORB_ptr orb) {
  // These two create their own Naming, so they branch off before the one below connects to the
  // naming service.
  if (line.command == "inject") return injectSamples(line, orb);
  if (line.command == "print") return printSamples(line, orb);

  // Throws Failure when the naming service cannot be reached, before any handler has started.
  Naming naming(orb, line.nameserver);
  const std::string& cmd = line.command;
  if (cmd == "ls") {
    listObjects(naming);
  } else if (cmd == "cat") {
    catComponent(naming, line.component);
  } else if (cmd == "state") {
    printState(naming, line.component);
  } else if (cmd == "activate" || cmd == "deactivate" || cmd == "reset") {
    changeState(naming, cmd, line.component);
  } else if (cmd == "conf") {
    configure(naming, line);
  } else if (cmd == "create") {
    createComponent(naming, line);
  } else if (cmd == "exit") {
    exitManager(naming, line.component);
  } else if (cmd == "connect") {
    connectPorts(naming, line);
  } else if (cmd == "disconnect") {
    disconnectPorts(naming, line);
  } else {
    // Reached by a command that the parser accepts but this chain does not handle; a new command
    // needs an entry in both places.
    throw Failure("command " + cmd + " is not available");
  }
}

}  // namespace rtctl
