// rtctl against a private naming service and the Echo test program (instances Echo0 and Echo1).
#include <rtm/idl/RTCRemoteSkel.h>

#include <gtest/gtest.h>
#include <proc_testing/ProcTesting.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#include <omniORB4/Naming.hh>
#include <sstream>

using namespace proc_testing;

namespace {

std::string hostName() {
  char name[HOST_NAME_MAX + 1] = {};
  // The buffer is zeroed and its last byte withheld, so name stays terminated even when
  // gethostname cuts it short.
  gethostname(name, sizeof name - 1);
  return name;
}

// On a host called vm, pathOf("Echo0") is vm.host_cxt/Echo0.rtc, where Echo registers when no
// naming.formats option is given.
std::string pathOf(const std::string& instance) {
  return hostName() + ".host_cxt/" + instance + ".rtc";
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Each test gets its own naming service and one Echo process, with both instances Inactive when
// the test body begins. Commands run as separate rtctl processes, so the tests judge exit status,
// standard output and standard error. Members are destroyed in reverse order, so echo goes while
// its naming service and directory still exist.
class RtctlProcess : public ::testing::Test {
 protected:
  // Also called from within a test, after the Echo process has ended: the assignment then replaces
  // the old Process with a new one.
  void SetUp() override {
    echo = std::make_unique<Process>(std::vector<std::string>{ECHO_PATH, "-o", ns.managerOption(),
                                                              "-o", "exec_cxt.periodic.rate: 200"},
                                     Process::Options{{}, cwd.path()});
    // A process that has just started is not yet registered, so wait until both names resolve and
    // answer.
    ASSERT_TRUE(rtctl.waitForState("Echo0", "Inactive")) << echo->describe();
    ASSERT_TRUE(rtctl.waitForState("Echo1", "Inactive")) << echo->describe();
  }

  // Runs rtctl and expects it to succeed.
  std::string ok(const std::vector<std::string>& args) {
    const RunResult r = rtctl(args);
    // EXPECT rather than ASSERT, since ASSERT cannot return from a function with a result. The
    // output is returned either way.
    EXPECT_TRUE(r.status.success()) << args[0] << ": " << r.describe();
    return r.out;
  }

  NamingService ns;
  TempDir cwd;  // no rtc.conf here
  Rtctl rtctl{RTCTL_PATH, ns};
  std::unique_ptr<Process> echo;
};

TEST_F(RtctlProcess, ListsInspectsAndReportsState) {
  const std::string listing = ok({"ls"});
  EXPECT_TRUE(contains(listing, pathOf("Echo0") + "\n")) << listing;
  EXPECT_TRUE(contains(listing, pathOf("Echo1") + "\n")) << listing;

  // The short instance name and the full naming path lead to a component alike.
  EXPECT_EQ(ok({"state", "Echo0"}), "Inactive\n");
  EXPECT_EQ(ok({"state", pathOf("Echo1")}), "Inactive\n");

  const std::string cat = ok({"cat", "Echo0"});
  for (const std::string& line :
       {"Echo0 (" + pathOf("Echo0") + ")\n", std::string("State: Inactive\n"),
        std::string("  type_name: Echo\n"), std::string("  in InDouble IDL:RTC/TimedDouble:1.0\n"),
        std::string("  out OutDoubleSeq IDL:RTC/TimedDoubleSeq:1.0\n"),
        std::string("  out OutPose IDL:RTC/TimedPose2D:1.0\n"),
        std::string("  in Fail IDL:RTC/TimedDouble:1.0\n")}) {
    EXPECT_TRUE(contains(cat, line)) << line << "not in\n" << cat;
  }
}

TEST_F(RtctlProcess, AnInstanceNameRegisteredTwiceNeedsItsPath) {
  // A second Echo process with the same instance names; %n stands for the instance name, so its
  // first becomes other.host_cxt/Echo0.rtc.
  Process other(
      {ECHO_PATH, "-o", ns.managerOption(), "-o", "naming.formats: other.host_cxt/%n.rtc"},
      {{}, cwd.path()});
  ASSERT_TRUE(rtctl.waitForState("other.host_cxt/Echo0.rtc", "Inactive")) << other.describe();
  // The short name now matches two entries. rtctl has to list both paths and not choose one.
  const RunResult r = rtctl({"state", "Echo0"});
  EXPECT_EQ(r.status.code, 1) << r.describe();
  EXPECT_TRUE(contains(r.err, "Echo0 is registered more than once")) << r.err;
  EXPECT_TRUE(contains(r.err, pathOf("Echo0"))) << r.err;
  EXPECT_TRUE(contains(r.err, "other.host_cxt/Echo0.rtc")) << r.err;
  EXPECT_EQ(ok({"state", pathOf("Echo0")}), "Inactive\n");
}

TEST_F(RtctlProcess, ErrorsNameWhatWasNotFoundOrRefused) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> said;
  };
  // Each case pairs a command with fragments its error must contain. In the case with two velocity
  // samples the first is valid, yet nothing may be written, so all samples have to be checked
  // before the first is sent. The last case is a refusal by the component itself, which is not
  // active.
  const Case cases[] = {
      {{"state", "Nope0"}, {"Nope0 not found"}},
      {{"cat", pathOf("Nope0")}, {pathOf("Nope0") + " not found"}},
      {{"inject", "Echo0:Nope", "1"}, {"no port Nope on Echo0", "InDouble"}},
      {{"connect", "Echo0:OutDouble", "Echo1:InDoubleSeq"},
       {"IDL:RTC/TimedDouble:1.0", "IDL:RTC/TimedDoubleSeq:1.0"}},
      {{"connect", "Echo0:InDouble", "Echo1:InDouble"}, {"Echo0:InDouble is an in-port"}},
      {{"inject", "Echo0:OutDouble", "1"}, {"Echo0:OutDouble is not an in-port"}},
      {{"print", "Echo0:InDouble", "--count", "1"}, {"Echo0:InDouble is not an out-port"}},
      {{"inject", "Echo0:InVelocity", "1 2 3", "1 2"},
       {"sample 2", "expected 3", "nothing was written"}},
      {{"disconnect", "Echo0:OutDouble", "Echo1:InDouble"}, {"no connection between"}},
      {{"deactivate", "Echo0"}, {"Echo0 refused", "Inactive"}},
  };
  for (const auto& c : cases) {
    const RunResult r = rtctl(c.args);
    // main() returns 1 for a Failure; exited rules out death by a signal.
    EXPECT_TRUE(r.status.exited && r.status.code == 1) << c.args[0] << ": " << r.describe();
    EXPECT_EQ(r.out, "") << c.args[0];
    for (const auto& part : c.said) {
      EXPECT_TRUE(contains(r.err, part)) << part << " not in: " << r.err;
    }
  }
  // A command line that does not parse gives 2 instead, together with the usage.
  const RunResult usage = rtctl({"frob"});
  EXPECT_EQ(usage.status.code, 2) << usage.describe();
  EXPECT_TRUE(contains(usage.err, "usage: rtctl")) << usage.err;

