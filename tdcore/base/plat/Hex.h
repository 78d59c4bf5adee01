// Conversion between bytes and hexadecimal text, and a hex dump to standard
// error for debugging.
#pragma once

#include "plat/MBuf.h"
#include "plat/String.h"

namespace plat {

// The value of one hexadecimal digit (either case), or -1.
constexpr int hexDigitValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// The digit of a nibble: '0' to '9', then 'a' to 'f'. Any other value is a
// failed assertion.
char intToHexDigit(int nibble);

// 2 x length lower-case digits.
String binToHex(int length, const unsigned char* bytes);
inline String binToHex(const MBuf<unsigned char>& buf) { return binToHex(buf.length(), buf.data()); }

// Decodes `count` bytes from 2 x count digits (either case), high nibble
// first; false at the first character that is not a hex digit (the end of
// the text included).
[[nodiscard]] bool hexToBin(const char* hex, int count, unsigned char* out);

// Decodes a whole text of an even number of digits into `out`. On failure
// `out` keeps what it held; on success it holds the new bytes and is no
// longer marked secure.
[[nodiscard]] bool hexToBin(const char* hex, MBuf<unsigned char>& out);

// The bytes of a hex text; throws plat::Exception "Bad hex string".
MBuf<unsigned char> hexToBuf(const char* hex);

// Writes `length` bytes to standard error, 16 a line, as hex and as
// characters. A null prefix puts the offset at the start of the line.
void hexDump(const void* data, int length, const char* firstPrefix = nullptr,
             const char* laterPrefix = nullptr);
inline void hexDump(const MBuf<unsigned char>& buf, const char* firstPrefix = nullptr,
                    const char* laterPrefix = nullptr) {
  hexDump(buf.data(), buf.length(), firstPrefix, laterPrefix);
}

}  // namespace plat
