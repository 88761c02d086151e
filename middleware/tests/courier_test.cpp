// A connection's queue and delivery thread, against a reader that answers, stalls or goes away.
#include "Courier.h"

#include <gtest/gtest.h>
#include <proc_testing/ProcTesting.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "SampleQueue.h"

namespace {

using Result = RTC::Sink::Result;

// Empties the queue and returns the first byte of each sample, which is where these tests store
// the value. An empty sample would make at(0) throw.
std::vector<int> drain(RTC::SampleQueue& queue) {
  std::vector<int> values;
  RTC::SampleQueue::Bytes sample;
  while (!queue.empty()) {
    queue.pop(sample);
    values.push_back(sample.at(0));
  }
  return values;
}

TEST(SampleQueue, KeepsOrderAndTheNewestWithinItsBounds) {
  struct Case {
    std::size_t maxSamples, maxBytes, sampleSize;
    std::vector<int> kept;  // of 1..6
  };
  // Each row pushes 1 to 6 and lets one bound decide. With 9 bytes and samples of 3 bytes, 9 / 3 =
  // 3 fit, so 4, 5 and 6 stay; with at most 4 samples, 1 and 2 go.
  const Case cases[] = {
      {10, 1000, 1, {1, 2, 3, 4, 5, 6}},
      {4, 1000, 1, {3, 4, 5, 6}},
      {10, 9, 3, {4, 5, 6}},
      {10, 2, 3, {6}},  // larger than the byte bound: the newest stays alone
  };
  for (const Case& c : cases) {
    RTC::SampleQueue queue(c.maxSamples, c.maxBytes);
    std::size_t dropped = 0;
    for (unsigned char v = 1; v <= 6; ++v) {
      const std::vector<unsigned char> sample(c.sampleSize, v);
      // push() returns how many older samples it discarded to make room, so the sum must equal the
      // six pushed minus those kept.
      dropped += queue.push(sample.data(), sample.size());
    }
    EXPECT_EQ(drain(queue), c.kept) << c.maxSamples << " " << c.maxBytes;
    EXPECT_EQ(dropped, 6 - c.kept.size());
  }
}

// Takes samples while healthy; otherwise fails every call as set.
class Reader : public RTC::Sink {
 public:
  Result push(const unsigned char* data, unsigned long, std::string& why) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counts failed calls too, so a test can wait until a number of attempts has been made even
    // though nothing was taken.
    ++calls_;
    if (mode_ != Result::Taken) {
      why = "set so";
      return mode_;
    }
    got_.push_back(data[0]);
    return Result::Taken;
  }
  Result answer(std::string& why) override {
    std::lock_guard<std::mutex> lock(mutex_);
    why = "set so";
    return mode_;
  }
  bool leadsTo(RTCRemote::Port_ptr) const override { return false; }
  void detachPeer(const std::string&) override {}

  void set(Result mode) {
    std::lock_guard<std::mutex> lock(mutex_);
    mode_ = mode;
  }
  int calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  std::vector<int> got() {
    std::lock_guard<std::mutex> lock(mutex_);
    return got_;
  }

 private:
  // Guards all the fields below: the courier's delivery thread calls push() while the test's
  // thread changes the mode and reads the results.
  std::mutex mutex_;
  Result mode_ = Result::Taken;
  int calls_ = 0;
  std::vector<int> got_;
};

template <class Condition>
bool eventually(Condition condition) {
  return proc_testing::waitUntil(condition, std::chrono::seconds(20), std::chrono::milliseconds(1));
}

// Sends a one-byte sample, so values must stay within 0 to 255. The result tells what the courier
// knows of the reader at that moment; delivery happens later on its thread.
Result pushValue(RTC::Courier& courier, int value) {
  const unsigned char byte = static_cast<unsigned char>(value);
  std::string why;
  return courier.push(&byte, 1, why);
}

