// The ORB's options from the manager's configuration (corba.endpoint, dataport.call_timeout).
#ifndef RTM_SRC_ORBOPTIONS_H
#define RTM_SRC_ORBOPTIONS_H

#include <coil/Properties.h>
#include <omniORB4/CORBA.h>

#include <string>
#include <vector>

namespace RTC {

struct OrbOptions {
  std::string endpoint;        // as omniORB takes it, e.g. "giop:tcp:127.0.0.1:"
  CORBA::ULong callTimeoutMs;  // of an out-port's calls to its in-ports
  // ORB_init's arguments, the program name first.
  std::vector<std::string> arguments() const;
};

// Refused settings are reported and their defaults used.
OrbOptions orbOptions(const coil::Properties& config);

}  // namespace RTC

#endif
