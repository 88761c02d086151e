/*
 * Builds naming paths from configured formats and keeps objects bound under them in a list of
 * naming services. The constructor just parses addresses; a server is first contacted when bind
 * calls reach, which keeps the root context it gets. bind then asks missing whether the name needs
 * writing, creates the contexts above it and binds the object. unbind uses the roots obtained so
 * far. Both hold one mutex through their remote calls, so a slow server delays other callers too.
 */
#include "Naming.h"

#include <omniORB4/omniORB.h>
#include <unistd.h>

#include <climits>

#include "Report.h"

namespace RTC {
namespace {

constexpr CORBA::ULong kNamingCallTimeoutMs = 3000;  // an unreachable host must not hang start-up
constexpr const char* kDefaultNamingPort = "2809";

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    const auto end = text.find(separator, start);
    // When no separator is left, end is npos and substr clamps the huge count to the rest of the
    // text. Empty parts are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty
    // part, so callers skip blanks themselves.
    parts.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::string hostName() {
  char name[HOST_NAME_MAX + 1] = {};
  // The zeroed buffer is offered one byte short, so the name ends in a null even if gethostname
  // cuts it off.
  if (gethostname(name, sizeof name - 1) != 0) return "localhost";
  return name;
}

std::string substitute(const std::string& pattern, const coil::Properties& profile) {
  std::string out;
  for (std::string::size_type i = 0; i < pattern.size(); ++i) {
    // A '%' at the very end has no letter to select a value and is copied as it is.
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out += pattern[i];
      continue;
    }
    switch (pattern[++i]) {
      case 'h':
        out += hostName();
        break;
      case 'n':
        out += profile.getProperty("instance_name");
        break;
      case 't':
        out += profile.getProperty("type_name");
        break;
      case 'c':
        out += profile.getProperty("category");
        break;
      case '%':
        out += '%';
        break;
      default:
        // An unknown letter keeps its percent sign: "%x" stays "%x".
        out += '%';
        out += pattern[i];
        break;
    }
  }
  return out;
}

bool isUnreachable(const CORBA::SystemException& e) {
  return CORBA::TRANSIENT::_downcast(&e) != nullptr ||
         CORBA::COMM_FAILURE::_downcast(&e) != nullptr ||
         CORBA::OBJECT_NOT_EXIST::_downcast(&e) != nullptr ||
         CORBA::TIMEOUT::_downcast(&e) != nullptr;
}

}  // namespace

std::vector<CosNaming::Name> namingPaths(const std::string& formats,
                                         const coil::Properties& profile) {
  std::vector<CosNaming::Name> names;
  for (const std::string& raw : split(formats, ',')) {
    const std::string format = trim(raw);
    if (format.empty()) continue;
    const std::vector<std::string> parts = split(format, '/');
    CosNaming::Name name;
    name.length(static_cast<CORBA::ULong>(parts.size()));
    for (CORBA::ULong i = 0; i < name.length(); ++i) {
      // With host "pc.lab" and instance "Arm0", "%h.host_cxt/%n.rtc" gives id "pc.lab", kind
      // "host_cxt", then id "Arm0", kind "rtc". Replacing after both splits also keeps a '/' in an
      // instance name from adding a level.
      const auto dot = parts[i].rfind('.');
      const std::string id = dot == std::string::npos ? parts[i] : parts[i].substr(0, dot);
      const std::string kind = dot == std::string::npos ? std::string() : parts[i].substr(dot + 1);
      name[i].id = substitute(id, profile).c_str();
      name[i].kind = substitute(kind, profile).c_str();
    }
    names.push_back(name);
  }
  return names;
}

std::string namingPathText(const CosNaming::Name& name) {
  std::string text;
  for (CORBA::ULong i = 0; i < name.length(); ++i) {
    if (i > 0) text += '/';
    text += name[i].id.in();
    // An empty kind gets no dot, so a part with just an id prints as "a", not "a.".
    if (name[i].kind.in()[0] != '\0') text += std::string(".") + name[i].kind.in();
  }
  return text;
}

