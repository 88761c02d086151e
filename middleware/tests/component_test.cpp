// Lifecycle, stepping, parameters and factories, through the in-process harness.
#include <rtm/idl/BasicDataTypeSkel.h>

#include <gtest/gtest.h>
#include <proc_testing/ProcTesting.h>
#include <rtm/DataFlowComponentBase.h>
#include <rtm/DataInPort.h>
#include <rtm/DataOutPort.h>
#include <rtm/Manager.h>
#include <rtm_testing/Harness.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// What the probe's callbacks do; set by each test before it creates the probe.
struct Script {
  std::string failIn;         // callback that fails
  std::string how = "error";  // "error" (RTC_ERROR), "std", "corba", "int"
  bool failInitialize = false;
  std::vector<std::string> log;  // callbacks in the order they ran
  int deleted = 0;
};
// Global because the factory creates the probe and a test has no way to hand it arguments. It also
// outlives the probe, so the log and the deletion count can be read after the component is gone.
Script script;

// Component under test: it multiplies samples from "in" by gain, writes them to "out", and passes
// its other lifecycle callbacks through step(), which logs them and fails on demand.
class Probe : public RTC::DataFlowComponentBase {
 public:
  explicit Probe(RTC::Manager* manager)
      : RTC::DataFlowComponentBase(manager), inPort("in", inValue), outPort("out", outValue) {}
  ~Probe() override { ++script.deleted; }

  // Neither logged nor steered by failIn; it has its own flag. The ports and parameters are
  // registered before the failure is returned, so a failed initialisation leaves a partly set up
  // component to be deleted.
  RTC::ReturnCode_t onInitialize() override {
    addInPort("in", inPort);
    addOutPort("out", outPort);
    bindParameter("gain", gain, "1.5");
    bindParameter("label", label, "none");
    return script.failInitialize ? RTC::RTC_ERROR : RTC::RTC_OK;
  }
  RTC::ReturnCode_t onFinalize() override { return step("onFinalize"); }
  RTC::ReturnCode_t onStartup(RTC::UniqueId) override { return step("onStartup"); }
  RTC::ReturnCode_t onShutdown(RTC::UniqueId) override { return step("onShutdown"); }
  RTC::ReturnCode_t onActivated(RTC::UniqueId) override { return step("onActivated"); }
  RTC::ReturnCode_t onDeactivated(RTC::UniqueId) override { return step("onDeactivated"); }
  RTC::ReturnCode_t onAborting(RTC::UniqueId) override { return step("onAborting"); }
  RTC::ReturnCode_t onError(RTC::UniqueId) override { return step("onError"); }
  RTC::ReturnCode_t onReset(RTC::UniqueId) override { return step("onReset"); }
  RTC::ReturnCode_t onExecute(RTC::UniqueId) override {
    // Empties the in-port in one cycle, so two waiting samples give two outputs but one
    // "onExecute" in the log. step() comes last, so samples are forwarded even in a cycle that is
    // scripted to fail.
    while (inPort.isNew()) {
      inPort.read();
      outValue.data = inValue.data * gain;
      outPort.write();
    }
    return step("onExecute");
  }

  // Each value is declared before its port because members are initialised in declaration order
  // and the port's constructor is given the value.
  RTC::TimedDouble inValue;
  RTC::InPort<RTC::TimedDouble> inPort;
  RTC::TimedDouble outValue;
  RTC::OutPort<RTC::TimedDouble> outPort;
  double gain;
  std::string label;

 private:
  // Logs before it fails, so the failing callback is in the log as well. A callback other than
  // failIn succeeds; the chosen one throws according to how, or returns RTC_ERROR when no throw
  // applies.
  RTC::ReturnCode_t step(const char* callback) {
    script.log.push_back(callback);
    if (script.failIn != callback) return RTC::RTC_OK;
    // The newline at the end of the message is deliberate input: the report must still be a single
    // line.
    if (script.how == "std") throw std::runtime_error("sensor failed\n");
    if (script.how == "corba") {
      RTC::TimedDoubleSeq seq;
      seq.data.length(2);
      seq.data[5] = 1;  // past the end: omniORB's bound check
    }
    if (script.how == "int") throw 42;
    return RTC::RTC_ERROR;
  }
};

// Key and value pairs, ended by the empty key. The profile gives a text for label but none for
// gain, so gain shows the default passed to bindParameter while label shows "from-profile".
const char* probeSpec[] = {
    "implementation_id", "Probe", "type_name",          "Probe",        "category", "Test",
    "max_instance",      "2",     "conf.default.label", "from-profile", ""};

void ProbeInit(RTC::Manager* manager) {
  coil::Properties profile(probeSpec, 2147483647);
  manager->registerFactory(profile, RTC::Create<Probe>, RTC::Delete<Probe>);
}

