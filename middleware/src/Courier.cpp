/*
 * Delivers samples to one reader from a separate thread. push() queues a sample under mutex_ and
 * wakes the thread; run() takes samples out one by one and calls the reader with the lock
 * released, so a slow reader does not hold up push(). The reader's answers set stalled_ and lost_,
 * from which later pushes get their result.
 */
#include "Courier.h"

#include <utility>

#include "Report.h"

namespace RTC {
namespace {

// A reader that keeps up never loses a sample; one that stalls gets the newest of them.
constexpr std::size_t kQueuedSamples = 128;
// 16 * 1048576 = 16777216 bytes.
constexpr std::size_t kQueuedBytes = 16 << 20;

}  // namespace

Courier::Courier(std::unique_ptr<Sink> reader, std::chrono::milliseconds retry_pause,
                 std::string writer, std::string reader_name, std::string id)
    : reader_(std::move(reader)),
      retryPause_(retry_pause),
      writer_(std::move(writer)),
      readerName_(std::move(reader_name)),
      id_(std::move(id)),
      queue_(kQueuedSamples, kQueuedBytes),
      thread_([this] { run(); }) {}

Courier::~Courier() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, so the thread cannot miss it between its check and its wait.
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

Sink::Result Courier::push(const unsigned char* data, unsigned long size, std::string& why) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (lost_) {
    why = lostWhy_;
    return Result::Lost;
  }
  queue_.push(data, size);
  // No wake-up here: a stalled thread waits out its pause and would not react to a new sample.
  if (stalled_) return Result::Stalled;
  wake_.notify_one();
  return Result::Taken;
}

bool Courier::lost() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lost_;
}

void Courier::setStalled(bool stalled, const std::string& why) {
  // Returning when nothing changed is what limits the reports to one per change. Needs mutex_
  // held.
  if (stalled == stalled_) return;
  stalled_ = stalled;
  if (stalled)
    report(writer_ + ": " + readerName_ + " does not answer (" + why + "), skipped until it does");
  else
    report(writer_ + ": " + readerName_ + " answers again");
}

void Courier::setLost(const std::string& why) {
  lost_ = true;
  lostWhy_ = why;
  report(writer_ + ": connection " + id_ + " to " + readerName_ + " lost (" + why + "), dropped");
}

bool Courier::awaitWork(std::unique_lock<std::mutex>& lock) {
  for (;;) {
    if (stopping_) return false;
    if (!stalled_) {
      if (!queue_.empty()) return true;
      wake_.wait(lock);
      continue;
    }
    // Only stopping_ cuts the pause short.
    if (wake_.wait_for(lock, retryPause_, [this] { return stopping_; })) return false;
    lock.unlock();
    std::string why;
    const Result answer = reader_->answer(why);
    lock.lock();
    if (answer == Result::Lost) {
      setLost(why);
      return false;
    }
    setStalled(answer == Result::Stalled, why);
  }
}

void Courier::run() {
  SampleQueue::Bytes sample;
  std::unique_lock<std::mutex> lock(mutex_);
  while (awaitWork(lock)) {
    queue_.pop(sample);
    // The sample is already out of the queue, so push() can go on while the reader is busy.
    lock.unlock();
    std::string why;
    const Result result = reader_->push(sample.data(), sample.size(), why);
    lock.lock();
    if (result == Result::Lost) {
      setLost(why);
      return;
    }
    // A refusal is still an answer, so it ends a stall.
    setStalled(result == Result::Stalled, why);
    if (result == Result::Refused && !refusalReported_)
      report(writer_ + ": " + readerName_ + " refused a sample (" + why + ")");
    if (result == Result::Refused) refusalReported_ = true;
  }
}

}  // namespace RTC
