/*
 * Parses the command line into an Options value, going through name and value pairs from left to
 * right and stopping at the first problem. Numbers must fill their whole argument and lie within
 * fixed bounds, so the simulator can use them unchecked. The caller tells a help request from a
 * mistake by whether the error text is empty.
 */
#include "Options.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace basesim {

const char USAGE[] =
    "usage: basesim [--path-file FILE] [--log FILE] [--form 99|66] [--rate PACKETS_PER_S] "
    "[--garbage BYTES] [--start-offset 0-144] [--silent-after S] [--hangup-after S]";

const char HELP[] =
    "Simulated robot base on a pseudo-terminal. Prints the device path on standard output, then\n"
    "streams 145-byte sensor packets back to back while a client holds the device open and logs\n"
    "every 8-byte command frame it receives. Ends on SIGINT or SIGTERM.\n"
    "  --path-file FILE     also write the device path (one line) to FILE\n"
    "  --log FILE           one line per frame: t=MONOTONIC_S seq=N left=L right=R bytes=HEX\n"
    "  --form 99|66         packet header 02 99 91 (default) or 02 66 91\n"
    "  --rate N             packets per second, 1 to 1000 (default 50)\n"
    "  --garbage N          N garbage bytes (no 0x02 among them) before every packet\n"
    "  --start-offset N     a client's stream starts N bytes into its first packet\n"
    "  --silent-after S     send no packets from S seconds after start on\n"
    "  --hangup-after S     close the device S seconds after start and exit\n";

namespace {

const double MAX_RATE = 1000.0;    // [packets/s]
const int MAX_GARBAGE = 100000;    // [bytes]
// The largest offset still leaves one byte of the first packet to send.
const int MAX_START_OFFSET = 144;  // [bytes], one less than a packet

// Accepts only text that is a number from start to end: "12x" stops short of the end, and an empty
// text is a conversion error. On a range failure value has already been overwritten, so callers
// must discard it.
bool toInt(const std::string& text, int lo, int hi, int& value) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && p == end && value >= lo && value <= hi;
}

bool toDouble(const std::string& text, double lo, double hi, double& value) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  // from_chars also reads "inf" and "nan", which are no usable rates or times.
  return ec == std::errc() && p == end && std::isfinite(value) && value >= lo && value <= hi;
}

}  // namespace

// When an option is repeated, the last value stands. On failure the partly filled options are
// dropped, so a rejected value never reaches the caller.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    // Help takes no value, so it is tested before the check for a missing one. An earlier mistake
    // still wins, and directly after an option such as --log the word is taken as that option's
    // value.
    if (name == "--help" || name == "-h") {
      error.clear();
      return std::nullopt;
    }
    if (i + 1 >= argc) {
      // A last argument without a value is worded by its form: "--rate" gives "missing value for
      // --rate", "foo" gives "unknown argument foo".
      error = name.rfind("--", 0) == 0 ? "missing value for " + name : "unknown argument " + name;
      return std::nullopt;
    }
    // Advancing the index here consumes the value, so the loop continues at the next option name.
    const std::string value = argv[++i];
    bool ok = true;
    double seconds = 0;
    if (name == "--path-file") {
      o.pathFile = value;
    } else if (name == "--log") {
      o.logFile = value;
    } else if (name == "--form") {
      ok = value == "99" || value == "66";
      o.form = value == "66" ? 0x66 : 0x99;
    } else if (name == "--rate") {
      ok = toDouble(value, 1.0, MAX_RATE, o.rate);
    } else if (name == "--garbage") {
      ok = toInt(value, 0, MAX_GARBAGE, o.garbage);
    } else if (name == "--start-offset") {
      ok = toInt(value, 0, MAX_START_OFFSET, o.startOffset);
    } else if (name == "--silent-after") {
      // The optional is set even for a bad value, but the check after the chain then returns
      // without the options.
      ok = toDouble(value, 0.0, 1e9, seconds);
      o.silentAfter = seconds;
    } else if (name == "--hangup-after") {
      ok = toDouble(value, 0.0, 1e9, seconds);
      o.hangupAfter = seconds;
    } else {
      error = "unknown option " + name;
      return std::nullopt;
    }
    if (!ok) {
      error = "bad value for " + name + ": " + value;
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace basesim
