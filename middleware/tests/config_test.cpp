// Configuration parameters: where their text comes from, refused texts, and changes from outside
// while the component runs on a periodic execution context.
#include <gtest/gtest.h>
#include <proc_testing/ProcTesting.h>
#include <rtm/DataFlowComponentBase.h>
#include <rtm/Manager.h>
#include <rtm_testing/Harness.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ComponentCore.h"
#include "CoreAccess.h"
#include "ExecutionContext.h"
#include "ManagerImpl.h"

namespace {

coil::Properties tunedProfile;  // set by each case before the factory is registered

// Thread that last converted a text for gain; atomic because the context's thread writes it while
// the test's thread reads it.
std::atomic<std::thread::id> applyThread;
// Passed to bindParameter in place of the plain conversion. It converts exactly as stringTo does
// and also notes the calling thread, which reveals where a parameter change is applied.
bool recordingStringTo(double& value, const char* text) {
  applyThread = std::this_thread::get_id();
  return coil::stringTo(value, text);
}

// Component with three parameters and no ports. It records which thread activates it and whether
// gain ever changes in the middle of a callback.
class Tuned : public RTC::DataFlowComponentBase {
 public:
  explicit Tuned(RTC::Manager* manager) : RTC::DataFlowComponentBase(manager) {}

  RTC::ReturnCode_t onInitialize() override {
    bindParameter("gain", gain, "1.5", recordingStringTo);
    bindParameter("count", count, "7");
    bindParameter("label", label, "none");
    return RTC::RTC_OK;
  }

  RTC::ReturnCode_t onActivated(RTC::UniqueId) override {
    contextThread = std::this_thread::get_id();
    return RTC::RTC_OK;
  }

  // Looks at gain twice per cycle: a change applied during the callback would show.
  RTC::ReturnCode_t onExecute(RTC::UniqueId) override {
    const double before = gain;
    // The pause widens the gap between the two looks at gain, so a change applied from another
    // thread would be likely to fall into it.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (gain != before) ++changedDuringCallback;
    ++cycles;
    return RTC::RTC_OK;
  }

