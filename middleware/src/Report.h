// The middleware's own diagnostics: one line each, on standard error only.
#ifndef RTM_SRC_REPORT_H
#define RTM_SRC_REPORT_H

#include <exception>
#include <string>

namespace RTC {

// Writes "rtm: <line>" to standard error.
void report(const std::string& line);

// Reports a setting that cannot work and ends the program with status 1, before it runs.
[[noreturn]] void fatal(const std::string& line);

// One-line description of the exception being handled, e.g.
// "CORBA::BAD_PARAM (minor: BAD_PARAM_IndexOutOfRange)" or "std::runtime_error: text".
// Call only inside a catch block.
std::string describeCurrentException();

}  // namespace RTC

#endif
