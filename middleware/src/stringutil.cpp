/*
 * Converts text to typed values behind stringTo<T>, reporting bad input by returning false.
 * Integers are parsed in the widest type of their signedness and narrowed after a range check;
 * floating types use the C function of their own width. The target is assigned only on success, so
 * a caller's default survives a bad text.
 */
#include <coil/stringutil.h>
#include <strings.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace coil {
namespace {

// True for an empty rest too, so "12" and "12 " pass while "12x" does not.
bool onlyBlanks(const char* p) {
  while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
  return *p == '\0';
}

template <typename T>
bool toSigned(T& val, const char* str) {
  if (str == nullptr) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it, so an old ERANGE would reject a good
  // number.
  errno = 0;
  // Base 10 is fixed: "010" is ten, and "0x10" stops at the x and is refused.
  const long long parsed = std::strtoll(str, &end, 10);
  if (end == str || errno == ERANGE || !onlyBlanks(end)) return false;
  // For a 16-bit short, "40000" parses but exceeds 32767 and is refused instead of wrapping.
  if (parsed < std::numeric_limits<T>::min() || parsed > std::numeric_limits<T>::max())
    return false;
  val = static_cast<T>(parsed);
  return true;
}

template <typename T>
bool toUnsigned(T& val, const char* str) {
  if (str == nullptr) return false;
  // Blanks are skipped here, as strtoull would do, so that the sign test also catches " -1".
  const char* p = str;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (*p == '-') return false;  // strtoull would wrap it around
  char* end = nullptr;
  errno = 0;
  const unsigned long long parsed = std::strtoull(p, &end, 10);
  if (end == p || errno == ERANGE || !onlyBlanks(end)) return false;
  if (parsed > std::numeric_limits<T>::max()) return false;
  val = static_cast<T>(parsed);
  return true;
}

template <typename T>
bool toFloating(T& val, const char* str, T (*convert)(const char*, char**)) {
  if (str == nullptr) return false;
  char* end = nullptr;
  errno = 0;
  const T parsed = convert(str, &end);
  if (end == str || !onlyBlanks(end)) return false;
  // As a float, "1e50" is refused and "1e-50" accepted; "inf" sets no ERANGE and passes.
  if (errno == ERANGE && std::isinf(parsed)) return false;  // overflow; underflow is kept
  val = parsed;
  return true;
}

}  // namespace

template <>
bool stringTo<std::string>(std::string& val, const char* str) {
  if (str == nullptr) return false;
  val = str;
  return true;
}

template <>
bool stringTo<bool>(bool& val, const char* str) {
  if (str == nullptr) return false;
  // Words match in any case, but unlike numbers they allow no blanks: "true " is refused.
  if (strcasecmp(str, "true") == 0 || std::strcmp(str, "1") == 0) {
    val = true;
    return true;
  }
  if (strcasecmp(str, "false") == 0 || std::strcmp(str, "0") == 0) {
    val = false;
    return true;
  }
  return false;
}

template <>
bool stringTo<short>(short& val, const char* str) {
  return toSigned(val, str);
}
template <>
bool stringTo<int>(int& val, const char* str) {
  return toSigned(val, str);
}
template <>
bool stringTo<long>(long& val, const char* str) {
  return toSigned(val, str);
}
template <>
bool stringTo<long long>(long long& val, const char* str) {
  return toSigned(val, str);
}
template <>
bool stringTo<unsigned short>(unsigned short& val, const char* str) {
  return toUnsigned(val, str);
}
template <>
bool stringTo<unsigned int>(unsigned int& val, const char* str) {
  return toUnsigned(val, str);
}
template <>
bool stringTo<unsigned long>(unsigned long& val, const char* str) {
  return toUnsigned(val, str);
}
template <>
bool stringTo<unsigned long long>(unsigned long long& val, const char* str) {
  return toUnsigned(val, str);
}
template <>
bool stringTo<float>(float& val, const char* str) {
  return toFloating(val, str, std::strtof);
}
template <>
bool stringTo<double>(double& val, const char* str) {
  return toFloating(val, str, std::strtod);
}

}  // namespace coil
