/*
 * Builds the "IDL:...:1.0" repository id of a C++ type from its demangled name, or from the raw
 * type name when demangling fails.
 */
#include <cxxabi.h>
#include <rtm/CdrCodec.h>

#include <cstdlib>
#include <memory>

namespace RTC {
namespace cdr {

std::string repositoryId(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> plain(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string scoped = status == 0 && plain ? plain.get() : type.name();
  std::string id = "IDL:";
  // Each "::" becomes "/", so RTC::TimedLong gives IDL:RTC/TimedLong:1.0.
  for (std::string::size_type at = scoped.find("::"); at != std::string::npos;
       at = scoped.find("::")) {
    id += scoped.substr(0, at) + "/";
    scoped.erase(0, at + 2);
  }
  return id + scoped + ":1.0";
}

}  // namespace cdr
}  // namespace RTC
