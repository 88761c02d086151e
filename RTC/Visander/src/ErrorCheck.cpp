#include "ErrorCheck.h"

#include <cstdint>
#include <sstream>
#include <stdexcept>

namespace {
// U+3000 IDEOGRAPHIC SPACE in UTF-8, spelled as bytes so that no source or execution character set
// can change it.
const char IDEOGRAPHIC_SPACE[] = "\xE3\x80\x80";
}  // namespace

std::string errorCheckMessage(const char* callText, HRESULT result) {
  std::stringstream ss;
  // The 32-bit pattern, whatever width HRESULT has on the platform.
  ss << "failed" << IDEOGRAPHIC_SPACE << callText << " " << std::hex
     << static_cast<std::uint32_t>(result) << std::endl;
  return ss.str();
}

void throwUnlessOk(HRESULT result, const char* callText) {
  if (result != S_OK) {
    throw std::runtime_error(errorCheckMessage(callText, result));
  }
}
