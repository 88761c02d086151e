/*
 * Reads a connection's stamping choice from its properties, and writes a time into an already
 * encoded sample. The choice names at most one side; the stamp is patched in place, without
 * decoding the sample.
 */
#include "TimestampPolicy.h"

#include <cstring>

namespace RTC {
namespace {

constexpr unsigned long kSecOffset = 4;  // after the byte-order octet, aligned for an ulong
constexpr unsigned long kStampEnd = kSecOffset + 8;

CORBA::ULong inByteOrder(CORBA::ULong value, bool little_endian) {
  const bool native_little = omni::myByteOrder != 0;
  // Swaps only when sample and host differ in byte order; 1 then becomes 0x01000000.
  return little_endian == native_little ? value : __builtin_bswap32(value);
}

}  // namespace

bool timestampPolicy(const RTCRemote::PropertyList& properties, TimestampPolicy& policy,
                     std::string& error) {
  policy = TimestampPolicy();
  for (CORBA::ULong i = 0; i < properties.length(); ++i) {
    if (std::strcmp(properties[i].name.in(), "timestamp_policy") != 0) continue;
    const std::string value = properties[i].value.in();
    // A repeated property starts afresh, so the last one decides, though a bad value in any of
    // them fails the whole call.
    policy = TimestampPolicy();
    if (value == "on_write") {
      policy.out = OutPortStamp::OnWrite;
    } else if (value == "on_send") {
      policy.out = OutPortStamp::OnSend;
    } else if (value == "on_received") {
      policy.in = InPortStamp::OnReceived;
    } else if (value == "on_read") {
      policy.in = InPortStamp::OnRead;
    } else {
      error =
          "timestamp_policy \"" + value + "\" is none of on_write, on_send, on_received, on_read";
      return false;
    }
  }
  return true;
}

void stampEncoded(unsigned char* data, unsigned long size, CORBA::ULong sec, CORBA::ULong nsec) {
  // Bytes 4 to 11 are overwritten, so a sample shorter than 12 bytes is left as it is.
  if (size < kStampEnd) return;
  const bool little_endian = data[0] != 0;
  const CORBA::ULong words[2] = {inByteOrder(sec, little_endian), inByteOrder(nsec, little_endian)};
  std::memcpy(data + kSecOffset, words, sizeof words);
}

}  // namespace RTC
