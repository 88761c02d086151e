// RTC::InPort<T>: a data in-port with a ring buffer of received samples.
#ifndef RTM_DATAINPORT_H
#define RTM_DATAINPORT_H

#include <rtm/CdrCodec.h>
#include <rtm/PortBase.h>
#include <rtm/TimeStamp.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace RTC {

// One buffer takes the samples of every connection. When it is full a new sample overwrites the
// oldest one. Blocking reads and writes are not supported: read_block, write_block and the
// time-outs are accepted and ignored.
template <class DataType>
class InPort : public InPortBase {
 public:
  InPort(const char* name, DataType& value, int bufsize = 64, bool read_block = false,
         bool write_block = false, int read_timeout = 0, int write_timeout = 0)
      : InPortBase(name, cdr::dataTypeName<DataType>(), stamp::IsTimed<DataType>::value),
        value_(value),
        buffer_(bufsize > 0 ? static_cast<std::size_t>(bufsize) : 1),
        stampOnRead_(buffer_.size(), false) {
    (void)read_block;
    (void)write_block;
    (void)read_timeout;
    (void)write_timeout;
  }

  // True while an unread sample is buffered.
  virtual bool isNew() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_ > 0;
  }

  virtual bool isEmpty() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_ == 0;
  }

  // Moves the oldest unread sample into the bound value; false (value untouched) when empty.
  bool read() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ == 0) return false;
    value_ = buffer_[head_];
    if (stampOnRead_[head_]) stamp::stampIfTimed(value_);
    head_ = (head_ + 1) % buffer_.size();
    --count_;
    return true;
  }

  using InPortBase::putEncoded;
  virtual bool putEncoded(const unsigned char* data, unsigned long size, std::string& error,
                          InPortStamp stamp) override {
    DataType sample;
    if (!cdr::decode(data, size, sample, error)) return false;
    if (stamp == InPortStamp::OnReceived) stamp::stampIfTimed(sample);
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t slot;
    if (count_ == buffer_.size()) {
      slot = head_;  // full: the oldest gives way
      head_ = (head_ + 1) % buffer_.size();
    } else {
      slot = (head_ + count_) % buffer_.size();
      ++count_;
    }
    buffer_[slot] = sample;
    stampOnRead_[slot] = stamp == InPortStamp::OnRead;
    return true;
  }

 private:
  DataType& value_;
  std::vector<DataType> buffer_;
  std::vector<bool> stampOnRead_;  // per slot: stamp tm when read() takes it
  std::size_t head_ = 0;           // oldest unread sample
  std::size_t count_ = 0;          // unread samples
  std::mutex mutex_;
};

}  // namespace RTC

#endif
