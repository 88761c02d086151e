// Two hosts on one machine: network namespaces A and B joined by a veth pair (10.77.0.1 in A,
// 10.77.0.2 in B). The naming service and a writing component run in A, a reading component in
// B; each program listens on its own namespace's address (corba.endpoint). Needs root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <proc_testing/ProcTesting.h>
#include <sched.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using proc_testing::Process;
using proc_testing::RunResult;

constexpr const char* kAddressA = "10.77.0.1";
constexpr const char* kAddressB = "10.77.0.2";

// The two namespaces and their link, removed again on destruction. ready() false (with why())
// where they cannot be made.
class NamespacePair {
 public:
  // The process id in the names keeps runs that overlap from using each other's namespaces.
  NamespacePair() : a_("rtmA" + std::to_string(getpid())), b_("rtmB" + std::to_string(getpid())) {
    if (geteuid() != 0) {
      why_ = "not running as root";
      return;
    }
    if (std::string(IP_PROGRAM).empty()) {
      why_ = "iproute2's ip is not installed";
      return;
    }
    // The order matters: the namespaces must exist before the link that joins them, and the link
    // before its addresses. Both addresses lie in one /24, so no route has to be added. A new
    // namespace starts with lo down, and traffic to the namespace's own address needs it.
    const std::vector<std::vector<std::string>> setup = {
        {"netns", "add", a_},
        {"netns", "add", b_},
        {"link", "add", "vA", "netns", a_, "type", "veth", "peer", "name", "vB", "netns", b_},
        {"-n", a_, "addr", "add", std::string(kAddressA) + "/24", "dev", "vA"},
        {"-n", b_, "addr", "add", std::string(kAddressB) + "/24", "dev", "vB"},
        {"-n", a_, "link", "set", "vA", "up"},
        {"-n", b_, "link", "set", "vB", "up"},
        {"-n", a_, "link", "set", "lo", "up"},
        {"-n", b_, "link", "set", "lo", "up"},
    };
    // Stops at the first command that fails and keeps its error text for why(). What was made up
    // to then is left to the destructor.
    for (const auto& args : setup) {
      const RunResult r = ip(args);
      if (!r.status.success()) {
        why_ = "ip " + args[0] + " " + args[1] + " " + args[2] + ": " + r.err;
        return;
      }
    }
    ready_ = true;
  }
  ~NamespacePair() {
    if (std::string(IP_PROGRAM).empty()) return;
    // Runs after a partial setup as well, when one or both names may not exist, so the results are
    // not examined. Deleting a namespace removes its end of the veth pair, and the other end goes
    // with it.
    for (const std::string& name : {a_, b_}) ip({"netns", "delete", name});
  }

  bool ready() const { return ready_; }
  const std::string& why() const { return why_; }
  const std::string& a() const { return a_; }
  const std::string& b() const { return b_; }
  // The command line that runs argv in namespace B.
  std::vector<std::string> inB(std::vector<std::string> argv) const {
    // "ip netns exec" enters the namespace and then replaces itself with the program, so signals
    // sent to the started process reach the program itself.
    argv.insert(argv.begin(), {IP_PROGRAM, "netns", "exec", b_});
    return argv;
  }

 private:
  static RunResult ip(std::vector<std::string> args) {
    args.insert(args.begin(), IP_PROGRAM);
    return proc_testing::run(args);
  }

  std::string a_, b_;
  bool ready_ = false;
  std::string why_;
};

// Moves the calling thread (and the programs it starts from then on) into a namespace, and back.
class InNamespace {
 public:
  // The descriptor of the current namespace is opened before the switch, because it is what the
  // destructor uses to return. O_CLOEXEC keeps it out of the programs started meanwhile.
  explicit InNamespace(const std::string& name)
      : home_(open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC)) {
    const int target = open(("/var/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    // setns is reached only if both descriptors are open: a thread that could not find its way
    // back is never moved.
    entered_ = home_ >= 0 && target >= 0 && setns(target, CLONE_NEWNET) == 0;
    // The thread stays in the namespace without this descriptor.
    if (target >= 0) close(target);
  }
  // Switches back only if the constructor switched, and reports a failure, since later tests on
  // this thread would otherwise run in the wrong network.
  ~InNamespace() {
    if (entered_) {
      EXPECT_EQ(setns(home_, CLONE_NEWNET), 0);
    }
    if (home_ >= 0) close(home_);
  }
  bool entered() const { return entered_; }

 private:
  int home_;
  bool entered_ = false;
};

TEST(SeveralHosts, SamplesCrossFromOneNetworkNamespaceToAnother) {
  NamespacePair hosts;
  if (!hosts.ready()) GTEST_SKIP() << "network namespaces cannot be made here: " << hosts.why();
  // Declared after hosts and so destroyed first: the thread is back in its own namespace before
  // the two are deleted.
  InNamespace inA(hosts.a());
  ASSERT_TRUE(inA.entered());
  {
    // The inner block ends the programs and the naming service while the thread is still in
    // namespace A and both namespaces exist.
    proc_testing::NamingService ns(kAddressA);
    proc_testing::TempDir cwd;
    const std::vector<std::string> common{"-o", ns.managerOption(), "-o",
                                          "exec_cxt.periodic.rate: 100"};
    std::vector<std::string> writerArgv{COUNTER_PROGRAM,
                                        "-o",
                                        "naming.formats: a.host_cxt/%n.rtc",
                                        "-o",
                                        std::string("corba.endpoint: ") + kAddressA,
                                        "-o",
                                        "manager.instance_name: writer"};
    std::vector<std::string> readerArgv{COUNTER_PROGRAM,
                                        "-o",
                                        "naming.formats: b.host_cxt/%n.rtc",
                                        "-o",
                                        std::string("corba.endpoint: ") + kAddressB,
                                        "-o",
                                        "manager.instance_name: reader"};
    writerArgv.insert(writerArgv.end(), common.begin(), common.end());
    readerArgv.insert(readerArgv.end(), common.begin(), common.end());
    // The writer needs no prefix, because it inherits namespace A from this thread; the reader is
    // sent to B through inB().
    Process writer(writerArgv, {{}, cwd.path()});
    Process reader(hosts.inB(readerArgv), {{}, cwd.path()});

    proc_testing::Rtctl rtctl(RTCTL_PATH, ns);
    ASSERT_TRUE(rtctl.waitForState("a.host_cxt/Counter0.rtc", "Inactive")) << writer.describe();
    ASSERT_TRUE(rtctl.waitForState("b.host_cxt/Counter0.rtc", "Inactive")) << reader.describe();
    // The reader is activated before the writer, so it is ready when the first samples arrive.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"connect", "a.host_cxt/Counter0.rtc:out", "b.host_cxt/Counter0.rtc:in"},
             {"activate", "b.host_cxt/Counter0.rtc"},
             {"activate", "a.host_cxt/Counter0.rtc"}}) {
      const RunResult r = rtctl(args);
      ASSERT_TRUE(r.status.success()) << r.describe();
    }
    // The writer's output is shown as well, since a missing sample may have its cause on either
    // side.
    EXPECT_TRUE(reader.waitForOutput("got 10\n")) << reader.describe() << writer.describe();
    EXPECT_EQ(writer.err(), "");
  }
}

}  // namespace