  EXPECT_EQ(ok({"state", "Echo0"}), "Inactive\n");
  EXPECT_TRUE(echo->running());
}

TEST_F(RtctlProcess, UnreachableNamingServiceIsSaid) {
  const std::string address = ns.address();
  ns.stop();
  for (const char* command : {"ls", "state"}) {
    std::vector<std::string> args{command};
    // state needs a component argument, or it would end with status 2 before contacting the
    // service.
    if (args[0] == "state") args.push_back("Echo0");
    const RunResult r = rtctl(args);
    EXPECT_EQ(r.status.code, 1) << r.describe();
    EXPECT_TRUE(contains(r.err, "no naming service reachable at " + address)) << r.err;
  }
  EXPECT_TRUE(echo->running()) << echo->describe();
}

// Round trip: inject writes to an in-port, Echo passes the value to the matching out-port and
// print shows it.
TEST_F(RtctlProcess, InjectedSamplesComeBackPrintedForEveryDataType) {
  ok({"activate", "Echo0"});
  ASSERT_TRUE(rtctl.waitForState("Echo0", "Active"));
  struct Case {
    std::string in;
    std::string out;
    std::vector<std::string> samples;
    std::string printed;
    std::vector<std::string> printOptions;
  };
  // printed is print's whole output, so it fixes the text form as well: "-0,nan, 1e22" comes back
  // as "-0 nan 1e+22", and an empty sequence as a blank line. With --stamp the time is
  // 0.000000000, because encoding from text leaves tm at zero.
  const Case cases[] = {
      {"InDouble",
       "OutDouble",
       {"-1", "0.5", "nan", "-0.0", "inf", "-inf", "1e-300"},
       "-1\n0.5\nnan\n-0\ninf\n-inf\n1e-300\n",
       {}},
      {"InDouble", "OutDouble", {"2"}, "0.000000000 2\n", {"--stamp"}},
      {"InDoubleSeq", "OutDoubleSeq", {"", "1 2 3", "-0,nan, 1e22"}, "\n1 2 3\n-0 nan 1e+22\n", {}},
      {"InBooleanSeq", "OutBooleanSeq", {"1 0 1", "true false", ""}, "1 0 1\n1 0\n\n", {}},
      {"InVelocity", "OutVelocity", {"0.08 0 -0.5", "-0 nan 1"}, "0.08 0 -0.5\n-0 nan 1\n", {}},
      {"InPose", "OutPose", {"1, -2, 3.5"}, "1 -2 3.5\n", {}},
  };
  for (const auto& c : cases) {
    // With the count equal to the number of samples, print ends by itself after the last line.
    std::vector<std::string> options{"--count", std::to_string(c.samples.size())};
    options.insert(options.end(), c.printOptions.begin(), c.printOptions.end());
    auto print = rtctl.startPrint("Echo0:" + c.out, options);
    std::vector<std::string> inject{"inject", "Echo0:" + c.in};
    inject.insert(inject.end(), c.samples.begin(), c.samples.end());
    EXPECT_EQ(ok(inject), "");
    const auto status = print->wait();
    ASSERT_TRUE(status) << print->describe();
    EXPECT_TRUE(status->success()) << print->describe();
    EXPECT_EQ(print->out(), c.printed) << c.in;
  }
  EXPECT_FALSE(contains(ok({"cat", "Echo0"}), "rtctl")) << "print and inject disconnect";
}

