// The serial link against the simulated base on a pseudo-terminal: console lines, packets,
// frames on the line, failures and stopping.
#include <gtest/gtest.h>
#include <proc_testing/Basesim.h>
#include <win32_testing/Faults.h>

#include <chrono>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "SerialIOWindows.h"
#include "link_test_support.h"

namespace Kestro {
namespace {

using linktest::OutputCapture;
using proc_testing::Basesim;
using proc_testing::waitUntil;

// Long against any stop, short against the test's own time-out.
constexpr std::chrono::seconds STOP_DEADLINE{10};

const char START_LINES[] =
    "Opened {dev}\n"
    "Set time-out\n"
    "Created a receiver thread\n"
    "Created a sender thread\n";
const char STOP_LINES[] =
    "Waiting for receiver thread to stop...\n"
    "receiver thread successfully stopped.\n"
    "Waiting for sender thread to stop...\n"
    "sender thread successfully stopped.\n";

std::string replaced(std::string text, const std::string& device) {
  for (size_t p; (p = text.find("{dev}")) != std::string::npos;) text.replace(p, 5, device);
  return text;
}

std::string startLines(const std::string& device) {
  return "Opening \\\\.\\" + device + " for communication...\n" + replaced(START_LINES, device);
}

// Stops the link; a stop still running at the deadline fails the test, and is waited for all
// the same, as the link must not go away under it.
void expectStopReturns(SerialIOWindows& link) {
  std::future<int> stopped = std::async(std::launch::async, [&] { return link.stop(); });
  if (stopped.wait_for(STOP_DEADLINE) != std::future_status::ready)
    ADD_FAILURE() << "stop has not returned after " << STOP_DEADLINE.count() << " s";
  EXPECT_EQ(LINK_OK, stopped.get());
}

// The "sent: " dumps of standard error, as basesim logs the bytes.
std::vector<std::string> sentFrames(const std::string& err) {
  std::vector<std::string> frames;
  for (const std::string& line : linktest::lines(err)) {
    if (line.compare(0, 6, "sent: ") != 0) continue;
    EXPECT_EQ(' ', line.back()) << "every byte is followed by a blank";
    frames.push_back(line.substr(6, line.size() - 7));
  }
  return frames;
}

TEST(SerialLink, StartAndStopPrintTheirLinesAlsoWhenTheBaseIsSilent) {
  Basesim base({"--silent-after", "0"});
  SerialIOWindows link;
  OutputCapture capture;
  ASSERT_EQ(LINK_OK, link.start(base.device().c_str()));
  EXPECT_TRUE(link.isStarted());
  BaseSensorData data;
  data.extraWordsC[2] = 4242;
  EXPECT_EQ(LINK_NO_DATA, link.getSensorData(data));
  EXPECT_EQ(4242, data.extraWordsC[2]);
  ASSERT_TRUE(waitUntil([&] { return !capture.err().empty(); }));  // the receiver runs
  expectStopReturns(link);
  capture.finish();

  EXPECT_FALSE(link.isStarted());
  EXPECT_EQ(startLines(base.device()) + STOP_LINES, capture.finalOut());
  EXPECT_EQ("recv thread starting...\n", capture.finalErr());
}

TEST(SerialLink, MissingDeviceFailsWithTheSystemTextAndStartsNoThread) {
  SerialIOWindows link;
  OutputCapture capture;
  EXPECT_EQ(LINK_PORT_ERROR, link.start("COM13"));
  EXPECT_FALSE(link.isStarted());
  EXPECT_EQ(LINK_OK, link.stop());  // nothing to stop
  capture.finish();
  EXPECT_EQ(
      "Opening \\\\.\\COM13 for communication...\n"
      "SerialIOWindows::start(): The system cannot find the file specified.\r\n\n",
      capture.finalOut());
  EXPECT_EQ("", capture.finalErr());
}

TEST(SerialLink, FailedConfigurationReleasesThePortForTheNextStart) {
  SerialIOWindows link;
  OutputCapture capture;
  EXPECT_EQ(LINK_PORT_ERROR, link.start("/dev/null"));
  EXPECT_EQ(LINK_PORT_ERROR, link.start("/dev/null"));  // not refused as still held
  capture.finish();
  const std::string attempt =
      "Opening \\\\.\\/dev/null for communication...\n"
      "Opened /dev/null\n"
      "SerialIOWindows::start(): Incorrect function.\r\n\n";
  EXPECT_EQ(attempt + attempt, capture.finalOut());

  Basesim base;
  OutputCapture again;
  EXPECT_EQ(LINK_OK, link.start(base.device().c_str()));
  EXPECT_EQ(LINK_OK, link.stop());
}

struct StreamCase {
  const char* name;
  std::vector<std::string> options;
  int firstPacket;  // number of the first packet queued
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class SerialLinkStream : public ::testing::TestWithParam<StreamCase> {};

// basesim numbers its packets in extraWordsA[0] and puts i into sampleExtra[i].
TEST_P(SerialLinkStream, QueuesWholePacketsInOrder) {
  std::vector<std::string> options = {"--rate", "200"};
  options.insert(options.end(), GetParam().options.begin(), GetParam().options.end());
  Basesim base(options);
  SerialIOWindows link;
  OutputCapture capture;
  ASSERT_EQ(LINK_OK, link.start(base.device().c_str()));
  std::vector<BaseSensorData> packets;
  BaseSensorData data;
  waitUntil([&] {
    while (link.getSensorData(data) == LINK_OK) packets.push_back(data);
    return packets.size() >= 5;
  });
  link.stop();
  capture.finish();

  ASSERT_GE(packets.size(), 5u);
  for (size_t k = 0; k < packets.size(); ++k) {
    EXPECT_EQ(GetParam().firstPacket + static_cast<int>(k), packets[k].extraWordsA[0]);
    for (int i = 0; i < SAMPLES_PER_PACKET; ++i) ASSERT_EQ(i, packets[k].sampleExtra[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SerialLinkStream,
    ::testing::Values(StreamCase{"Aligned", {}, 0}, StreamCase{"Form66", {"--form", "66"}, 0},
                      StreamCase{"MidPacketStart", {"--start-offset", "20"}, 2},
                      StreamCase{"HeaderlessBlocks", {"--garbage", "145"}, 0}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

TEST(SerialLink, CommandsReachTheLineAndTheWheelsAnswer) {
  Basesim base({"--rate", "200"});
  SerialIOWindows link;
  OutputCapture capture;
  ASSERT_EQ(LINK_OK, link.start(base.device().c_str()));
  link.sendRotVelCmd(7, 11);
  ASSERT_TRUE(waitUntil([&] { return base.frames().size() == 1; }));
  BaseSensorData data;
  int left = 0, right = 0;
  // Once the base drives, a packet of 16 samples counts both wheels forward, the right faster.
  waitUntil([&] {
    while (link.getSensorData(data) == LINK_OK) {
      left = right = 0;
      for (int i = 0; i < SAMPLES_PER_PACKET; ++i) {
        left += data.leftEncoderDelta[i];
        right += data.rightEncoderDelta[i];
      }
    }
    return left > 0;
  });
  link.stop();
  capture.finish();

  const auto frames = base.frames();
  ASSERT_EQ(1u, frames.size());
  EXPECT_EQ(7, frames[0].left);
  EXPECT_EQ(11, frames[0].right);
  EXPECT_EQ((std::vector<std::string>{frames[0].bytes}), sentFrames(capture.finalErr()));
  EXPECT_GT(left, 0);
  EXPECT_GT(right, left);
}

// A burst faster than the line supersedes older commands; the zero command queued last before
// stop is the last frame on the line, the frames carry consecutive numbers and leave at least
// 8 ms apart.
TEST(SerialLink, ZeroCommandQueuedBeforeStopIsTheLastFrame) {
  Basesim base;
  SerialIOWindows link;
  OutputCapture capture;
  ASSERT_EQ(LINK_OK, link.start(base.device().c_str()));
  // Once a packet came the base is reading the line, so its time stamps follow the frames.
  BaseSensorData data;
  ASSERT_TRUE(waitUntil([&] { return link.getSensorData(data) == LINK_OK; }));
  const int burst = 50;
  for (int i = 1; i <= burst; ++i) link.sendRotVelCmd(i, -i);
  link.sendRotVelCmd(0, 0);
  link.stop();
  capture.finish();

  const auto sent = sentFrames(capture.finalErr());
  ASSERT_TRUE(waitUntil([&] { return base.frames().size() == sent.size(); }));
  const auto frames = base.frames();
  ASSERT_GE(frames.size(), 2u);
  EXPECT_LT(frames.size(), static_cast<size_t>(burst));
  EXPECT_EQ(0, frames.back().left);
  EXPECT_EQ(0, frames.back().right);
  EXPECT_EQ(burst, frames[frames.size() - 2].left);
  // As the base saw them: each time stamp may lag its frame by a little, so the span is checked.
  const double least_span = 0.008 * static_cast<double>(frames.size() - 1) - 0.004;  // [s]
  EXPECT_GE(frames.back().t - frames.front().t, least_span);
  for (size_t k = 0; k < frames.size(); ++k) {
    EXPECT_EQ(sent[k], frames[k].bytes);
    if (k > 0) {
      EXPECT_EQ((frames[k - 1].seq + 1) % 256, frames[k].seq);
    }
  }
}

TEST(SerialLink, RefusedCommandEndsTheSenderOnly) {
  Basesim base({"--rate", "200"});
  SerialIOWindows link;
  OutputCapture capture;
  ASSERT_EQ(LINK_OK, link.start(base.device().c_str()));
  // The receiver announces itself on its own thread; wait for it so the two stderr lines have one
  // order.
  ASSERT_TRUE(waitUntil([&] { return capture.err().find("recv thread") != std::string::npos; }));
  link.sendRotVelCmd(150, 0);
  ASSERT_TRUE(
      waitUntil([&] { return capture.err().find("Failed to build") != std::string::npos; }));
  link.sendRotVelCmd(5, 5);
  BaseSensorData data;
  EXPECT_TRUE(waitUntil([&] { return link.getSensorData(data) == LINK_OK; }));  // receiver goes on
  link.stop();
  capture.finish();

  EXPECT_EQ(startLines(base.device()) + STOP_LINES, capture.finalOut());
  EXPECT_EQ("recv thread starting...\nFailed to build a command sequence\n", capture.finalErr());
  EXPECT_TRUE(base.frames().empty());
}

// Neither the packets nor the commands queued before a stop come out after the next start: the
// commands left behind by a sender that ended early and the packets nobody took are dropped.
TEST(SerialLink, NothingQueuedBeforeAStopComesOutAfterTheNextStart) {
  Basesim talking({"--rate", "200"}), silent({"--silent-after", "0"});
  SerialIOWindows link;
  OutputCapture capture;
  ASSERT_EQ(LINK_OK, link.start(talking.device().c_str()));
  BaseSensorData data;
  ASSERT_TRUE(waitUntil([&] { return link.getSensorData(data) == LINK_OK; }));
  link.sendRotVelCmd(150, 0);
  ASSERT_TRUE(
      waitUntil([&] { return capture.err().find("Failed to build") != std::string::npos; }));
  // Left behind, as the sender has ended; packets queue up meanwhile.
  link.sendRotVelCmd(5, 5);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  link.stop();

  ASSERT_EQ(LINK_OK, link.start(silent.device().c_str()));
  EXPECT_EQ(LINK_NO_DATA, link.getSensorData(data));
  link.sendRotVelCmd(6, 6);
  EXPECT_TRUE(waitUntil([&] { return !silent.frames().empty(); }));
  link.stop();
  capture.finish();
  const auto frames = silent.frames();
  ASSERT_EQ(1u, frames.size());
  EXPECT_EQ(6, frames[0].left);
}

TEST(SerialLink, StartsAgainAfterStop) {
  Basesim base({"--rate", "200"});
  SerialIOWindows link;
  OutputCapture capture;
  for (int run = 1; run <= 2; ++run) {
    ASSERT_EQ(LINK_OK, link.start(base.device().c_str())) << "run " << run;
    link.sendRotVelCmd(run, run);
    BaseSensorData data;
    EXPECT_TRUE(waitUntil([&] { return link.getSensorData(data) == LINK_OK; })) << "run " << run;
    EXPECT_TRUE(waitUntil([&] { return base.frames().size() == static_cast<size_t>(run); }));
    link.stop();
  }
  capture.finish();
  const std::string once = startLines(base.device()) + STOP_LINES;
  EXPECT_EQ(once + once, capture.finalOut());
  const auto frames = base.frames();
  ASSERT_EQ(2u, frames.size());
  EXPECT_EQ(2, frames[1].left);
  EXPECT_EQ((frames[0].seq + 1) % 256, frames[1].seq) << "the frame counter runs on";
}

TEST(SerialLink, StopsAfterTheDeviceVanished) {
  Basesim base({"--rate", "200", "--hangup-after", "0.3"});
  SerialIOWindows link;
  OutputCapture capture;
  ASSERT_EQ(LINK_OK, link.start(base.device().c_str()));
  ASSERT_TRUE(waitUntil([&] { return !base.running(); }));
  link.sendRotVelCmd(1, 1);
  const std::string readFailure =
      "SerialIOWindows::receiveExactNumBytes(): A device attached to the system is not "
      "functioning.\r\n\n";
  const std::string writeFailure =
      "SerialIOWindows::sendExactNumBytes(): A device attached to the system is not "
      "functioning.\r\n\n";
  EXPECT_TRUE(waitUntil([&] {
    const std::string out = capture.out();
    return out.find(readFailure) != std::string::npos &&
           out.find(writeFailure) != std::string::npos;
  }));
  expectStopReturns(link);
  capture.finish();

  const std::string out = capture.finalOut();
  EXPECT_NE(std::string::npos, out.find(STOP_LINES));
  // Retried after a pause, not in a tight loop: a handful of reports at most.
  size_t reports = 0;
  for (size_t p = 0; (p = out.find(readFailure, p)) != std::string::npos; p += readFailure.size())
    ++reports;
  EXPECT_LE(reports, 4u);
}

TEST(SerialLink, TwoLinksNeverShareASequenceNumber) {
  Basesim baseA, baseB;
  SerialIOWindows linkA, linkB;
  OutputCapture capture;
  ASSERT_EQ(LINK_OK, linkA.start(baseA.device().c_str()));
  ASSERT_EQ(LINK_OK, linkB.start(baseB.device().c_str()));
  const int commands = 60;
  for (int i = 0; i < commands; ++i) {
    linkA.sendRotVelCmd(i, 0);
    linkB.sendRotVelCmd(0, i);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // pace only; drops are fine
  }
  linkA.stop();
  linkB.stop();
  const size_t sent = sentFrames(capture.err()).size();
  capture.finish();

  ASSERT_TRUE(waitUntil([&] { return baseA.frames().size() + baseB.frames().size() == sent; }));
  std::set<int> numbers;
  for (const Basesim* base : {&baseA, &baseB})
    for (const auto& frame : base->frames())
      EXPECT_TRUE(numbers.insert(frame.seq).second) << frame.seq;
  EXPECT_GT(sent, static_cast<size_t>(commands));
  EXPECT_LT(sent, 256u);
}

// A base that never takes the line's output (CTS held off): stop still returns, as every write
// ends at its time-out.
TEST(SerialLink, StopReturnsWhileTheLineIsHeld) {
  Basesim base;
  SerialIOWindows link;
  OutputCapture capture;
  ASSERT_EQ(LINK_OK, link.start(base.device().c_str()));
  win32_testing::holdOutput(true);
  link.sendRotVelCmd(1, 1);
  ASSERT_TRUE(waitUntil([] { return win32_testing::heldWrites() > 0; }));
  std::future<int> stopped = std::async(std::launch::async, [&] { return link.stop(); });
  const bool returned = stopped.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  win32_testing::clearFaults();  // lets a hanging stop finish
  stopped.wait();
  capture.finish();
  EXPECT_TRUE(returned) << "stop hung on the held line";
  EXPECT_NE(std::string::npos, capture.finalOut().find(STOP_LINES));
}

struct StartFailure {
  const char* name;
  win32_testing::Call call;
  int skip;            // successful calls before the failing one
  int status;          // of start
  size_t linesBefore;  // of the start lines, printed before the failure
};

void PrintTo(const StartFailure& f, std::ostream* os) { *os << f.name; }

class SerialLinkStartFailure : public ::testing::TestWithParam<StartFailure> {};

// A failed start reports the call, leaves no handle open and no thread running, and the next
// start succeeds.
TEST_P(SerialLinkStartFailure, ReleasesWhatItAcquired) {
  Basesim base({"--rate", "200"});
  SerialIOWindows link;
  OutputCapture capture;
  const std::size_t handlesBefore = win32_testing::openHandles();
  win32_testing::failCall(GetParam().call, ERROR_GEN_FAILURE, GetParam().skip);
  EXPECT_EQ(GetParam().status, link.start(base.device().c_str()));
  win32_testing::clearFaults();
  EXPECT_FALSE(link.isStarted());
  EXPECT_EQ(handlesBefore, win32_testing::openHandles());
  const std::string failedOut = capture.out();

  ASSERT_EQ(LINK_OK, link.start(base.device().c_str()));
  BaseSensorData data;
  EXPECT_TRUE(waitUntil([&] { return link.getSensorData(data) == LINK_OK; }));
  link.stop();
  capture.finish();
  EXPECT_EQ(handlesBefore, win32_testing::openHandles());
  const auto lines = linktest::lines(startLines(base.device()));
  std::string expectedOut;
  for (size_t k = 0; k < GetParam().linesBefore; ++k) expectedOut += lines[k] + "\n";
  EXPECT_EQ(expectedOut +
                "SerialIOWindows::start(): A device attached to the system is not functioning."
                "\r\n\n",
            failedOut);
  EXPECT_EQ(failedOut + startLines(base.device()) + STOP_LINES, capture.finalOut())
      << "nothing of the failed start runs on";
}

INSTANTIATE_TEST_SUITE_P(
    Calls, SerialLinkStartFailure,
    ::testing::Values(
        StartFailure{"GetCommState", win32_testing::Call::GetCommState, 0, LINK_PORT_ERROR, 2},
        StartFailure{"SetCommState", win32_testing::Call::SetCommState, 0, LINK_PORT_ERROR, 2},
        StartFailure{"SetCommTimeouts", win32_testing::Call::SetCommTimeouts, 0, LINK_PORT_ERROR,
                     2},
        StartFailure{"ReceiverThread", win32_testing::Call::CreateThread, 0,
                     LINK_RECEIVER_THREAD_ERROR, 3},
        StartFailure{"SenderThread", win32_testing::Call::CreateThread, 1, LINK_SENDER_THREAD_ERROR,
                     4}),
    [](const ::testing::TestParamInfo<StartFailure>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace Kestro
