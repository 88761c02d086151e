// The rtctl command line, parsed into what each command needs. Pure; no I/O.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rtctl {

// "COMP:PORT": the component (instance name or naming path) and the port name.
struct PortRef {
  std::string component;
  std::string port;
  std::string text() const { return component + ":" + port; }
};

struct CommandLine {
  std::string nameserver;  // HOST:PORT
  std::string command;     // ls, cat, connect, ...
  std::string component;   // the COMP of single-component commands and conf
  std::string manager;     // create: MANAGER (instance name or naming path)
  std::string typeName;    // create: TYPE
  std::optional<std::pair<std::string, std::string>> setting;  // conf COMP set NAME VALUE
  std::vector<PortRef> ports;  // connect, disconnect: two; inject, print: one
  std::vector<std::pair<std::string, std::string>> properties;  // connect -p key=value
  std::vector<std::string> samples;                             // inject
  std::optional<long> count;                                    // print --count
  std::optional<double> timeoutSeconds;                         // print --timeout
  bool stamp = false;                                           // print --stamp
};

struct ParseResult {
  std::optional<CommandLine> line;  // empty on a bad command line
  bool help = false;                // -h / --help: print the usage, succeed
  std::string error;                // what is wrong, for the operator
  std::string usage;                // one line: the command's own usage, else the general one
};

constexpr const char* DEFAULT_NAMESERVER = "localhost:2809";

// args: argv without the program name. envNameserver: $RTCTL_NAMESERVER (may be null).
ParseResult parseCommandLine(const std::vector<std::string>& args, const char* envNameserver);

}  // namespace rtctl
