/*
 * Wraps a CORBA naming service: the constructor connects to its root context, list walks the tree
 * from there, and find returns one object by path or by id. A path is resolved directly, while an
 * id is searched for in a full listing, which costs remote calls for each binding. CORBA
 * exceptions caught on the way become Failure with a text for the operator.
 */
#include "Naming.h"

#include <algorithm>

#include "Failure.h"

namespace rtctl {
namespace {

// Deeper trees are not made by the middleware; the bound keeps a cyclic tree from looping.
constexpr int MAX_DEPTH = 16;
// Bindings asked for per call; longer contexts are fetched in several rounds.
constexpr CORBA::ULong LIST_CHUNK = 256;

bool isPath(const std::string& name) { return name.find_first_of("/.") != std::string::npos; }

}  // namespace

// Returns only the predicate; the caller puts the subject in front, as in "naming service at
// localhost:2809 does not answer (TRANSIENT)".
std::string describeCorbaError(const CORBA::SystemException& e) {
  const std::string name = e._name();
  if (name == "TRANSIENT" || name == "COMM_FAILURE" || name == "TIMEOUT") {
    return "does not answer (" + name + ")";
  }
  if (name == "OBJECT_NOT_EXIST") return "is gone (OBJECT_NOT_EXIST)";
  return "failed (" + name + ")";
}

Naming::Naming(CORBA::ORB_ptr orb, const std::string& address) : address_(address) {
  try {
    CORBA::Object_var object =
        orb->string_to_object(("corbaloc::" + address + "/NameService").c_str());
    // Narrowing may have to ask the server for the object's type, so an unreachable host can show
    // up here as a system exception. A nil result means that something answers, but is not a
    // naming context of this kind.
    root_ = CosNaming::NamingContextExt::_narrow(object);
  } catch (const CORBA::BAD_PARAM&) {
    throw Failure("bad naming service address " + address + " (expected HOST:PORT)");
  } catch (const CORBA::SystemException& e) {
    throw Failure("no naming service reachable at " + address + " (" + e._name() + ")");
  }
  if (CORBA::is_nil(root_)) throw Failure("no naming service at " + address);
}

void Naming::collect(CosNaming::NamingContext_ptr context, const std::string& prefix, int depth,
                     std::vector<NamedObject>& out) {
  // The root has depth 0, so contexts down to depth 16 are listed and deeper ones are left out
  // without an error.
  if (depth > MAX_DEPTH) return;
  CosNaming::BindingList_var bindings;
  CosNaming::BindingIterator_var rest;
  context->list(LIST_CHUNK, bindings.out(), rest.out());
  for (;;) {
    for (CORBA::ULong i = 0; i < bindings->length(); ++i) {
      const CosNaming::Binding& b = bindings[i];
      CosNaming::Name name;
      name.length(1);
      // One component is enough, since the name is resolved relative to context, not to the root.
      name[0] = b.binding_name[b.binding_name.length() - 1];
      // to_string belongs to the extended context interface, which only root_ has here; it works
      // on the name alone, so the current context does not matter. Prefix "vm.host_cxt" and text
      // "Direction0.rtc" give "vm.host_cxt/Direction0.rtc".
      CORBA::String_var text = root_->to_string(name);
      const std::string path = prefix.empty() ? std::string(text) : prefix + "/" + text.in();
      CORBA::Object_var object = context->resolve(name);
      if (b.binding_type == CosNaming::ncontext) {
        CosNaming::NamingContext_var child = CosNaming::NamingContext::_narrow(object);
        if (!CORBA::is_nil(child)) collect(child, path, depth + 1, out);
      } else {
        out.push_back(NamedObject{path, name[0].id.in(), name[0].kind.in(), object});
      }
    }
    // A nil iterator means the first chunk held everything. Otherwise next_n replaces the chunk,
    // and out() frees the old one first.
    if (CORBA::is_nil(rest) || !rest->next_n(LIST_CHUNK, bindings.out())) break;
  }
  // Releasing the reference would not be enough: the iterator lives in the server until it is
  // destroyed.
  if (!CORBA::is_nil(rest)) rest->destroy();
}

std::vector<NamedObject> Naming::list() {
  std::vector<NamedObject> objects;
  try {
    collect(root_, "", 0, objects);
  } catch (const CORBA::SystemException& e) {
    throw Failure("naming service at " + address_ + " " + describeCorbaError(e));
  } catch (const CORBA::UserException& e) {
    throw Failure("naming service at " + address_ + " refused a listing (" + e._name() + ")");
  }
  std::sort(objects.begin(), objects.end(),
            [](const NamedObject& a, const NamedObject& b) { return a.path < b.path; });
  return objects;
}

NamedObject Naming::find(const std::string& name, const std::string& kind) {
  if (isPath(name)) {
    try {
      CosNaming::Name_var parsed = root_->to_name(name.c_str());
      const CosNaming::NameComponent& last = parsed[parsed->length() - 1];
      // The kind argument plays no part for a path; callers must check the type of what they get.
      return NamedObject{name, last.id.in(), last.kind.in(), root_->resolve(parsed)};
    } catch (const CosNaming::NamingContext::InvalidName&) {
      // InvalidName and NotFound are user exceptions too, so their handlers must stand before the
      // general one.
      throw Failure("bad naming path " + name);
    } catch (const CosNaming::NamingContext::NotFound&) {
      throw Failure(name + " not found in the naming service at " + address_);
    } catch (const CORBA::SystemException& e) {
      throw Failure("naming service at " + address_ + " " + describeCorbaError(e));
    } catch (const CORBA::UserException& e) {
      throw Failure(name + " cannot be resolved (" + e._name() + ")");
    }
  }
  std::vector<NamedObject> matches;
  for (auto& object : list()) {
    // The kind must match as well, so a manager and a component may share an id.
    if (object.id == name && object.kind == kind) matches.push_back(object);
  }
  if (matches.empty()) throw Failure(name + " not found in the naming service at " + address_);
  if (matches.size() > 1) {
    std::string paths;
    for (const auto& m : matches) paths += " " + m.path;
    // Each path was added with a space in front; substr(1) drops the first one.
    throw Failure(name + " is registered more than once (" + paths.substr(1) +
                  "); give its naming path");
  }
  return matches.front();
}

}  // namespace rtctl
