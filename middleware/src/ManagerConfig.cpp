/*
 * Turns the command line, configuration files and rate texts into settings for the manager. Files
 * are loaded before the -o overrides are set, so an override has the last word on its key.
 * Component files are merged from the general to the specific. Problems that still leave a usable
 * setting are reported and passed over; a rate that cannot work is returned as a failure for the
 * caller to handle.
 */
#include "ManagerConfig.h"

#include <coil/stringutil.h>
#include <unistd.h>

#include <cmath>
#include <vector>

#include "Report.h"

namespace RTC {
namespace {

constexpr double kDefaultRate = 1000.0;  // [Hz]
constexpr double kHighestRate = 1e6;     // [Hz]: a period of one microsecond

}  // namespace

coil::Properties loadManagerConfig(int argc, char** argv) {
  std::vector<std::string> files;
  std::vector<std::string> overrides;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::vector<std::string>* target = nullptr;
    if (arg.compare(0, 2, "-f") == 0) target = &files;
    if (arg.compare(0, 2, "-o") == 0) target = &overrides;
    if (target == nullptr) {
      report("ignoring command-line argument \"" + arg + "\"");
      continue;
    }
    // The value may be attached or separate: "-fa.conf" and "-f a.conf" both add a.conf. The
    // separate form takes the next argument whatever it looks like, so "-f -o" names a file "-o".
    if (arg.size() > 2) {
      target->push_back(arg.substr(2));
    } else if (i + 1 < argc) {
      target->push_back(argv[++i]);
    } else {
      report(arg + " needs a value");
    }
  }
  if (files.empty() && access("rtc.conf", R_OK) == 0) files.push_back("rtc.conf");

  coil::Properties config;
  for (const std::string& file : files) config.loadFile(file);
  for (const std::string& text : overrides) {
    std::string key, value;
    if (coil::Properties::parseLine(text, key, value))
      config.setProperty(key, value);
    else
      report("-o \"" + text + "\": malformed, expected \"key: value\"");
  }
  return config;
}

coil::Properties componentConfig(const coil::Properties& manager_config,
                                 const coil::Properties& profile, const std::string& instance) {
  coil::Properties merged;
  const std::string& category = profile.getProperty("category");
  // For category Manip, type Arm and instance Arm0 this reads Manip.Arm.config_file, then
  // Manip.Arm0.config_file, so the instance's keys replace the type's.
  for (const std::string& who : {profile.getProperty("type_name"), instance}) {
    const std::string& file = manager_config.getProperty(category + "." + who + ".config_file");
    if (file.empty()) continue;
    coil::Properties one;
    one.loadFile(file);
    for (const std::string& key : one.propertyNames())
      merged.setProperty(key, one.getProperty(key));
  }
  return merged;
}

bool contextRate(const std::string& text, const std::string& where, double& rate,
                 std::string& error) {
  rate = kDefaultRate;
  if (text.empty()) return true;
  double value = 0;
  const bool parsed = coil::stringTo(value, text.c_str());
  // Too fast is an error, not a fallback: "2000000" returns false, while "1000000" is just
  // accepted. "0", "-5" and "abc" go on to the report below and yield 1000.
  if (parsed && (!std::isfinite(value) || value > kHighestRate)) {
    error = where + ": exec_cxt.periodic.rate \"" + text +
            "\" cannot work (a finite rate in Hz, a period of 1 us or more)";
    return false;
  }
  if (!parsed || !(value > 0))
    report(where + ": exec_cxt.periodic.rate \"" + text + "\" refused, using 1000");
  else
    rate = value;
  return true;
}

}  // namespace RTC