TEST_F(RtctlProcess, PrintEndsOnTimeOutOrSignalAndDisconnects) {
  const RunResult quiet = rtctl({"print", "Echo0:OutDouble", "--timeout", "0.2"});
  EXPECT_TRUE(quiet.status.success()) << quiet.describe();
  EXPECT_EQ(quiet.out, "");

  auto print = rtctl.startPrint("Echo0:OutDouble");
  // SIGTERM has to end print in an orderly way, with status 0 and its connection removed.
  const ExitStatus stopped = print->stop(SIGTERM);
  EXPECT_TRUE(stopped.success()) << print->describe();
  EXPECT_FALSE(contains(ok({"cat", "Echo0"}), "rtctl"));
}

TEST_F(RtctlProcess, PrintEndsWithAnErrorWhenItsWriterIsGone) {
  for (int sig : {SIGTERM, SIGKILL}) {  // an orderly end, then a sudden one
    SCOPED_TRACE(sig);
    auto print = rtctl.startPrint("Echo0:OutDouble");
    echo->stop(sig);
    // A killed writer cannot call detach(), so print has to notice the loss by other means; the
    // limit is generous for that.
    const auto status = print->wait(std::chrono::seconds(30));
    ASSERT_TRUE(status) << print->describe();
    EXPECT_TRUE(status->exited && status->code == 1) << print->describe();
    EXPECT_TRUE(contains(print->err(), "Echo0:OutDouble")) << print->describe();
    // The Echo process is gone, so start another for the next signal.
    SetUp();
  }
}

