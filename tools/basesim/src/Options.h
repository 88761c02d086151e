// Command line of the simulated robot base.
#pragma once

#include <optional>
#include <string>

namespace basesim {

struct Options {
  std::string pathFile;               // where to write the device path; empty: stdout only
  std::string logFile;                // one line per command frame received; empty: no log
  unsigned char form = 0x99;          // second header byte of every packet, 0x99 or 0x66
  double rate = 50.0;                 // [packets/s]
  int garbage = 0;                    // [bytes] of garbage before every packet
  int startOffset = 0;                // [bytes] cut from the first packet a client sees
  std::optional<double> silentAfter;  // [s] after start: no more packets
  std::optional<double> hangupAfter;  // [s] after start: close the device and exit
};

extern const char USAGE[];
extern const char HELP[];  // USAGE and what each option does

// The options of argv, or nothing when they are malformed (the reason goes to `error`) or when
// help was asked for (`error` empty).
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);

}  // namespace basesim
