#include "OrbOptions.h"

#include <coil/stringutil.h>

#include "Report.h"

namespace RTC {
namespace {

constexpr const char* kLoopbackEndpoint = "giop:tcp:127.0.0.1:";
constexpr const char* kConnectTimeoutMs = "2000";  // unreachable hosts must not hang calls
// The ORB's connection watcher re-scans every period for connections that a call in progress
// marked, in case a second call arrives on the same connection; at the default of 50 ms it wakes
// some 40 times a second in every program that receives samples. Our callers make one call per
// connection at a time, and new connections and shutdown wake the watcher at once.
constexpr const char* kConnectionWatchPeriodUs = "1000000";
// Long enough for a busy but healthy reader, short enough that a stopped one is found out soon and
// skipped until it answers again.
constexpr const char* kDefaultCallTimeout = "0.25";  // [s]
constexpr double kLongestCallTimeout = 3600;         // [s]

// A corba.endpoint value as an omniORB endpoint: "", "host", "host:port" or "giop:...".
std::string endpointUri(const std::string& endpoint) {
  if (endpoint.empty()) return kLoopbackEndpoint;
  if (endpoint.compare(0, 5, "giop:") == 0) return endpoint;
  if (endpoint.find(':') == std::string::npos) return "giop:tcp:" + endpoint + ":";
  return "giop:tcp:" + endpoint;
}

// dataport.call_timeout [s] as omniORB's milliseconds.
CORBA::ULong callTimeoutMs(const std::string& configured) {
  double seconds = 0;
  const std::string text = configured.empty() ? kDefaultCallTimeout : configured;
  if (!coil::stringTo(seconds, text.c_str()) || !(seconds >= 0.001) ||
      seconds > kLongestCallTimeout) {
    report("dataport.call_timeout \"" + text + "\" refused (seconds from 0.001 to 3600), using " +
           kDefaultCallTimeout);
    coil::stringTo(seconds, kDefaultCallTimeout);
  }
  return static_cast<CORBA::ULong>(seconds * 1000 + 0.5);
}

}  // namespace

std::vector<std::string> OrbOptions::arguments() const {
  return {"rtm",
          "-ORBendPoint",
          endpoint,
          "-ORBclientConnectTimeOutPeriod",
          kConnectTimeoutMs,
          "-ORBconnectionWatchPeriod",
          kConnectionWatchPeriodUs};
}

OrbOptions orbOptions(const coil::Properties& config) {
  return OrbOptions{endpointUri(config.getProperty("corba.endpoint")),
                    callTimeoutMs(config.getProperty("dataport.call_timeout"))};
}

}  // namespace RTC
