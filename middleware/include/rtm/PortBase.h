// Type-independent parts of the data ports; connections are made from outside.
#ifndef RTM_PORTBASE_H
#define RTM_PORTBASE_H

#include <memory>
#include <string>

namespace RTC {

class PortCore;  // connections and remote object of a port (middleware internal)
class CoreAccess;

// How an in-port stamps the samples of one connection (its timestamp_policy): not at all, with
// the system clock when they arrive (on_received), or when read() takes them (on_read).
enum class InPortStamp { None, OnReceived, OnRead };

class PortBase {
 public:
  virtual ~PortBase();
  PortBase(const PortBase&) = delete;
  PortBase& operator=(const PortBase&) = delete;

  // The name given at construction.
  const char* getName() const;
  // Repository id of the data type, e.g. "IDL:RTC/TimedDouble:1.0".
  const std::string& dataTypeName() const;
  // True when the data type has a time stamp tm, which a connection may stamp.
  bool timed() const { return timed_; }

 protected:
  PortBase(const char* name, const std::string& data_type, bool is_in_port, bool timed);

 private:
  friend class CoreAccess;  // the middleware's own access to core_

  std::string name_;
  std::string dataType_;
  bool timed_;
  std::unique_ptr<PortCore> core_;
};

class InPortBase : public PortBase {
 public:
  virtual bool isNew() = 0;
  virtual bool isEmpty() = 0;
  // Decodes one sample (see <rtm/CdrCodec.h>) into the buffer, stamped as asked. When it does not
  // decode the buffer is untouched, error says why and the result is false. Called on the
  // connections' threads.
  virtual bool putEncoded(const unsigned char* data, unsigned long size, std::string& error,
                          InPortStamp stamp) = 0;
  bool putEncoded(const unsigned char* data, unsigned long size, std::string& error) {
    return putEncoded(data, size, error, InPortStamp::None);
  }

 protected:
  InPortBase(const char* name, const std::string& data_type, bool timed = false)
      : PortBase(name, data_type, true, timed) {}
};

class OutPortBase : public PortBase {
 protected:
  OutPortBase(const char* name, const std::string& data_type, bool timed = false)
      : PortBase(name, data_type, false, timed) {}
  // True when at least one connection exists (cheap: lets write() skip encoding).
  bool hasConnections() const;
  // Sends one encoded sample to every connection; false when one of them did not take it.
  bool deliver(const unsigned char* data, unsigned long size);
};

}  // namespace RTC

#endif
