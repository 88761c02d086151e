// Samples on the wire: a CDR encapsulation of the data type (byte-order octet, then the struct).
// Used by the ports and by tools that inject or print samples.
#ifndef RTM_CDRCODEC_H
#define RTM_CDRCODEC_H

#include <rtm/idl/BasicDataTypeSkel.h>

#include <cstring>
#include <string>
#include <typeinfo>

namespace RTC {
namespace cdr {

// Repository id of the IDL type whose C++ mapping is type, e.g. "IDL:RTC/TimedDouble:1.0".
std::string repositoryId(const std::type_info& type);

template <class T>
const std::string& dataTypeName() {
  static const std::string name = repositoryId(typeid(T));
  return name;
}

// Encodes into stream, reusing its buffer: stream.bufPtr() / stream.bufSize() hold the sample.
template <class T>
void encode(const T& value, cdrMemoryStream& stream) {
  stream.rewindPtrs();
  stream.marshalOctet(omni::myByteOrder);
  value >>= stream;
}

// Booleans arrive as raw octets: anything but 0 and 1 would make an invalid bool.
template <class T>
bool booleansValid(const T&) {
  return true;
}
inline bool booleansValid(const RTC::TimedBooleanSeq& value) {
  for (CORBA::ULong i = 0; i < value.data.length(); ++i) {
    unsigned char octet;
    std::memcpy(&octet, &value.data.get_buffer()[i], 1);
    if (octet > 1) return false;
  }
  return true;
}

// Decodes one whole sample; on failure returns false, leaves out unspecified and says why in error.
template <class T>
bool decode(const unsigned char* data, unsigned long size, T& out, std::string& error) {
  if (size == 0) {
    error = "empty sample";
    return false;
  }
  try {
    cdrEncapsulationStream stream(data, static_cast<CORBA::ULong>(size), true);
    out <<= stream;
    if (stream.checkInputOverrun(1, 1)) {
      error = "trailing bytes after the sample";
      return false;
    }
    if (!booleansValid(out)) {
      error = "boolean other than 0 or 1";
      return false;
    }
    return true;
  } catch (const CORBA::SystemException& e) {
    error = std::string("does not decode (") + e._name() + ")";
  } catch (...) {
    error = "does not decode";
  }
  return false;
}

}  // namespace cdr
}  // namespace RTC

#endif
