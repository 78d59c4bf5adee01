// Helpers of the digest tests: hex text and byte strings.
#pragma once

#include <span>
#include <string>

#include "plat/Hex.h"
#include "rdr/Types.h"

namespace cryptotest {

inline std::span<const rdr::u8> bytes(const std::string& s) {
  return {reinterpret_cast<const rdr::u8*>(s.data()), s.size()};
}

inline std::string hex(const rdr::u8* data, int length) { return plat::binToHex(length, data).c_str(); }

inline std::string unhex(const char* text) {
  plat::MBuf<unsigned char> buf = plat::hexToBuf(text);
  return std::string(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(buf.length()));
}

}  // namespace cryptotest