class ComponentTest : public testing::Test {
 protected:
  // The script is global, so without this reset a test would start with the log and failure
  // settings of the one before.
  void SetUp() override { script = Script(); }
  static Probe& probe(rtm_testing::Harness& h) { return dynamic_cast<Probe&>(h.component()); }
  static RTC::TimedDouble sample(double value) {
    RTC::TimedDouble s;
    s.tm.sec = s.tm.nsec = 0;
    s.data = value;
    return s;
  }
};

TEST_F(ComponentTest, LifecycleRunsTheCallbacksInOrder) {
  {
    // The harness lives in an inner scope because its destruction produces the last callbacks,
    // which the log is then checked for.
    rtm_testing::Harness h(ProbeInit, "Probe");
    ASSERT_TRUE(h.created());
    EXPECT_EQ(h.instanceName(), "Probe0");
    EXPECT_EQ(h.state(), rtm_testing::State::Inactive);
    h.tick(2);  // inactive: no onExecute
    EXPECT_EQ(h.activate(), RTC::RTC_OK);
    // A refused activation must not run the callback again: the expected log has no second
    // onActivated before the onExecute entries.
    EXPECT_EQ(h.activate(), RTC::PRECONDITION_NOT_MET);
    h.tick(3);
    EXPECT_EQ(h.deactivate(), RTC::RTC_OK);
    // Reset is refused here because the component is inactive, not in Error.
    EXPECT_EQ(h.reset(), RTC::PRECONDITION_NOT_MET);
    EXPECT_EQ(h.activate(), RTC::RTC_OK);
  }  // shutdown: deactivated first, then finalised and deleted
  const std::vector<std::string> expected = {
      "onStartup",     "onActivated", "onExecute",     "onExecute",  "onExecute",
      "onDeactivated", "onActivated", "onDeactivated", "onShutdown", "onFinalize"};
  EXPECT_EQ(script.log, expected);
  EXPECT_EQ(script.deleted, 1);
}

TEST_F(ComponentTest, FailingCallbackMovesToErrorWithOneLineUntilReset) {
  struct Case {
    const char* how;
    const char* reported;
  };
  const Case cases[] = {
      {"error", "Probe0: onExecute returned RTC_ERROR"},
      {"std", "Probe0: onExecute threw std::runtime_error: sensor failed"},
      {"corba", "Probe0: onExecute threw CORBA::BAD_PARAM"},
      {"int", "Probe0: onExecute threw exception of type int"},
  };
  for (const Case& c : cases) {
    // SetUp runs once per test, not once per case. The reset has to come before the harness is
    // created, since onStartup already belongs to the expected log, and after the previous harness
    // has written its shutdown callbacks.
    script = Script();
    script.failIn = "onExecute";
    script.how = c.how;
    rtm_testing::Harness h(ProbeInit, "Probe");
    ASSERT_EQ(h.activate(), RTC::RTC_OK);
    testing::internal::CaptureStderr();
    // The failing cycle runs onExecute and then onAborting. The three cycles that follow account
    // for the three onError entries.
    h.tick();
    EXPECT_EQ(h.state(), rtm_testing::State::Error) << c.how;
    script.failIn = "onError";  // failing again while in Error says nothing more
    h.tick(3);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find(c.reported), 5u) << err;  // after "rtm: "
    // Exactly one newline shows two things: the one inside "sensor failed\n" was not printed as an
    // extra line, and the later onError failures stayed silent.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

    EXPECT_EQ(h.activate(), RTC::PRECONDITION_NOT_MET);
    script.failIn.clear();
    EXPECT_EQ(h.reset(), RTC::RTC_OK);
    EXPECT_EQ(h.state(), rtm_testing::State::Inactive);
    const std::vector<std::string> expected = {"onStartup",  "onActivated", "onExecute",
                                               "onAborting", "onError",     "onError",
                                               "onError",    "onReset"};
    EXPECT_EQ(script.log, expected) << c.how;
  }
}

TEST_F(ComponentTest, FailedActivationAndFailedResetLeaveTheComponentInError) {
  script.failIn = "onActivated";
  rtm_testing::Harness h(ProbeInit, "Probe");
  testing::internal::CaptureStderr();
  EXPECT_EQ(h.activate(), RTC::RTC_ERROR);
  EXPECT_EQ(h.state(), rtm_testing::State::Error);
  // Reset is accepted from Error, so the callback does run; its failure must keep the component
  // there instead of letting it through to Inactive.
  script.failIn = "onReset";
  EXPECT_EQ(h.reset(), RTC::RTC_ERROR);
  EXPECT_EQ(h.state(), rtm_testing::State::Error);
  // Ends the capture and drops the text, which this test does not check. Google Test allows one
  // stderr capture at a time, so one left open would break the next.
  testing::internal::GetCapturedStderr();
}

