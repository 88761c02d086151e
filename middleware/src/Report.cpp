/*
 * Writes messages to standard error and puts the exception being handled into words. report is the
 * single way out, and fatal uses it before ending the process.
 */
#include "Report.h"

#include <cxxabi.h>
#include <omniORB4/CORBA.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <typeinfo>

namespace RTC {
namespace {

std::mutex& reportMutex() {
  // Created on first use, so report also works during the initialisation of other static objects.
  static std::mutex mutex;
  return mutex;
}

// Keeps a message on one line: trailing line ends go, inner ones become blanks.
std::string oneLine(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

std::string demangle(const char* name) {
  int status = 0;
  // The demangled text is allocated with malloc, hence std::free as the deleter. If demangling
  // fails, the raw name is returned.
  std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                               std::free);
  return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

}  // namespace

void report(const std::string& line) {
  std::lock_guard<std::mutex> lock(reportMutex());
  std::cerr << "rtm: " << line << std::endl;
}

void fatal(const std::string& line) {
  report(line);
  // _Exit may skip flushing the C streams, so pending output is written first.
  std::fflush(nullptr);
  std::_Exit(1);  // nothing has started that needs an orderly end
}

std::string describeCurrentException() {
  try {
    // Rethrows to recover the type, so this must be called inside a catch handler; with no current
    // exception, throw ends the program. The handlers run from specific to general because the
    // first match wins.
    throw;
  } catch (const CORBA::SystemException& e) {
    const char* minor = e.NP_minorString();
    std::string text = std::string("CORBA::") + e._name();
    if (minor != nullptr) return text + " (minor: " + minor + ")";
    return text + " (minor: " + std::to_string(e.minor()) + ")";
  } catch (const CORBA::Exception& e) {
    return std::string("CORBA exception ") + e._rep_id();
  } catch (const std::exception& e) {
    return demangle(typeid(e).name()) + ": " + oneLine(e.what());
  } catch (...) {
    // Reached by types outside both hierarchies: a thrown int gives "exception of type int".
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type != nullptr ? "exception of type " + demangle(type->name()) : "unknown exception";
  }
}

}  // namespace RTC
