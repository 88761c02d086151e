// The samples waiting to go out on one connection: in order, bounded, the oldest giving way.
#ifndef RTM_SRC_SAMPLEQUEUE_H
#define RTM_SRC_SAMPLEQUEUE_H

#include <cstddef>
#include <deque>
#include <vector>

namespace RTC {

class SampleQueue {
 public:
  using Bytes = std::vector<unsigned char>;

  // Holds at most max_samples samples and, past the first, at most max_bytes in all.
  SampleQueue(std::size_t max_samples, std::size_t max_bytes)
      : maxSamples_(max_samples > 0 ? max_samples : 1), maxBytes_(max_bytes) {}

  // Appends a copy; when full the oldest samples give way. Returns how many gave way.
  std::size_t push(const unsigned char* data, std::size_t size);
  bool empty() const { return samples_.empty(); }
  std::size_t size() const { return samples_.size(); }
  // Moves the oldest sample into out (whose old buffer is kept for reuse). Queue must not be empty.
  void pop(Bytes& out);
  // Gives a buffer back for later pushes, so a steady flow allocates nothing.
  void recycle(Bytes&& buffer);

 private:
  const std::size_t maxSamples_;
  const std::size_t maxBytes_;
  std::deque<Bytes> samples_;
  std::size_t bytes_ = 0;
  std::vector<Bytes> spare_;
};

}  // namespace RTC

#endif