// Takes its own reference to the ORB, because orb_ releases one when the client is destroyed. No
// server is contacted here.
NamingClient::NamingClient(CORBA::ORB_ptr orb, const std::string& servers)
    : orb_(CORBA::ORB::_duplicate(orb)) {
  for (const std::string& raw : split(servers, ',')) {
    std::string address = trim(raw);
    if (address.empty()) continue;
    // "host" becomes "host:2809"; an entry with a colon is taken as complete.
    if (address.find(':') == std::string::npos) address += std::string(":") + kDefaultNamingPort;
    Server server;
    server.address = address;
    servers_.push_back(server);
  }
}

// Returns true with server.root set, or false after at most one report. A root once obtained is
// kept, so a server that fails later shows up as an exception from the calls made through it. The
// reported flag is shared with bind: whichever fails first uses up the server's one message.
bool NamingClient::reach(Server& server) {
  if (!CORBA::is_nil(server.root)) return true;
  try {
    CORBA::Object_var object =
        orb_->string_to_object(("corbaloc:iiop:" + server.address + "/NameService").c_str());
    // Set before _narrow, which may itself have to call the server.
    omniORB::setClientCallTimeout(object, kNamingCallTimeoutMs);
    server.root = CosNaming::NamingContext::_narrow(object);
    if (!CORBA::is_nil(server.root)) return true;
    if (!server.reported)
      report("naming service at " + server.address + " is not a naming context");
  } catch (...) {
    if (!server.reported)
      report("naming service at " + server.address + " not reachable (" +
             describeCurrentException() + "); components are registered there once it answers");
  }
  server.reported = true;
  return false;
}

// Needs a root from reach. Only NotFound from resolve means missing; its other exceptions pass to
// the handler in bind, which reports them for this server.
bool NamingClient::missing(Server& server, const CosNaming::Name& name, CORBA::Object_ptr object) {
  CORBA::Object_var bound;
  try {
    bound = server.root->resolve(name);
  } catch (const CosNaming::NamingContext::NotFound&) {
    return true;
  }
  // Our own object is bound already, so a repeated bind ends here without writing.
  if (bound->_is_equivalent(object)) return false;
  omniORB::setClientCallTimeout(bound, kNamingCallTimeoutMs);
  try {
    // Asks the program that owns the bound object, hence the time-out just set. An answer of
    // false, a time-out or an error outside isUnreachable all count as alive and lead to the
    // conflict message.
    if (bound->_non_existent()) return true;
  } catch (const CORBA::TIMEOUT&) {
    // a program that does not answer is not gone
  } catch (const CORBA::SystemException& e) {
    if (isUnreachable(e)) return true;
  }
  // insert tells whether the entry is new, so each pair of server and name is reported once.
  if (conflicts_.insert(server.address + " " + namingPathText(name)).second)
    report(namingPathText(name) + " at " + server.address +
           " is bound to a live object of another program; left to it, this one is not "
           "registered under that name");
  return false;
}

void NamingClient::bind(const CosNaming::Name& name, CORBA::Object_ptr object) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (Server& server : servers_) {
    if (!reach(server)) continue;
    try {
      if (!missing(server, name, object)) continue;
      CosNaming::Name path;
      // Creates the parents from the top down, as each context must exist before the next is made
      // in it. For "a.b/c.d/e.f" the loop makes "a.b", then "a.b/c.d"; the last part is left to
      // rebind. A name of one part skips the loop.
      for (CORBA::ULong depth = 1; depth < name.length(); ++depth) {
        path.length(depth);
        path[depth - 1] = name[depth - 1];
        try {
          CosNaming::NamingContext_var created = server.root->bind_new_context(path);
        } catch (const CosNaming::NamingContext::AlreadyBound&) {
          // the context is there already
        }
      }
      // A plain bind would fail with AlreadyBound on the stale binding that missing has just
      // approved for replacement.
      server.root->rebind(name, object);
    } catch (...) {
      if (!server.reported)
        report("cannot register " + namingPathText(name) + " at " + server.address + " (" +
               describeCurrentException() + ")");
      server.reported = true;
    }
  }
}

void NamingClient::unbind(const CosNaming::Name& name, CORBA::Object_ptr object) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (Server& server : servers_) {
    // No root means that bind never got through to this server, so there is nothing of ours to
    // remove.
    if (CORBA::is_nil(server.root)) continue;
    try {
      CORBA::Object_var bound = server.root->resolve(name);
      if (!bound->_is_equivalent(object)) continue;
      server.root->unbind(name);
    } catch (...) {
      // gone already or the service went away: nothing left to remove
    }
  }
}

}  // namespace RTC
