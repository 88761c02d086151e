/*
 * Queues samples in arrival order within a sample count and a byte total, and passes emptied
 * buffers through a short spare list so that later pushes can reuse their capacity.
 */
#include "SampleQueue.h"

#include <utility>

namespace RTC {
namespace {
constexpr std::size_t kSpareBuffers = 4;
}

std::size_t SampleQueue::push(const unsigned char* data, std::size_t size) {
  std::size_t dropped = 0;
  // An oversized sample still goes in, alone. With a 100-byte limit, 60 and 30 held and 50
  // arriving, only the 60 gives way.
  while (!samples_.empty() && (samples_.size() >= maxSamples_ || bytes_ + size > maxBytes_)) {
    bytes_ -= samples_.front().size();
    recycle(std::move(samples_.front()));
    samples_.pop_front();
    ++dropped;
  }
  Bytes buffer;
  if (!spare_.empty()) {
    buffer = std::move(spare_.back());
    spare_.pop_back();
  }
  buffer.assign(data, data + size);
  samples_.push_back(std::move(buffer));
  bytes_ += size;
  return dropped;
}

void SampleQueue::pop(Bytes& out) {
  bytes_ -= samples_.front().size();
  out.swap(samples_.front());
  recycle(std::move(samples_.front()));  // out's old buffer
  samples_.pop_front();
}

void SampleQueue::recycle(Bytes&& buffer) {
  if (spare_.size() < kSpareBuffers) spare_.push_back(std::move(buffer));
}

}  // namespace RTC
