/*
 * Turns the argument list into a CommandLine, or into an error paired with the usage line that
 * fits it. Global options come first, then the command name, which must be a key of COMMAND_USAGE,
 * then the command's own arguments. conf is finished on a path of its own, while the other
 * commands collect operands that a shared tail counts and hands out as names or ports. A result
 * without a line carries either the help flag or an error text.
 */
#include "CommandLine.h"

#include <map>

#include "SampleText.h"

namespace rtctl {
namespace {

const char* const GENERAL_USAGE =
    "usage: rtctl [-n HOST:PORT] ls|cat|connect|disconnect|activate|deactivate|reset|state|"
    "conf|create|inject|print|exit ...";

// What follows the command name, per command.
const std::map<std::string, std::string> COMMAND_USAGE = {
    {"ls", "ls"},
    {"cat", "cat COMP"},
    {"connect", "connect COMP:OUTPORT COMP:INPORT [-p key=value]..."},
    {"disconnect", "disconnect COMP:PORT COMP:PORT"},
    {"activate", "activate COMP"},
    {"deactivate", "deactivate COMP"},
    {"reset", "reset COMP"},
    {"state", "state COMP"},
    {"conf", "conf COMP [set NAME VALUE]"},
    {"create", "create MANAGER TYPE"},
    {"inject", "inject COMP:INPORT SAMPLE..."},
    {"print", "print COMP:OUTPORT [--count N] [--timeout SECONDS] [--stamp]"},
    {"exit", "exit COMP"},
};

// Leaves line empty, which marks the command line as bad. The general usage is the default for
// errors found before the command is known; later ones pass the command's own.
ParseResult failure(std::string error, std::string usage = GENERAL_USAGE) {
  ParseResult r;
  r.error = std::move(error);
  r.usage = std::move(usage);
  return r;
}

// Splits at the last colon, so the component part may contain colons itself: "a:b:out" gives
// component "a:b" and port "out". Both parts must be non-empty, and ref is written only on
// success.
bool parsePortRef(const std::string& text, PortRef& ref) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  ref.component = text.substr(0, colon);
  ref.port = text.substr(colon + 1);
  return true;
}

// HOST:PORT with a port number in range.
bool isNameserverAddress(const std::string& text) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  const std::string port = text.substr(colon + 1);
  // Five digits at most keep stol from overflowing, and the digit check keeps it from throwing;
  // 99999 passes here and fails the range test below.
  if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
  const long number = std::stol(port);
  return number > 0 && number < 65536;
}

// The whole text must be consumed, so "5x" is refused, as are 0 and negative numbers. Text without
// a number, or one too large for long, makes stol throw and ends in false too. count may already
// be overwritten when the result is false.
bool parseCount(const std::string& text, long& count) {
  size_t used = 0;
  try {
    count = std::stol(text, &used);
  } catch (const std::exception&) {
    return false;
  }
  return used == text.size() && count > 0;
}

// NaN fails the first comparison. The upper bound matters to print, which adds the value to a
// clock reading: 1e9 seconds are 1e18 nanoseconds, which still fit a signed 64-bit count.
bool parseSeconds(const std::string& text, double& seconds) {
  std::string ignored;
  return parseDouble(text, seconds, ignored) && seconds >= 0 && seconds < 1e9;
}

}  // namespace

