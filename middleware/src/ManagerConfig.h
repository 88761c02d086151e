// The manager's configuration: from the command line and files, and what it says per component.
#ifndef RTM_SRC_MANAGERCONFIG_H
#define RTM_SRC_MANAGERCONFIG_H

#include <coil/Properties.h>

#include <string>

namespace RTC {

// The manager's configuration from the command line: ./rtc.conf when present unless -f FILE is
// given (repeatable), then the -o "key: value" overrides in order. Problems are reported.
coil::Properties loadManagerConfig(int argc, char** argv);

// The keys of the component configuration files named by <category>.<type_name>.config_file and
// then <category>.<instance>.config_file; the later file wins.
coil::Properties componentConfig(const coil::Properties& manager_config,
                                 const coil::Properties& profile, const std::string& instance);

// An execution-context rate [Hz] from its exec_cxt.periodic.rate text (empty: the default);
// where names the setting's owner. A text that is no positive number is reported and the default
// used; false (error says why) for a rate that cannot work.
bool contextRate(const std::string& text, const std::string& where, double& rate,
                 std::string& error);

}  // namespace RTC

#endif