  double gain;
  int count;
  std::string label;
  // These three are atomic because the test reads them while the context's thread is running
  // callbacks.
  std::atomic<std::thread::id> contextThread;
  std::atomic<int> changedDuringCallback{0};
  std::atomic<int> cycles{0};
};

void TunedInit(RTC::Manager* manager) {
  manager->registerFactory(tunedProfile, RTC::Create<Tuned>, RTC::Delete<Tuned>);
}

// Builds a profile for type "Tuned" plus the given "key: value" lines. The result of parseLine is
// not looked at, so callers must pass well-formed lines.
coil::Properties profileWith(const std::vector<std::string>& lines) {
  coil::Properties profile;
  profile.setProperty("type_name", "Tuned");
  profile.setProperty("category", "Test");
  for (const std::string& line : lines) {
    std::string key, value;
    coil::Properties::parseLine(line, key, value);
    profile.setProperty(key, value);
  }
  return profile;
}

// Returns the full path, ready for a config_file entry. Cases reuse the same names, so each call
// sets the content for the next harness; the directory object must outlive that harness.
std::string writeConfigFile(const proc_testing::TempDir& dir, const std::string& name,
                            const std::string& text) {
  const std::string path = dir.file(name);
  proc_testing::writeFile(path, text);
  return path;
}

TEST(Configuration, TextComesFromSetThenInstanceFileThenTypeFileThenProfileThenDefault) {
  struct Case {
    const char* what;
    std::string profile;       // conf.default.gain in the profile
    std::string typeFile;      // lines of Test.Tuned.config_file
    std::string instanceFile;  // lines of Test.Tuned0.config_file
    std::string set;           // set from outside
    const char* gain;
    double rate;  // [Hz] of the execution context; the manager says 200
  };
  // Sources are merged key by key, not file by file. In "instance file" the gain 4 comes from the
  // instance's file, while the rate 50 comes from the type's file because the instance's file
  // names no rate. A refused text gives way to the next source, not straight to the default:
  // "1.5x" in the type's file leads to the profile's 2, and "abc" in the profile leads to 1.5.
  const Case cases[] = {
      {"default", "", "", "", "", "1.5", 200},
      {"profile", "2", "", "", "", "2", 200},
      {"type file", "2", "conf.default.gain: 3\n", "", "", "3", 200},
      {"instance file", "2", "conf.default.gain: 3\nexec_cxt.periodic.rate: 50\n",
       "conf.default.gain: 4\n", "", "4", 50},
      {"own rates", "", "exec_cxt.periodic.rate: 50\n", "exec_cxt.periodic.rate: 20\n", "", "1.5",
       20},
      {"set", "2", "conf.default.gain: 3\n", "conf.default.gain: 4\n", "5", "5", 200},
      {"refused in the profile", "abc", "", "", "", "1.5", 200},
      {"refused in a file", "2", "conf.default.gain: 1.5x\n", "", "", "2", 200},
  };
  proc_testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty field in the case means the source is left out altogether, not that it supplies an
    // empty text.
    tunedProfile = profileWith(c.profile.empty()
                                   ? std::vector<std::string>{}
                                   : std::vector<std::string>{"conf.default.gain: " + c.profile});
    std::vector<std::string> config{"exec_cxt.periodic.rate: 200"};
    if (!c.typeFile.empty())
      config.push_back("Test.Tuned.config_file: " + writeConfigFile(dir, "tuned.conf", c.typeFile));
    if (!c.instanceFile.empty())
      config.push_back("Test.Tuned0.config_file: " +
                       writeConfigFile(dir, "tuned0.conf", c.instanceFile));
    // Covers creation as well as the later set, since refused texts from files and profile are
    // reported during creation.
    testing::internal::CaptureStderr();
    rtm_testing::Harness h(TunedInit, "Tuned", config);
    ASSERT_TRUE(h.created());
    if (!c.set.empty()) {
      EXPECT_TRUE(h.setConfig("gain", c.set));
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(h.config("gain"), c.gain);
    EXPECT_EQ(dynamic_cast<Tuned&>(h.component()).gain, std::stod(c.gain));
    EXPECT_EQ(coreOf(h.component()).context()->rate(), c.rate);
    // The case's name is part of the check: stderr must be empty exactly when the name does not
    // contain "refused". Renaming a case can therefore break it.
    EXPECT_EQ(err.empty(), std::string(c.what).find("refused") == std::string::npos) << err;
  }
}

TEST(Configuration, RefusedValuesNameParameterAndValueAndLeaveTheMember) {
  tunedProfile = profileWith({});
  rtm_testing::Harness h(TunedInit, "Tuned");
  Tuned& tuned = dynamic_cast<Tuned&>(h.component());
  struct Case {
    const char* name;
    const char* value;
    const char* error;
  };
  const Case cases[] = {
      {"gain", "abc", "Tuned0: parameter \"gain\": value \"abc\" refused"},
      {"gain", "1.5x", "Tuned0: parameter \"gain\": value \"1.5x\" refused"},
      {"gain", "", "Tuned0: parameter \"gain\": value \"\" refused"},
      {"gain", "1e999", "Tuned0: parameter \"gain\": value \"1e999\" refused"},
      {"count", "1.5", "Tuned0: parameter \"count\": value \"1.5\" refused"},
      {"count", "99999999999", "Tuned0: parameter \"count\": value \"99999999999\" refused"},
      {"nothing", "1", "Tuned0: no parameter \"nothing\""},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(h.setConfig(c.name, c.value)) << c.name << " " << c.value;
    // Compares the whole captured text, so each refusal must print this one line and nothing else.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("rtm: ") + c.error + "\n");
  }
  // After all refusals both the members and the texts reported by config() must still be the
  // defaults.
  EXPECT_EQ(tuned.gain, 1.5);
  EXPECT_EQ(tuned.count, 7);
  EXPECT_EQ(h.config("gain"), "1.5");
  EXPECT_EQ(h.config("count"), "7");
  EXPECT_TRUE(h.setConfig("label", ""));  // a text parameter takes any text
  EXPECT_EQ(tuned.label, "");
}

// A manager that is not in-process but never activated: periodic contexts, no ORB.
TEST(Configuration, ChangesWhileActiveApplyOnTheContextThreadBetweenCallbacks) {
  tunedProfile = profileWith({});
  // Without in-process mode the context runs cycles on its own thread, so this test waits for
  // cycles instead of calling tick().
  std::unique_ptr<RTC::Manager> manager =
      RTC::ManagerImpl::create(coil::Properties(), /*in_process=*/false);
  TunedInit(manager.get());
  Tuned* tuned = dynamic_cast<Tuned*>(manager->createComponent("Tuned"));
  ASSERT_NE(tuned, nullptr);
  ASSERT_EQ(coreOf(*tuned).activate(), RTC::RTC_OK);
  for (int i = 0; i < 20; ++i) {
    std::string error;
    // Called from the test's thread but carried out on the context's thread. The call must not
    // return before the change is applied, or the comparison with i below would see the previous
    // value.
    ASSERT_TRUE(coreOf(*tuned).setParameter("gain", std::to_string(i), error)) << error;
    EXPECT_EQ(tuned->gain, i);  // applied when setParameter returns
    EXPECT_EQ(applyThread.load(), tuned->contextThread.load());
    // Lets a cycle pass, so changes and callbacks alternate.
    const int seen = tuned->cycles;
    // The limit keeps a stuck context from hanging the test; the count of cycles after the loop
    // would then come out too low.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (tuned->cycles == seen && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  // Each of the 20 rounds waits for at least one new cycle.
  EXPECT_GE(tuned->cycles, 20);
  EXPECT_EQ(tuned->changedDuringCallback, 0);
  implOf(*manager).shutdown();
}

}  // namespace