TEST_F(ComponentTest, TickRunsExactlyOneCycleAndSamplesFlowThroughThePorts) {
  rtm_testing::Harness h(ProbeInit, "Probe");
  ASSERT_EQ(h.activate(), RTC::RTC_OK);
  // Injected samples wait at the port until a cycle runs, hence the empty out-port before tick().
  // One cycle then handles both: 2 * 1.5 = 3 and 4 * 1.5 = 6.
  h.inject("in", sample(2));
  h.inject("in", sample(4));
  EXPECT_TRUE(h.take<RTC::TimedDouble>("out").empty());
  h.tick();
  const auto out = h.take<RTC::TimedDouble>("out");
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].data, 3);  // gain 1.5
  EXPECT_EQ(out[1].data, 6);
  EXPECT_EQ(std::count(script.log.begin(), script.log.end(), "onExecute"), 1);
  EXPECT_THROW(h.inject("in", RTC::TimedDoubleSeq()), std::invalid_argument);
  EXPECT_THROW(h.take<RTC::TimedDouble>("nonexistent"), std::invalid_argument);
  const unsigned char garbage[] = {1, 2, 3};
  std::string error;
  // Three bytes cannot hold a TimedDouble. They are refused at injection, so the next cycle has
  // nothing to forward and the component stays Active. The empty result also shows that the
  // earlier take() removed its samples.
  EXPECT_FALSE(h.injectBytes("in", garbage, sizeof garbage, &error));
  h.tick();
  EXPECT_TRUE(h.take<RTC::TimedDouble>("out").empty());
  EXPECT_EQ(h.state(), rtm_testing::State::Active);
}

TEST_F(ComponentTest, ParameterTextComesFromFileThenProfileThenDefault) {
  proc_testing::TempDir dir;
  const std::string file = dir.file("probe_config.conf");
  proc_testing::writeFile(file, "conf.default.gain: 2.5\n");
  // The key is made of category and type name, so the file applies to the type. It sets gain
  // alone; label therefore still comes from the profile.
  rtm_testing::Harness h(ProbeInit, "Probe", {"Test.Probe.config_file: " + file});
  ASSERT_TRUE(h.created());
  EXPECT_EQ(probe(h).gain, 2.5);
  EXPECT_EQ(probe(h).label, "from-profile");
  EXPECT_EQ(h.config("gain"), "2.5");

  testing::internal::CaptureStderr();
  // Both refusals leave the member at 2.5. The accepted "-1" then has to change the member and the
  // reported text together.
  EXPECT_FALSE(h.setConfig("gain", "1.5x"));
  EXPECT_FALSE(h.setConfig("nonexistent", "1"));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("parameter \"gain\": value \"1.5x\" refused"), std::string::npos) << err;
  EXPECT_EQ(probe(h).gain, 2.5);
  EXPECT_TRUE(h.setConfig("gain", "-1"));
  EXPECT_EQ(probe(h).gain, -1);
  EXPECT_EQ(h.config("gain"), "-1");
}

TEST_F(ComponentTest, RefusedConfiguredTextFallsBackToTheDefault) {
  proc_testing::TempDir dir;
  const std::string file = dir.file("probe0_config.conf");
  proc_testing::writeFile(file, "conf.default.gain: abc\nexec_cxt.periodic.rate: 50\n");
  // Configured texts are applied while the harness creates the component, so the capture must
  // already be running.
  testing::internal::CaptureStderr();
  rtm_testing::Harness h(ProbeInit, "Probe", {"Test.Probe0.config_file: " + file});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Probe0: parameter \"gain\": value \"abc\" refused"), std::string::npos)
      << err;
  // The profile has no text for gain, so after "abc" the next source is the default from
  // bindParameter.
  EXPECT_EQ(probe(h).gain, 1.5);
}

TEST_F(ComponentTest, CreationStopsAtMaxInstanceAndForUnknownTypes) {
  rtm_testing::Harness h(ProbeInit, "Probe");
  testing::internal::CaptureStderr();
  // The harness already holds Probe0, so this is the second and last instance that max_instance
  // allows.
  RTC::RTObject_impl* second = h.manager().createComponent("Probe");
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second->getInstanceName(), "Probe1");
  EXPECT_EQ(h.manager().createComponent("Probe"), nullptr);  // max_instance 2
  EXPECT_EQ(h.manager().createComponent("Nobody"), nullptr);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("max_instance"), std::string::npos) << err;
  EXPECT_NE(err.find("no factory for type \"Nobody\""), std::string::npos) << err;
}

TEST_F(ComponentTest, FailedInitializeCreatesNothing) {
  script.failInitialize = true;
  testing::internal::CaptureStderr();
  rtm_testing::Harness h(ProbeInit, "Probe");
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(h.created());
  // Checked while the harness still exists: the probe was constructed, failed to initialise and
  // was deleted right away, not at shutdown.
  EXPECT_EQ(script.deleted, 1);
}

}  // namespace
