#include "io/EndpointName.h"

#include <cstring>

namespace io {

namespace {

bool keptAsIs(unsigned char c) {
  if (c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
    return true;
  return c != '\0' && strchr("~ !$&'()*+,-.;=_", c) != nullptr;
}

}  // namespace

std::string escapeName(const char* text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  if (!text)
    return out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
    if (keptAsIs(*p)) {
      out += static_cast<char>(*p);
    } else {
      out += '%';
      out += kHex[*p >> 4];
      out += kHex[*p & 0x0F];
    }
  }
  return out;
}

}  // namespace io
