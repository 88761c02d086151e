// Text to value conversion used for configuration parameters.
#ifndef COIL_STRINGUTIL_H
#define COIL_STRINGUTIL_H

#include <sstream>
#include <string>

namespace coil {

// Converts the whole text; surrounding blanks are allowed, anything else left over refuses it.
// On refusal val is left as it was.
template <typename To>
bool stringTo(To& val, const char* str) {
  if (str == nullptr) return false;
  std::istringstream in(str);
  To parsed;
  in >> parsed;
  if (in.fail()) return false;
  in >> std::ws;
  if (!in.eof()) return false;
  val = parsed;
  return true;
}

// The text is copied whole, blanks included.
template <>
bool stringTo<std::string>(std::string& val, const char* str);
// "true"/"false"/"1"/"0", any case.
template <>
bool stringTo<bool>(bool& val, const char* str);
// Numbers: decimal, in range of the type, nothing trailing.
template <>
bool stringTo<short>(short& val, const char* str);
template <>
bool stringTo<unsigned short>(unsigned short& val, const char* str);
template <>
bool stringTo<int>(int& val, const char* str);
template <>
bool stringTo<unsigned int>(unsigned int& val, const char* str);
template <>
bool stringTo<long>(long& val, const char* str);
template <>
bool stringTo<unsigned long>(unsigned long& val, const char* str);
template <>
bool stringTo<long long>(long long& val, const char* str);
template <>
bool stringTo<unsigned long long>(unsigned long long& val, const char* str);
template <>
bool stringTo<float>(float& val, const char* str);
template <>
bool stringTo<double>(double& val, const char* str);

}  // namespace coil

#endif
