// rtcd loading the test module ProbeModule.so, against a private naming service, driven by rtctl.
#include <gtest/gtest.h>
#include <proc_testing/ProcTesting.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using proc_testing::Process;
using proc_testing::RunResult;

// The buffer is zeroed and gethostname gets one byte less than its size, so the last byte stays 0
// and the name is terminated even if it was cut short.
std::string hostName() {
  char name[HOST_NAME_MAX + 1] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Gives each test its own naming service, working directory and rtctl. ns_ is declared before
// rtctl_ because rtctl_ is constructed from it.
class Rtcd : public testing::Test {
 protected:
  // The shared options come first and the test's own are appended. The load path begins with a
  // directory that does not exist, so a module is found only if the search goes on to
  // PROBE_MODULE_DIR.
  std::unique_ptr<Process> start(const std::vector<std::string>& options) {
    std::vector<std::string> argv{
        RTCD_PATH,
        "-o",
        ns_.managerOption(),
        "-o",
        "manager.instance_name: rtcd",
        "-o",
        std::string("manager.modules.load_path: /nonexistent, ") + PROBE_MODULE_DIR};
    argv.insert(argv.end(), options.begin(), options.end());
    return std::unique_ptr<Process>(new Process(argv, {{}, cwd_.path()}));
  }

  const std::string managerPath_ = hostName() + ".host_cxt/rtcd.mgr";
  proc_testing::NamingService ns_;
  proc_testing::TempDir cwd_;
  proc_testing::Rtctl rtctl_{RTCTL_PATH, ns_};
};

TEST_F(Rtcd, LoadingRegistersTheFactoryOnlyAndComponentsComeOnRequest) {
  auto rtcd = start({"-o", "manager.modules.preload: ProbeModule.so"});
  ASSERT_TRUE(rtctl_.waitForListing(managerPath_)) << rtcd->describe();
  // The listing holds the manager alone, which shows that preloading ran the init function but
  // created no component.
  EXPECT_EQ(rtctl_({"ls"}).out, managerPath_ + "\n");
  EXPECT_EQ(rtcd->out(), "ProbeModuleInit\n");

  RunResult r = rtctl_({"create", "rtcd", "Probe"});
  EXPECT_TRUE(r.status.success()) << r.describe();
  EXPECT_EQ(r.out, "Probe0\n");
  // The manager can be addressed by its full path as well as by name. Both requests reach the same
  // one, so the numbering goes on from Probe0 to Probe1.
  r = rtctl_({"create", managerPath_, "Probe"});
  EXPECT_EQ(r.out, "Probe1\n") << r.describe();
  EXPECT_TRUE(rtctl_.waitForState("Probe1", "Inactive"));

  r = rtctl_({"create", "rtcd", "Nobody"});
  EXPECT_EQ(r.status.code, 1) << r.describe();
  EXPECT_EQ(r.err, "rtctl: rtcd refused: no factory for type \"Nobody\"\n");
  // This request fails in rtctl without reaching rtcd, which is why rtcd's error output below
  // holds only the line about Nobody.
  r = rtctl_({"create", "nomanager", "Probe"});
  EXPECT_EQ(r.status.code, 1) << r.describe();
  EXPECT_NE(r.err.find("nomanager not found"), std::string::npos) << r.err;
  EXPECT_EQ(rtctl_({"state", "Probe0"}).out, "Inactive\n");

  EXPECT_TRUE(rtcd->stop(SIGTERM).success()) << rtcd->describe();
  // The whole output is compared, so the order counts: both components are deleted, in order of
  // creation, before the module holding their code is unloaded.
  EXPECT_EQ(rtcd->out(),
            "ProbeModuleInit\nProbe0 initialized\nProbe1 initialized\n"
            "delete function: Probe0\ndelete function: Probe1\nmodule unloaded\n");
  EXPECT_EQ(rtcd->err(), "rtm: create_component: no factory for type \"Nobody\"\n");
  EXPECT_EQ(rtctl_({"ls"}).out, "") << "the manager's name goes at exit";
}

TEST_F(Rtcd, EachBadModuleOrTypeIsOneErrorAndTheManagerRunsOn) {
  proc_testing::writeFile(cwd_.file("broken.so"), "not a shared library\n");
  auto rtcd = start({"-o",
                     "manager.modules.preload: missing.so, " + cwd_.file("broken.so") +
                         ", ProbeModule.so(NoSuchInit), ProbeModule.so:ProbeAltInit, " +
                         PROBE_MODULE_DIR + "/ProbeModule.so(ProbeAltInit)",
                     "-o", "manager.components.precreate: Nobody, Probe, Probe"});
  // Probe1 comes from the last precreate entry, so once it is Inactive the entries before it have
  // been dealt with and the output can be compared.
  ASSERT_TRUE(rtctl_.waitForState("Probe1", "Inactive")) << rtcd->describe();
  // The module without the init function asked for is unloaded again at once.
  EXPECT_EQ(rtcd->out(), "module unloaded\nProbeAltInit\nProbe0 initialized\nProbe1 initialized\n");

  const char* errors[] = {
      "rtm: module \"missing.so\" not found in manager.modules.load_path (/nonexistent, ",
      "broken.so\" cannot be loaded: ",
      "ProbeModule.so) has no init function NoSuchInit\n",
      "rtm: manager.modules.preload: \"ProbeModule.so:ProbeAltInit\" is neither a module file "
      "name nor file.so(InitFunction); not loaded\n",
      "rtm: createComponent: no factory for type \"Nobody\"\n",
  };
  // Four of the five preload entries fail and so does the type Nobody, which makes five errors.
  // Each fragment must occur once, and the five line ends rule out any further message.
  const std::string err = rtcd->err();
  for (const char* error : errors) EXPECT_EQ(count(err, error), 1u) << error << " in\n" << err;
  EXPECT_EQ(count(err, "\n"), 5u) << err;

  // The failed Nobody used up no instance number, so the next Probe is number 2.
  EXPECT_EQ(rtctl_({"create", "rtcd", "Probe"}).out, "Probe2\n");
  EXPECT_TRUE(rtcd->stop(SIGTERM).success()) << rtcd->describe();
}

}  // namespace