class CourierTest : public testing::Test {
 protected:
  // The courier's unique_ptr owns the reader and the raw pointer is kept for the tests. It must be
  // declared before courier_, whose initialiser uses it.
  Reader* reader_ = new Reader;
  RTC::Courier courier_{std::unique_ptr<RTC::Sink>(reader_), std::chrono::milliseconds(1), "W0.out",
                        "R0.in", "c1"};
};

TEST_F(CourierTest, AHealthyReaderGetsEverySampleInOrder) {
  std::vector<int> sent;
  for (int v = 0; v < 200; ++v) {
    EXPECT_EQ(pushValue(courier_, v), Result::Taken);
    sent.push_back(v);
    // Waits at 0, 50, 100 and 150, so the backlog stays small and no sample should be dropped for
    // lack of room.
    if (v % 50 == 0) {  // lets the thread catch up now and then, as a reader that keeps up does
      ASSERT_TRUE(eventually([&] { return reader_->got().size() == sent.size(); }));
    }
  }
  ASSERT_TRUE(eventually([&] { return reader_->got().size() == sent.size(); }));
  EXPECT_EQ(reader_->got(), sent);
}

TEST_F(CourierTest, AStalledReaderIsSkippedThenGetsTheNewestSamples) {
  ASSERT_EQ(pushValue(courier_, 0), Result::Taken);
  ASSERT_TRUE(eventually([&] { return reader_->got().size() == 1; }));
  reader_->set(Result::Stalled);
  // The result is not checked because the stall is found only when the delivery thread makes the
  // call. The next line keeps pushing until the courier reports it.
  pushValue(courier_, 1);  // the call that finds the reader stalled
  ASSERT_TRUE(eventually([&] { return pushValue(courier_, 2) == Result::Stalled; }));
  for (int v = 3; v < 250; ++v) EXPECT_EQ(pushValue(courier_, v), Result::Stalled);
  reader_->set(Result::Taken);
  ASSERT_TRUE(eventually([&] { return !reader_->got().empty() && reader_->got().back() == 249; }));
  const std::vector<int> got = reader_->got();
  // Starts at 2 because got[0] is the sample delivered before the stall, and a gap may follow it.
  // From the second sample on, values must run without a gap up to 249.
  for (std::size_t i = 2; i < got.size(); ++i) EXPECT_EQ(got[i], got[i - 1] + 1) << i;
  EXPECT_GT(got.size(), 100u);  // the newest of them, not just the last one
  EXPECT_EQ(pushValue(courier_, 250), Result::Taken);
}

TEST_F(CourierTest, AReaderThatIsGoneIsReportedLostForGood) {
  reader_->set(Result::Lost);
  pushValue(courier_, 0);
  ASSERT_TRUE(eventually([&] { return pushValue(courier_, 1) == Result::Lost; }));
  // The loss is permanent: although the reader would take samples again, the courier keeps
  // answering Lost and delivers nothing.
  reader_->set(Result::Taken);
  EXPECT_EQ(pushValue(courier_, 2), Result::Lost);
  EXPECT_TRUE(reader_->got().empty());
}

TEST_F(CourierTest, ARefusedSampleIsReportedOnceAndTheNextOnesGoOut) {
  reader_->set(Result::Refused);
  testing::internal::CaptureStderr();
  for (int v = 0; v < 3; ++v) EXPECT_EQ(pushValue(courier_, v), Result::Taken);
  // All three refusals must have happened before the reader turns healthy; otherwise a sample
  // still waiting would be taken.
  ASSERT_TRUE(eventually([&] { return reader_->calls() == 3; }));
  reader_->set(Result::Taken);
  EXPECT_EQ(pushValue(courier_, 4), Result::Taken);
  ASSERT_TRUE(eventually([&] { return !reader_->got().empty(); }));
  EXPECT_EQ(reader_->got().back(), 4);
  const std::string err = testing::internal::GetCapturedStderr();
  // Three samples were refused but one line is expected, so repeated refusals must stay silent. A
  // refusal also leaves the connection usable, unlike a loss.
  EXPECT_EQ(err, "rtm: W0.out: R0.in refused a sample (set so)\n");
}

}  // namespace
