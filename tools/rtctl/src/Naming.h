// Finding components (and managers) in the naming tree by instance name or by naming path.
#pragma once

#include <omniORB4/CORBA.h>

#include <omniORB4/Naming.hh>
#include <string>
#include <vector>

namespace rtctl {

// One object bound in the naming tree.
struct NamedObject {
  std::string path;  // e.g. "vm.host_cxt/Direction0.rtc"
  std::string id;    // last name component: "Direction0"
  std::string kind;  // "rtc"
  CORBA::Object_var object;
};

class Naming {
 public:
  // address: HOST:PORT of the naming service. Throws Failure when it cannot be reached.
  Naming(CORBA::ORB_ptr orb, const std::string& address);

  // Every object below the root, sorted by path.
  std::vector<NamedObject> list();
  // `name` is a naming path ("host.host_cxt/Direction0.rtc", anything with '/' or '.') or an id
  // searched for among the objects of the given kind. Throws Failure when it is not found or when
  // the id is bound more than once.
  NamedObject find(const std::string& name, const std::string& kind);

  const std::string& address() const { return address_; }

 private:
  void collect(CosNaming::NamingContext_ptr context, const std::string& prefix, int depth,
               std::vector<NamedObject>& out);

  std::string address_;
  CosNaming::NamingContextExt_var root_;
};

// "naming service at HOST:PORT: " prefix plus what a CORBA system exception means for the operator.
std::string describeCorbaError(const CORBA::SystemException& e);

}  // namespace rtctl
