// Registration of components in CORBA naming services.
#ifndef RTM_SRC_NAMING_H
#define RTM_SRC_NAMING_H

#include <coil/Properties.h>
#include <omniORB4/CORBA.h>

#include <mutex>
#include <omniORB4/Naming.hh>
#include <set>
#include <string>
#include <vector>

namespace RTC {

// Naming paths from naming.formats (comma-separated, e.g. "%h.host_cxt/%n.rtc"): each '/'-part is
// "id.kind" split at its last '.', before %h (host name), %n (instance), %t (type), %c (category)
// and %% are replaced, so dots in a host name stay in the id.
std::vector<CosNaming::Name> namingPaths(const std::string& formats,
                                         const coil::Properties& profile);
// "a.b/c.d" for messages.
std::string namingPathText(const CosNaming::Name& name);

class NamingClient {
 public:
  // servers: "host[:port]" entries separated by commas (default port 2809).
  NamingClient(CORBA::ORB_ptr orb, const std::string& servers);
  // Binds object under name on every reachable server where it is missing, making the contexts
  // on the way; a binding to an object that is gone is replaced. A binding to a live object of
  // another program stays, reported once. Problems with a server are reported once; later
  // attempts are silent. Called again, it restores what a restarted server lost.
  void bind(const CosNaming::Name& name, CORBA::Object_ptr object);
  // Removes the binding where it still leads to object: a newer registration of another process
  // under the same name stays.
  void unbind(const CosNaming::Name& name, CORBA::Object_ptr object);

 private:
  struct Server {
    std::string address;
    CosNaming::NamingContext_var root;
    bool reported = false;
  };
  bool reach(Server& server);
  // True when name on server needs binding: missing, or bound to an object that is gone.
  bool missing(Server& server, const CosNaming::Name& name, CORBA::Object_ptr object);

  CORBA::ORB_var orb_;
  std::mutex mutex_;
  std::vector<Server> servers_;
  std::set<std::string> conflicts_;  // "server name" already reported as taken
};

}  // namespace RTC

#endif
