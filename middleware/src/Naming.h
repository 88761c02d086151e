// Registration of components in CORBA naming services.
#ifndef RTM_SRC_NAMING_H
#define RTM_SRC_NAMING_H

#include <coil/Properties.h>
#include <omniORB4/CORBA.h>

#include <mutex>
#include <omniORB4/Naming.hh>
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
  // Binds (or rebinds) object under name on every reachable server, making the contexts on the
  // way. An unreachable server is reported once; later attempts are silent.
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

  CORBA::ORB_var orb_;
  std::mutex mutex_;
  std::vector<Server> servers_;
};

}  // namespace RTC

#endif
