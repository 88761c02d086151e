// Type-independent parts of the data ports; connections are made from outside.
#ifndef RTM_PORTBASE_H
#define RTM_PORTBASE_H

#include <memory>
#include <string>

namespace RTC {

class PortCore;  // connections and remote object of a port (middleware internal)

class PortBase {
 public:
  virtual ~PortBase();
  PortBase(const PortBase&) = delete;
  PortBase& operator=(const PortBase&) = delete;

  // The name given at construction.
  const char* getName() const;
  // Repository id of the data type, e.g. "IDL:RTC/TimedDouble:1.0".
  const std::string& dataTypeName() const;
  PortCore& core() const { return *core_; }

 protected:
  PortBase(const char* name, const std::string& data_type, bool is_in_port);

 private:
  std::string name_;
  std::string dataType_;
  std::unique_ptr<PortCore> core_;
};

class InPortBase : public PortBase {
 public:
  virtual bool isNew() = 0;
  virtual bool isEmpty() = 0;
  // Decodes one sample (see <rtm/CdrCodec.h>) into the buffer. When it does not decode the buffer
  // is untouched, error says why and the result is false. Called on the connections' threads.
  virtual bool putEncoded(const unsigned char* data, unsigned long size, std::string& error) = 0;

 protected:
  InPortBase(const char* name, const std::string& data_type) : PortBase(name, data_type, true) {}
};

class OutPortBase : public PortBase {
 protected:
  OutPortBase(const char* name, const std::string& data_type) : PortBase(name, data_type, false) {}
  // True when at least one connection exists (cheap: lets write() skip encoding).
  bool hasConnections() const;
  // Sends one encoded sample to every connection; false when one of them did not take it.
  bool deliver(const unsigned char* data, unsigned long size);
};

}  // namespace RTC

#endif
