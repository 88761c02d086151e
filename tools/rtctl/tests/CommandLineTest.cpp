/*
 * Checks parseCommandLine() without running any command. Accepted lines go through parsed(), which
 * reports a failed parse and hands back the CommandLine whose fields are compared. Rejected ones
 * form a table of arguments with the fragments that the error and the usage text must contain. The
 * environment value is passed in as an argument, so the tests do not depend on the variables of
 * the process running them.
 */
#include <gtest/gtest.h>

#include "CommandLine.h"

using namespace rtctl;

namespace {

CommandLine parsed(const std::vector<std::string>& args, const char* env = nullptr) {
  ParseResult r = parseCommandLine(args, env);
  // Not ASSERT_TRUE: that returns without a value, which a function returning CommandLine cannot
  // do. An empty CommandLine stands in on failure, so r.line is not dereferenced when unset.
  EXPECT_TRUE(r.line) << r.error;
  return r.line ? *r.line : CommandLine{};
}

}  // namespace

TEST(CommandLine, NamingServiceFromOptionEnvironmentOrDefault) {
  // The option wins over the environment, which wins over the default.
  EXPECT_EQ(parsed({"ls"}).nameserver, "localhost:2809");
  EXPECT_EQ(parsed({"ls"}, "h:1234").nameserver, "h:1234");
  EXPECT_EQ(parsed({"-n", "127.0.0.1:5000", "ls"}, "h:1234").nameserver, "127.0.0.1:5000");
}

TEST(CommandLine, ComponentsAndPorts) {
  CommandLine c = parsed({"state", "Direction0"});
  EXPECT_EQ(c.command, "state");
  EXPECT_EQ(c.component, "Direction0");

  // The component part may be a naming path with dots and slashes; -p may be repeated, and a
  // property splits at its first '=', so k=a=b gives k and a=b.
  c = parsed({"connect", "vm.host_cxt/A0.rtc:out", "B0:in", "-p", "timestamp_policy=on_write", "-p",
              "k=a=b"});
  ASSERT_EQ(c.ports.size(), 2u);
  EXPECT_EQ(c.ports[0].component, "vm.host_cxt/A0.rtc");
  EXPECT_EQ(c.ports[0].port, "out");
  EXPECT_EQ(c.ports[1].text(), "B0:in");
  ASSERT_EQ(c.properties.size(), 2u);
  EXPECT_EQ(c.properties[0],
            std::make_pair(std::string("timestamp_policy"), std::string("on_write")));
  EXPECT_EQ(c.properties[1], std::make_pair(std::string("k"), std::string("a=b")));

  c = parsed({"print", "A0:out", "--stamp", "--count", "3", "--timeout", "0.5"});
  EXPECT_TRUE(c.stamp);
  EXPECT_EQ(c.count, 3);
  EXPECT_EQ(c.timeoutSeconds, 0.5);
  c = parsed({"print", "A0:out"});
  // Absent options stay unset instead of becoming 0.
  EXPECT_FALSE(c.count);
  EXPECT_FALSE(c.timeoutSeconds);
}

TEST(CommandLine, ConfigurationAndCreation) {
  CommandLine c = parsed({"conf", "KestroRTC0"});
  EXPECT_EQ(c.component, "KestroRTC0");
  EXPECT_FALSE(c.setting);
  // A value beginning with a minus is not taken for an option, and an empty one is kept as a
  // value.
  c = parsed({"conf", "KestroRTC0", "set", "wheelRadius", "-0.5"});
  EXPECT_EQ(c.setting, std::make_pair(std::string("wheelRadius"), std::string("-0.5")));
  EXPECT_EQ(parsed({"conf", "A0", "set", "label", ""}).setting->second, "");

  c = parsed({"create", "vm.host_cxt/manager.mgr", "Trevolo"});
  EXPECT_EQ(c.manager, "vm.host_cxt/manager.mgr");
  EXPECT_EQ(c.typeName, "Trevolo");
}

// Once the port is read, each further argument is a sample, even "--count" and "". A "--" directly
// before or after the port is dropped and does not become a sample.
TEST(CommandLine, SamplesMayStartWithAMinus) {
  EXPECT_EQ(parsed({"inject", "A0:in", "-1", "--count", ""}).samples,
            (std::vector<std::string>{"-1", "--count", ""}));
  EXPECT_EQ(parsed({"inject", "A0:in", "--", "-1"}).samples, (std::vector<std::string>{"-1"}));
  EXPECT_EQ(parsed({"inject", "--", "A0:in", "-1"}).samples, (std::vector<std::string>{"-1"}));
}

TEST(CommandLine, BadCommandLinesSayWhatIsWrongWithTheCommandsUsage) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
    const char* usage;
  };
  // Errors found before a command is known carry the general usage; later ones carry that
  // command's own, where the ']' before the name closes the leading options.
  const Case cases[] = {
      {{}, "no command given", "ls|cat|"},
      {{"frob"}, "unknown command frob", "ls|cat|"},
      {{"-x", "ls"}, "unknown option -x", "ls|cat|"},
      {{"-n"}, "-n needs HOST:PORT", "ls|cat|"},
      {{"-n", "nohost", "ls"}, "nohost is not HOST:PORT", "ls|cat|"},
      {{"-n", "h:99999", "ls"}, "h:99999 is not HOST:PORT", "ls|cat|"},
      {{"ls", "extra"}, "ls takes 0 arguments, got 1", "] ls"},
      {{"cat"}, "cat takes 1 argument, got 0", "] cat COMP"},
      {{"connect", "A0:out"}, "connect takes 2 arguments, got 1", "] connect COMP:OUTPORT"},
      {{"connect", "A0:out", "B0:in", "-p", "novalue"}, "-p needs key=value", "] connect"},
      {{"disconnect", "A0", "B0:in"}, "A0 is not COMP:PORT", "] disconnect"},
      {{"print", "A0:out", "--count", "0"}, "--count needs a positive", "] print"},
      {{"print", "A0:out", "--timeout", "soon"}, "--timeout needs a number", "] print"},
      {{"print", "A0:out", "--bogus"}, "unknown option --bogus", "] print"},
      {{"inject", "A0:in"}, "inject needs a port and samples", "] inject"},
      {{"conf"}, "conf takes COMP, or COMP set NAME VALUE", "] conf COMP [set NAME VALUE]"},
      {{"conf", "A0", "set", "gain"}, "conf takes COMP, or COMP set", "] conf"},
      {{"conf", "A0", "get", "gain", "1"}, "conf takes COMP, or COMP set", "] conf"},
      {{"conf", "A0", "set", "", "1"}, "conf set needs a parameter name", "] conf"},
      {{"create", "manager"}, "create takes 2 arguments, got 1", "] create MANAGER TYPE"},
  };
  for (const auto& c : cases) {
    ParseResult r = parseCommandLine(c.args, nullptr);
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_FALSE(r.line) << joined;
    EXPECT_FALSE(r.help) << joined;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << joined << "-> " << r.error;
    EXPECT_NE(r.usage.find(c.usage), std::string::npos) << joined << "-> " << r.usage;
    // rfind at position 0 tests that the text begins with this prefix.
    EXPECT_EQ(r.usage.rfind("usage: rtctl ", 0), 0u) << r.usage;
  }
  EXPECT_TRUE(parseCommandLine({"--help"}, nullptr).help);
}
