// The manager and the data ports across processes: programs with Echo components, a private
// naming service, and this test reaching them through the remote-control objects.
#include <rtm/idl/BasicDataTypeSkel.h>
#include <rtm/idl/RTCRemoteSkel.h>

#include <gtest/gtest.h>
#include <proc_testing/ProcTesting.h>
#include <rtm/CdrCodec.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using proc_testing::NamingService;
using proc_testing::Process;
using proc_testing::Stream;

// Shows that a message came exactly once, where waiting for it shows only that it came.
size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Gives each test its own naming service and directory, while one ORB serves the whole suite.
// Tests start Echo programs with startEcho(), reach their components with component(), and judge
// them by remote calls and by what they print.
class ProcessTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // ORB_init takes argc by reference and may remove arguments it recognises, so it gets a
    // writable array of its own.
    int argc = 1;
    char name[] = "rtm_process_test";
    char* argv[] = {name, nullptr};
    orb_ = CORBA::ORB_init(argc, argv);
  }
  static void TearDownTestSuite() { orb_->destroy(); }

  static std::string host() {
    // The buffer is zeroed and its last byte is never offered to gethostname, so the name stays
    // terminated even if it is cut.
    char name[HOST_NAME_MAX + 1] = {};
    gethostname(name, sizeof name - 1);
    return name;
  }

  std::unique_ptr<Process> startEcho(const std::string& formats = "%h.host_cxt/%n.rtc",
                                     const std::vector<std::string>& options = {}) {
    std::vector<std::string> argv = {ECHO_PROGRAM,
                                     "-o",
                                     ns_.managerOption(),
                                     "-o",
                                     "naming.formats: " + formats,
                                     "-o",
                                     "exec_cxt.periodic.rate: 200"};
    // Each option gets its own -o and comes after the defaults, so a test can give a key a second
    // time, such as another exec_cxt.periodic.rate after the 200.
    for (const std::string& option : options) argv.insert(argv.end(), {"-o", option});
    return std::unique_ptr<Process>(new Process(argv, {{}, dir_.path()}));
  }

  // Resolves a component by naming path, waiting for its registration.
  RTCRemote::RTObject_ptr component(const std::string& name) {
    // A corbaname address names the naming service before the # and the path within it after. The
    // path starts with this host's name, so component() only finds programs whose format begins
    // with "%h.host_cxt/".
    const std::string address = "corbaname::" + ns_.address() + "#" + host() + ".host_cxt/" + name;
    const auto deadline = std::chrono::steady_clock::now() + proc_testing::DEFAULT_TIMEOUT;
    while (std::chrono::steady_clock::now() < deadline) {
      try {
        CORBA::Object_var object = orb_->string_to_object(address.c_str());
        RTCRemote::RTObject_var rtc = RTCRemote::RTObject::_narrow(object);
        // _retn passes the reference to the caller, whose _var then releases it. An object of
        // another type narrows to nil and is tried again.
        if (!CORBA::is_nil(rtc)) return rtc._retn();
      } catch (const CORBA::Exception&) {
        // not registered yet
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Nil means that the time ran out, so callers check for it before they use the reference.
    return RTCRemote::RTObject::_nil();
  }

  static RTCRemote::Bytes sample(CORBA::ULong length) {
    RTC::TimedDoubleSeq value;
    // The timestamp fields have no initial value of their own, so they are set before encoding.
    value.tm.sec = value.tm.nsec = 0;
    value.data.length(length);
    for (CORBA::ULong i = 0; i < length; ++i) value.data[i] = i;
    cdrMemoryStream stream;
    RTC::cdr::encode(value, stream);
    RTCRemote::Bytes bytes;
    bytes.length(stream.bufSize());
    // Copies the encoded bytes, since the stream and its buffer end with this function.
    std::memcpy(bytes.get_buffer(), stream.bufPtr(), stream.bufSize());
    return bytes;
  }

  static CORBA::ORB_var orb_;
  NamingService ns_;
  proc_testing::TempDir dir_;
};

CORBA::ORB_var ProcessTest::orb_;

TEST_F(ProcessTest, TerminationDeactivatesFirstThenFinalisesDeletesAndUnregisters) {
  auto echo = startEcho();
  RTCRemote::RTObject_var echo0 = component("Echo0.rtc");
  ASSERT_FALSE(CORBA::is_nil(echo0)) << echo->describe();
  // Both components must be registered before the signal is sent, or the program could end before
  // Echo1 exists.
  ASSERT_FALSE(CORBA::is_nil(component("Echo1.rtc"))) << echo->describe();
  // Only Echo0 is activated, so Echo1 has to be finalised without an onDeactivated line.
  echo0->activate();
  EXPECT_EQ(echo0->get_state(), RTCRemote::ACTIVE_STATE);

  const proc_testing::ExitStatus status = echo->stop(SIGTERM);
  EXPECT_TRUE(status.success()) << echo->describe();
  const std::string out = echo->out();
  const auto deactivated = out.find("Echo0 onDeactivated");
  ASSERT_NE(deactivated, std::string::npos) << out;
  // The search finds the first onFinalize of either component, so the deactivation comes before
  // any finalising.
  EXPECT_LT(deactivated, out.find("onFinalize")) << out;
  EXPECT_EQ(out.find("Echo1 onDeactivated"), std::string::npos) << out;
  EXPECT_LT(out.find("Echo1 onFinalize"), out.find("Echo1 deleted")) << out;
  EXPECT_LT(out.find("Echo0 onFinalize"), out.find("Echo0 deleted")) << out;
  // The program prints "manager ended" after runManager returns, so a deletion directly before it
  // shows that the components are gone by then.
  EXPECT_NE(out.find("deleted\nmanager ended\n"), std::string::npos) << out;

  CORBA::Object_var gone;
  // The naming service still runs, so the exception comes from the missing name.
  EXPECT_THROW(gone = orb_->string_to_object(
                   ("corbaname::" + ns_.address() + "#" + host() + ".host_cxt/Echo0.rtc").c_str()),
               CORBA::Exception);
}

TEST_F(ProcessTest, RemoteExitRequestShutsTheManagerDown) {
  auto echo = startEcho();
  RTCRemote::RTObject_var echo1 = component("Echo1.rtc");
  ASSERT_FALSE(CORBA::is_nil(echo1)) << echo->describe();
  RTCRemote::Manager_var manager = echo1->get_manager();
  manager->shutdown();
  const auto status = echo->wait();
  // No value means that the program did not end in time, which is told apart from one that ended
  // with a failure.
  ASSERT_TRUE(status.has_value()) << echo->describe();
  EXPECT_TRUE(status->success()) << echo->describe();
}

TEST_F(ProcessTest, SamplesCrossProcessesAndBadConnectionsAndSamplesAreRefused) {
  auto writer = startEcho("%h.host_cxt/%n.rtc");
  // Both programs contain an Echo0; the prefix in the format gives the reader's components names
  // of their own.
  auto reader = startEcho("%h.host_cxt/reader_%n.rtc");
  RTCRemote::RTObject_var a = component("Echo0.rtc");
  RTCRemote::RTObject_var b = component("reader_Echo0.rtc");
  ASSERT_FALSE(CORBA::is_nil(a)) << writer->describe();
  ASSERT_FALSE(CORBA::is_nil(b)) << reader->describe();
  RTCRemote::Port_var a_in_port = a->get_port("in");
  RTCRemote::InPort_var a_in = RTCRemote::InPort::_narrow(a_in_port);
  RTCRemote::Port_var a_out_port = a->get_port("out");
  RTCRemote::OutPort_var a_out = RTCRemote::OutPort::_narrow(a_out_port);
  RTCRemote::Port_var b_in_port = b->get_port("in");
  RTCRemote::InPort_var b_in = RTCRemote::InPort::_narrow(b_in_port);
  RTCRemote::Port_var b_count_port = b->get_port("count");
  RTCRemote::InPort_var b_count = RTCRemote::InPort::_narrow(b_count_port);
  EXPECT_THROW(RTCRemote::Port_var none = a->get_port("none"), RTCRemote::Refused);

  try {
    // "out" carries a sequence and "count" a single value. The refusal has to name both data
    // types.
    CORBA::String_var id = a_out->connect(b_count, RTCRemote::PropertyList());
    ADD_FAILURE() << "a connection between different data types was made";
  } catch (const RTCRemote::Refused& e) {
    const std::string reason = e.reason.in();
    EXPECT_NE(reason.find("IDL:RTC/TimedDoubleSeq:1.0"), std::string::npos) << reason;
    EXPECT_NE(reason.find("IDL:RTC/TimedDouble:1.0"), std::string::npos) << reason;
  }

  RTCRemote::PropertyList properties;
  properties.length(1);
  properties[0].name = "dataport.subscription_type";
  properties[0].value = "flush";
  CORBA::String_var id = a_out->connect(b_in, properties);
  // The reader is asked for its own list: the id, the port names and the property given to the
  // out-port must have arrived there too.
  RTCRemote::ConnectionList_var at_reader = b_in->connections();
  ASSERT_EQ(at_reader->length(), 1u);
  EXPECT_STREQ(at_reader[0].id, id.in());
  EXPECT_STREQ(at_reader[0].out_port, "Echo0.out");
  EXPECT_STREQ(at_reader[0].in_port, "Echo0.in");
  EXPECT_STREQ(at_reader[0].properties[0].value, "flush");
  a->activate();
  b->activate();

  // The sample travels through both programs: the writer's Echo0 reads it and writes it to "out",
  // and the connection carries it to the reader, whose Echo0 prints the length 18.
  a_in->put(sample(18));
  EXPECT_TRUE(reader->waitForOutput("Echo0 read 18")) << reader->describe();

  RTCRemote::Bytes garbage;
  // Three bytes are fewer than the four that precede the timestamp, so no sample can be decoded
  // from them.
  garbage.length(3);
  EXPECT_THROW(a_in->put(garbage), RTCRemote::Refused);
  EXPECT_TRUE(writer->waitForOutput("Echo0.in: sample refused", Stream::Err)) << writer->describe();
  EXPECT_EQ(a->get_state(), RTCRemote::ACTIVE_STATE);

  reader->signal(SIGKILL);
  // Waits until the reader is gone, so the samples that follow meet a dead peer.
  reader->wait();
  for (int i = 0; i < 3; ++i) a_in->put(sample(2));
  ASSERT_TRUE(writer->waitForOutput("lost", Stream::Err)) << writer->describe();
  // The writer's component still has to read all three samples, so the lost peer does not hold up
  // its cycle.
  EXPECT_TRUE(writer->waitForOutput("Echo0 read 2", Stream::Out, proc_testing::DEFAULT_TIMEOUT, 3))
      << writer->describe();
  EXPECT_EQ(count(writer->err(), "lost"), 1u) << writer->describe();
  RTCRemote::ConnectionList_var at_writer = a_out->connections();
  // Unlike a refused sample, a lost peer takes the connection off the writer's list.
  EXPECT_EQ(at_writer->length(), 0u);
  EXPECT_TRUE(writer->running());
}

TEST_F(ProcessTest, UnreachableNamingServiceIsReportedOnceAndTheManagerKeepsRunning) {
  ns_.stop();
  auto echo = startEcho();
  ASSERT_TRUE(echo->waitForOutput("not reachable", Stream::Err)) << echo->describe();
  EXPECT_TRUE(echo->running());
  const auto status = echo->stop(SIGINT);
  EXPECT_TRUE(status.success()) << echo->describe();
  // Counted after the program has ended, so a repeated report during shutdown would be seen as
  // well.
  EXPECT_EQ(count(echo->err(), "not reachable"), 1u) << echo->describe();
  EXPECT_NE(echo->out().find("Echo1 deleted"), std::string::npos) << echo->describe();
}

TEST_F(ProcessTest, NamesComeBackToANamingServiceStartedLateOrRestartedEmpty) {
  // The port is noted before the stop, so the later services can listen at the same address, which
  // the program and component() go on using.
  const int port = ns_.port();
  ns_.stop();
  auto echo = startEcho("%h.host_cxt/%n.rtc", {"naming.update.interval: 0.2"});
  ASSERT_TRUE(echo->waitForOutput("not reachable", Stream::Err)) << echo->describe();
  // In turn: the naming service starts after the program, then comes back without its data.
  for (const char* when : {"started late", "restarted empty"}) {
    SCOPED_TRACE(when);
    // Lives for one round. Its destruction takes the service away, and the next round starts a new
    // one that knows none of the names.
    NamingService late("127.0.0.1", port);
    EXPECT_FALSE(CORBA::is_nil(component("Echo0.rtc"))) << echo->describe();
    EXPECT_FALSE(CORBA::is_nil(component("Echo1.rtc"))) << echo->describe();
    proc_testing::Rtctl rtctl(RTCTL_PATH, late);
    EXPECT_TRUE(rtctl.waitForListing(host() + ".host_cxt/manager.mgr")) << echo->describe();
  }
  // The first report stays the only line on standard error, although the service disappears again
  // between the rounds.
  EXPECT_EQ(count(echo->err(), "\n"), 1u) << echo->describe();
}

TEST_F(ProcessTest, ANameHeldByAnotherLiveProgramIsNotTakenOverSilently) {
  // Without the host context or a prefix, both programs ask for the same names, Echo0.rtc and
  // Echo1.rtc.
  auto first = startEcho("%n.rtc");
  proc_testing::Rtctl rtctl(RTCTL_PATH, ns_);
  // The first program must hold both names before the second starts, or it would be open which of
  // them has to report the clash.
  ASSERT_TRUE(rtctl.waitForListing("Echo1.rtc")) << first->describe();
  auto second = startEcho("%n.rtc");
  EXPECT_TRUE(second->waitForOutput("Echo0.rtc at " + ns_.address() + " is bound to a live object",
                                    Stream::Err))
      << second->describe();
  EXPECT_TRUE(second->waitForOutput("Echo1.rtc at " + ns_.address(), Stream::Err))
      << second->describe();
  EXPECT_EQ(first->err(), "") << first->describe();
}

TEST_F(ProcessTest, SettingsThatCannotWorkEndTheProgramBeforeItRuns) {
  const int taken = ns_.port();  // the naming service listens there
  const std::pair<const char*, std::string> cases[] = {
      {"cannot work", "exec_cxt.periodic.rate: inf"},
      {"cannot work", "exec_cxt.periodic.rate: 1e12"},
      {"cannot start the ORB", "corba.endpoint: 127.0.0.1:" + std::to_string(taken)},
      {"cannot start the ORB", "corba.endpoint: nosuchscheme:x:1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    auto echo = startEcho("%h.host_cxt/%n.rtc", {c.second});
    const auto status = echo->wait();
    ASSERT_TRUE(status.has_value()) << echo->describe();
    // A normal exit with a non-zero code is required; a program ended by a signal, as after
    // std::abort, does not pass.
    EXPECT_TRUE(status->exited && status->code != 0) << echo->describe();
    EXPECT_NE(echo->err().find(c.first), std::string::npos) << echo->describe();
    // Not even "manager ended" is printed, so the program stops before main gets to its last
    // lines.
    EXPECT_EQ(echo->out(), "") << echo->describe();
  }
}

}  // namespace
