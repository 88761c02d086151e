// A connection's "timestamp_policy" property: which side stamps tm of its samples, and when.
#ifndef RTM_SRC_TIMESTAMPPOLICY_H
#define RTM_SRC_TIMESTAMPPOLICY_H

#include <rtm/idl/RTCRemoteSkel.h>

#include <rtm/PortBase.h>

#include <string>

namespace RTC {

// At the out-port: once per write() call (on_write) or just before each send (on_send).
enum class OutPortStamp { None, OnWrite, OnSend };

struct TimestampPolicy {
  OutPortStamp out = OutPortStamp::None;
  InPortStamp in = InPortStamp::None;
};

// Reads timestamp_policy from the connection properties (absent: no stamping). False, with
// error set, for any other value than on_write, on_send, on_received and on_read.
bool timestampPolicy(const RTCRemote::PropertyList& properties, TimestampPolicy& policy,
                     std::string& error);

// Overwrites tm of an encoded sample (see <rtm/CdrCodec.h>) of a type whose first member is tm:
// the two unsigned longs after the byte-order octet, in the sample's byte order.
void stampEncoded(unsigned char* data, unsigned long size, CORBA::ULong sec, CORBA::ULong nsec);

}  // namespace RTC

#endif