TEST_F(RtctlProcess, ConnectsAndDisconnectsComponents) {
  ok({"activate", "Echo0"});
  ok({"activate", "Echo1"});
  const std::string id = ok({"connect", "Echo0:OutDouble", "Echo1:InDouble"});
  ASSERT_FALSE(id.empty());
  // connect prints the new connection's id and a line break; the substr drops that last character.
  const std::string connection =
      "connection " + id.substr(0, id.size() - 1) + ": Echo0.OutDouble -> Echo1.InDouble";
  EXPECT_TRUE(contains(ok({"cat", "Echo0"}), connection)) << connection;
  EXPECT_TRUE(contains(ok({"cat", "Echo1"}), connection)) << connection;

  ASSERT_TRUE(rtctl.waitForState("Echo1", "Active"));
  // The samples take the whole chain: Echo0.InDouble, Echo0.OutDouble, the connection,
  // Echo1.InDouble, Echo1.OutDouble, print.
  auto print = rtctl.startPrint("Echo1:OutDouble", {"--count", "2"});
  ok({"inject", "Echo0:InDouble", "1", "-2"});
  ASSERT_TRUE(print->wait()) << print->describe();
  EXPECT_EQ(print->out(), "1\n-2\n");

  const RunResult again = rtctl({"connect", "Echo0:OutDouble", "Echo1:InDouble"});
  EXPECT_FALSE(again.status.success()) << again.describe();
  EXPECT_TRUE(contains(again.err, "Echo0.OutDouble is connected to Echo1.InDouble already"))
      << again.err;
  const std::string cat = ok({"cat", "Echo0"});
  // First and last match at the same position mean that the refused connect added no second
  // connection.
  EXPECT_EQ(cat.find("-> Echo1.InDouble"), cat.rfind("-> Echo1.InDouble")) << cat;

  // The ports are given in the opposite order to connect; disconnect has to accept either.
  ok({"disconnect", "Echo1:InDouble", "Echo0:OutDouble"});
  EXPECT_FALSE(contains(ok({"cat", "Echo0"}), "Echo1.InDouble"));
  EXPECT_FALSE(contains(ok({"cat", "Echo1"}), "Echo0.OutDouble"));
}

TEST_F(RtctlProcess, ActivatesDeactivatesAndResetsFromError) {
  ok({"activate", "Echo0"});
  ASSERT_TRUE(rtctl.waitForState("Echo0", "Active"));
  ok({"inject", "Echo0:Fail", "1"});
  ASSERT_TRUE(rtctl.waitForState("Echo0", "Error")) << echo->describe();
  ok({"reset", "Echo0"});
  ASSERT_TRUE(rtctl.waitForState("Echo0", "Inactive"));
  ok({"activate", "Echo0"});
  ASSERT_TRUE(rtctl.waitForState("Echo0", "Active"));
  ok({"deactivate", "Echo0"});
  ASSERT_TRUE(rtctl.waitForState("Echo0", "Inactive"));
  // The state can change before the printed line reaches the test, so wait for it before comparing
  // the entire output.
  EXPECT_TRUE(echo->waitForOutput("Echo0 deactivated\n")) << echo->describe();
  // Comparing the whole output also shows that entering Error printed nothing and that
  // "deactivated" came just once.
  EXPECT_EQ(echo->out(), "Echo0 activated\nEcho0 reset\nEcho0 activated\nEcho0 deactivated\n");
  EXPECT_EQ(ok({"state", "Echo1"}), "Inactive\n");
}

TEST_F(RtctlProcess, ExitShutsTheManagerDownInOrder) {
  ok({"activate", "Echo1"});
  ASSERT_TRUE(rtctl.waitForState("Echo1", "Active"));
  // exit is given Echo0, but ends the process that holds both instances.
  EXPECT_EQ(ok({"exit", "Echo0"}), "");
  const auto status = echo->wait();
  ASSERT_TRUE(status) << echo->describe();
  EXPECT_TRUE(status->success()) << echo->describe();
  // Only Echo1 was active, so only it is deactivated on the way out.
  EXPECT_EQ(echo->out(), "Echo1 activated\nEcho1 deactivated\n");
  EXPECT_FALSE(contains(ok({"ls"}), "Echo")) << "names are removed at exit";
}

