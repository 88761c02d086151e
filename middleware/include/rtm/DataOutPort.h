// RTC::OutPort<T>: a data out-port sending each written sample to every connection.
#ifndef RTM_DATAOUTPORT_H
#define RTM_DATAOUTPORT_H

#include <rtm/CdrCodec.h>
#include <rtm/PortBase.h>
#include <rtm/TimeStamp.h>

#include <mutex>

namespace RTC {

template <class DataType>
class OutPort : public OutPortBase {
 public:
  OutPort(const char* name, DataType& value)
      : OutPortBase(name, cdr::dataTypeName<DataType>(), stamp::IsTimed<DataType>::value),
        value_(value) {}

  // Sends the bound value.
  bool write() { return write(value_); }

  // Hands value to every connection without waiting for the readers: each connection to a reader
  // delivers on a thread of its own, in order. A reader that does not answer within the call
  // time-out (the manager's dataport.call_timeout) is skipped, its newest samples kept, until it
  // answers again; one that is gone is dropped; each is reported once. True when no connection
  // is stalled or refused a sample. A connection whose timestamp_policy is on_write or on_send
  // carries tm stamped with the system clock (at the call, or as the sample is queued for it);
  // value itself is left as it is.
  virtual bool write(DataType& value) {
    if (!hasConnections()) return true;
    std::lock_guard<std::mutex> lock(mutex_);
    cdr::encode(value, stream_);
    return deliver(static_cast<const unsigned char*>(stream_.bufPtr()), stream_.bufSize());
  }

 private:
  DataType& value_;
  std::mutex mutex_;  // guards stream_
  cdrMemoryStream stream_;
};

}  // namespace RTC

// Stamps data.tm with the system clock (nsec at microsecond resolution).
template <class DataType>
void setTimestamp(DataType& data) {
  RTC::stamp::now(data.tm.sec, data.tm.nsec);
}

#endif
