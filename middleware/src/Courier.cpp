#include "Courier.h"

#include <utility>

namespace RTC {
namespace {

// A reader that keeps up never loses a sample; one that stalls gets the newest of them.
constexpr std::size_t kQueuedSamples = 128;
constexpr std::size_t kQueuedBytes = 16 << 20;

}  // namespace

Courier::Courier(std::unique_ptr<Sink> reader, std::chrono::milliseconds retry_pause)
    : reader_(std::move(reader)),
      retryPause_(retry_pause),
      queue_(kQueuedSamples, kQueuedBytes),
      thread_([this] { run(); }) {}

Courier::~Courier() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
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
  if (!stalled_) wake_.notify_one();
  if (refused_) {
    refused_ = false;
    why = refusedWhy_;
    return Result::Refused;
  }
  if (stalled_) {
    why = stallWhy_;
    return Result::Stalled;
  }
  return Result::Taken;
}

bool Courier::awaitWork(std::unique_lock<std::mutex>& lock) {
  for (;;) {
    if (stopping_) return false;
    if (!stalled_) {
      if (!queue_.empty()) return true;
      wake_.wait(lock);
      continue;
    }
    if (wake_.wait_for(lock, retryPause_, [this] { return stopping_; })) return false;
    lock.unlock();
    std::string why;
    const Result answer = reader_->answer(why);
    lock.lock();
    if (answer == Result::Lost) {
      lost_ = true;
      lostWhy_ = why;
      return false;
    }
    stalled_ = answer == Result::Stalled;
  }
}

void Courier::run() {
  SampleQueue::Bytes sample;
  std::unique_lock<std::mutex> lock(mutex_);
  while (awaitWork(lock)) {
    queue_.pop(sample);
    lock.unlock();
    std::string why;
    const Result result = reader_->push(sample.data(), sample.size(), why);
    lock.lock();
    switch (result) {
      case Result::Taken:
        break;
      case Result::Refused:
        refused_ = true;
        refusedWhy_ = why;
        break;
      case Result::Stalled:
        stalled_ = true;
        stallWhy_ = why;
        break;
      case Result::Lost:
        lost_ = true;
        lostWhy_ = why;
        return;
    }
  }
}

}  // namespace RTC