ParseResult parseCommandLine(const std::vector<std::string>& args, const char* envNameserver) {
  CommandLine line;
  // An empty environment value counts as unset.
  line.nameserver = envNameserver && *envNameserver ? envNameserver : DEFAULT_NAMESERVER;

  size_t i = 0;
  for (; i < args.size() && !args[i].empty() && args[i][0] == '-'; ++i) {
    if (args[i] == "-h" || args[i] == "--help") {
      ParseResult r;
      r.help = true;
      r.usage = GENERAL_USAGE;
      return r;
    }
    if (args[i] != "-n") return failure("unknown option " + args[i]);
    if (++i == args.size() || args[i].empty()) return failure("-n needs HOST:PORT");
    line.nameserver = args[i];
  }
  // Checked only after the options, so that -n can replace a malformed environment value and
  // --help works in spite of one.
  if (!isNameserverAddress(line.nameserver)) {
    return failure("naming service address " + line.nameserver + " is not HOST:PORT");
  }
  if (i == args.size()) return failure("no command given");
  line.command = args[i++];
  const auto usage = COMMAND_USAGE.find(line.command);
  if (usage == COMMAND_USAGE.end()) return failure("unknown command " + line.command);
  const std::string commandUsage = "usage: rtctl [-n HOST:PORT] " + usage->second;
  auto bad = [&](const std::string& error) { return failure(error, commandUsage); };

  const std::string& cmd = line.command;
  std::vector<std::string> operands;
  if (cmd == "conf") {
    // The value is taken as it stands, even when it starts with '-'.
    const std::vector<std::string> rest(args.begin() + static_cast<long>(i), args.end());
    const bool show = rest.size() == 1;
    // "conf C set gain -1" leaves four elements here and becomes the pair (gain, -1). VALUE may be
    // empty, NAME may not.
    const bool set = rest.size() == 4 && rest[1] == "set";
    if ((!show && !set) || rest[0].empty() || (rest[0][0] == '-'))
      return bad("conf takes COMP, or COMP set NAME VALUE");
    line.component = rest[0];
    if (set) {
      if (rest[2].empty()) return bad("conf set needs a parameter name");
      line.setting = std::make_pair(rest[2], rest[3]);
    }
    ParseResult r;
    r.line = std::move(line);
    return r;
  }
  if (cmd == "inject") {
    // Every argument after the port is a sample, even one that starts with '-'.
    if (i < args.size() && args[i] == "--") ++i;
    if (i < args.size()) operands.push_back(args[i++]);
    // One "--" is dropped after the port, so "inject C:in -- -5" has the single sample "-5". A
    // first sample that is itself "--" must be given twice.
    if (i < args.size() && args[i] == "--") ++i;
    line.samples.assign(args.begin() + static_cast<long>(i), args.end());
    if (operands.empty() || line.samples.empty()) return bad("inject needs a port and samples");
  } else {
    for (; i < args.size(); ++i) {
      const std::string& a = args[i];
      if (cmd == "connect" && a == "-p") {
        if (++i == args.size()) return bad("-p needs key=value");
        const size_t eq = args[i].find('=');
        if (eq == std::string::npos || eq == 0) return bad("-p needs key=value, not " + args[i]);
        // The first '=' divides, so "a=b=c" gives key "a" and value "b=c", and "a=" gives an empty
        // value. Repeated keys are all kept in order.
        line.properties.emplace_back(args[i].substr(0, eq), args[i].substr(eq + 1));
      } else if (cmd == "print" && a == "--count") {
        long count = 0;
        if (++i == args.size() || !parseCount(args[i], count)) {
          return bad("--count needs a positive whole number");
        }
        line.count = count;
      } else if (cmd == "print" && a == "--timeout") {
        double seconds = 0;
        if (++i == args.size() || !parseSeconds(args[i], seconds)) {
          return bad("--timeout needs a number of seconds");
        }
        line.timeoutSeconds = seconds;
      } else if (cmd == "print" && a == "--stamp") {
        line.stamp = true;
      } else if (a.size() > 1 && a[0] == '-') {
        return bad("unknown option " + a);
      } else {
        // A lone "-" and an empty argument also end up here, as operands.
        operands.push_back(a);
      }
    }
  }

  size_t portCount = 0;
  size_t nameCount = 0;
  if (cmd == "ls") {
  } else if (cmd == "connect" || cmd == "disconnect") {
    portCount = 2;
  } else if (cmd == "create") {
    nameCount = 2;
  } else if (cmd == "inject" || cmd == "print") {
    portCount = 1;
  } else {
    // A command added to COMMAND_USAGE without a branch of its own lands here and takes one COMP.
    nameCount = 1;
  }
  // The indexing of operands below relies on this count.
  if (operands.size() != portCount + nameCount) {
    return bad(cmd + " takes " + std::to_string(portCount + nameCount) + " argument" +
               (portCount + nameCount == 1 ? "" : "s") + ", got " +
               std::to_string(operands.size()));
  }
  if (cmd == "create") {
    line.manager = operands[0];
    line.typeName = operands[1];
  } else if (nameCount) {
    line.component = operands[0];
  }
  for (size_t p = 0; p < portCount; ++p) {
    PortRef ref;
    if (!parsePortRef(operands[p], ref)) return bad(operands[p] + " is not COMP:PORT");
    line.ports.push_back(ref);
  }

  ParseResult r;
  r.line = std::move(line);
  return r;
}

}  // namespace rtctl