TEST_F(RtctlProcess, ConfShowsAndSetsParametersAndRefusesWhatDoesNotConvert) {
  ok({"activate", "Echo0"});
  EXPECT_EQ(ok({"conf", "Echo0"}), "gain: 1\nlabel: none\n");
  struct Case {
    std::string name;
    std::string value;
    std::string shown;  // conf afterwards
    std::string error;  // empty: accepted
  };
  // The cases build on one another: shown is the state after all changes so far, so gain stays at
  // -2.5 through the refused values. "1.5x" shows that a number with trailing characters is
  // refused as a whole.
  const Case cases[] = {
      {"gain", "-2.5", "gain: -2.5\nlabel: none\n", ""},
      {"label", "two words", "gain: -2.5\nlabel: two words\n", ""},
      {"gain", "abc", "gain: -2.5\nlabel: two words\n",
       "rtctl: Echo0: parameter \"gain\": value \"abc\" refused\n"},
      {"gain", "1.5x", "gain: -2.5\nlabel: two words\n",
       "rtctl: Echo0: parameter \"gain\": value \"1.5x\" refused\n"},
      {"nope", "1", "gain: -2.5\nlabel: two words\n", "rtctl: Echo0: no parameter \"nope\"\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = rtctl({"conf", pathOf("Echo0"), "set", c.name, c.value});
    EXPECT_EQ(r.status.code, c.error.empty() ? 0 : 1) << r.describe();
    EXPECT_EQ(r.out, "");
    // An accepted change prints nothing at all; a refused one prints exactly one line.
    EXPECT_EQ(r.err, c.error);
    EXPECT_EQ(ok({"conf", "Echo0"}), c.shown) << c.name << " " << c.value;
  }
  EXPECT_TRUE(contains(ok({"cat", "Echo0"}), "Configuration:\n  gain: -2.5\n  label: two words\n"));
  EXPECT_EQ(ok({"state", "Echo0"}), "Active\n");
  EXPECT_EQ(ok({"conf", "Echo1"}), "gain: 1\nlabel: none\n");
}

TEST_F(RtctlProcess, TimestampPoliciesStampTmAtTheirSideAndCatShowsThem) {
  ok({"activate", "Echo0"});
  ok({"activate", "Echo1"});
  ASSERT_TRUE(rtctl.waitForState("Echo1", "Active"));
  for (const std::string policy : {"", "on_write", "on_send", "on_received", "on_read"}) {
    SCOPED_TRACE(policy);
    std::vector<std::string> connect{"connect", "Echo0:OutDouble", "Echo1:InDouble"};
    if (!policy.empty()) connect.insert(connect.end(), {"-p", "timestamp_policy=" + policy});
    ok(connect);
    // The line break right after the connection shows that cat adds no property when none was set.
    EXPECT_TRUE(contains(ok({"cat", "Echo1"}),
                         "Echo0.OutDouble -> Echo1.InDouble" +
                             (policy.empty() ? "\n" : " timestamp_policy=" + policy + "\n")));
    auto print = rtctl.startPrint("Echo1:OutDouble", {"--count", "1", "--stamp"});
    // Whole seconds taken on both sides of the inject bracket the stamp, whichever stage of the
    // transfer sets it.
    const long before = static_cast<long>(time(nullptr));
    ok({"inject", "Echo0:InDouble", "2"});
    ASSERT_TRUE(print->wait()) << print->describe();
    const long after = static_cast<long>(time(nullptr));
    const std::string out = print->out();  // "SEC.NSEC 2"
    if (policy.empty()) {
      // Without a policy no port sets tm, so the zero stamp from inject arrives unchanged.
      EXPECT_EQ(out, "0.000000000 2\n");
    } else {
      const long sec = std::stol(out);
      EXPECT_GE(sec, before) << out;
      EXPECT_LE(sec, after) << out;
      // The seventh character after the point begins the last three of nine digits: in
      // "12.345678000 2" that leaves "000 2".
      EXPECT_EQ(out.substr(out.find('.') + 7), "000 2\n") << "microseconds, as setTimestamp";
    }
    // The next round connects the same pair, which is refused while a connection exists.
    ok({"disconnect", "Echo0:OutDouble", "Echo1:InDouble"});
  }
  const RunResult bad =
      rtctl({"connect", "Echo0:OutDouble", "Echo1:InDouble", "-p", "timestamp_policy=later"});
  EXPECT_EQ(bad.status.code, 1) << bad.describe();
  EXPECT_TRUE(contains(bad.err, "timestamp_policy \"later\" is none of")) << bad.err;
  EXPECT_FALSE(contains(ok({"cat", "Echo1"}), "connection")) << "nothing was connected";
}

TEST_F(RtctlProcess, AnOutPortFeedsSeveralInPortsAndAnInPortTakesFromSeveral) {
  Process other(
      {ECHO_PATH, "-o", ns.managerOption(), "-o", "naming.formats: other.host_cxt/%n.rtc"},
      {{}, cwd.path()});
  // With two Echo0 registered, the short name would be refused, so this test uses paths
  // throughout.
  const std::string other0 = "other.host_cxt/Echo0.rtc";
  ASSERT_TRUE(rtctl.waitForState(other0, "Inactive")) << other.describe();
  for (const std::string& c : {pathOf("Echo0"), pathOf("Echo1"), other0}) ok({"activate", c});
  ok({"connect", pathOf("Echo0") + ":OutDouble", pathOf("Echo1") + ":InDouble"});
  ok({"connect", other0 + ":OutDouble", pathOf("Echo1") + ":InDouble"});
  ASSERT_TRUE(rtctl.waitForState(other0, "Active"));
  // The first Echo0 feeds both this print and Echo1. Echo1 receives three samples from each
  // writer, hence the count of 6 below.
  auto fanOut = rtctl.startPrint(pathOf("Echo0") + ":OutDouble", {"--count", "3"});
  auto fanIn = rtctl.startPrint(pathOf("Echo1") + ":OutDouble", {"--count", "6"});
  ok({"inject", pathOf("Echo0") + ":InDouble", "1", "2", "3"});
  ok({"inject", other0 + ":InDouble", "10", "20", "30"});
  ASSERT_TRUE(fanOut->wait()) << fanOut->describe();
  ASSERT_TRUE(fanIn->wait()) << fanIn->describe();
  EXPECT_EQ(fanOut->out(), "1\n2\n3\n");
  std::string fromEcho0, fromOther;  // each writer's samples in order, however they interleave
  std::istringstream lines(fanIn->out());
  // Line length tells the writers apart: one-character lines come from the first Echo0,
  // two-character lines from the other.
  for (std::string line; std::getline(lines, line);)
    (line.size() == 1 ? fromEcho0 : fromOther) += line + " ";
  EXPECT_EQ(fromEcho0, "1 2 3 ") << fanIn->out();
  EXPECT_EQ(fromOther, "10 20 30 ") << fanIn->out();
}

// Bytes that are no sample of the port's type, sent the way a faulty writer would.
TEST_F(RtctlProcess, ASampleThatDoesNotDecodeIsRefusedAndTheComponentKeepsRunning) {
  ok({"activate", "Echo0"});
  // This test speaks CORBA directly, because encoding from text yields only well-formed samples.
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  CORBA::ORB_var orb = CORBA::ORB_init(argc, argv);
  {
    // The enclosing block releases the object references before the ORB is destroyed.
    CORBA::Object_var root =
        orb->string_to_object(("corbaloc::" + ns.address() + "/NameService").c_str());
    CosNaming::NamingContextExt_var naming = CosNaming::NamingContextExt::_narrow(root);
    CORBA::Object_var object = naming->resolve_str(pathOf("Echo0").c_str());
    RTCRemote::RTObject_var component = RTCRemote::RTObject::_narrow(object);
    RTCRemote::Port_var port = component->get_port("InDoubleSeq");
    RTCRemote::InPort_var in = RTCRemote::InPort::_narrow(port);
    // Byte order, tm, then a sequence length far beyond the bytes that follow.
    CORBA::Octet garbage[] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0x0f};
    // false leaves garbage, a local array, in the test's ownership; the sequence must not free it.
    RTCRemote::Bytes bytes(sizeof garbage, sizeof garbage, garbage, false);
    EXPECT_THROW(in->put(bytes), RTCRemote::Refused);
    RTCRemote::Bytes empty;
    EXPECT_THROW(in->put(empty), RTCRemote::Refused);
  }
  orb->destroy();

  EXPECT_EQ(ok({"state", "Echo0"}), "Active\n");
  // The same port must still take a valid sample afterwards.
  auto print = rtctl.startPrint("Echo0:OutDoubleSeq", {"--count", "1"});
  ok({"inject", "Echo0:InDoubleSeq", "4 5"});
  ASSERT_TRUE(print->wait()) << print->describe();
  EXPECT_EQ(print->out(), "4 5\n");
}

}  // namespace
