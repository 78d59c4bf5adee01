/*
 * Hex encoding, decoding and dumping; the buffer decoder checks the text's length, then reuses the
 * counted decoder, and hexToBuf turns its failure into an exception.
 */
#include "plat/Hex.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {

char intToHexDigit(int nibble) {
  PLAT_ASSERT(nibble >= 0 && nibble <= 15);
  return "0123456789abcdef"[nibble];
}

String binToHex(int length, const unsigned char* bytes) {
  if (length < 0)
    length = 0;
  char* text = static_cast<char*>(malloc(static_cast<size_t>(length) * 2 + 1));
  if (!text)
    throw Exception("binToHex: out of memory");
  for (int i = 0; i < length; i++) {
    text[2 * i] = intToHexDigit(bytes[i] >> 4);
    text[2 * i + 1] = intToHexDigit(bytes[i] & 15);
  }
  text[2 * static_cast<size_t>(length)] = '\0';
  return String(text);
}

bool hexToBin(const char* hex, int count, unsigned char* out) {
  if (!hex)
    return count <= 0;
  for (int i = 0; i < count; i++) {
    // Each digit is checked before the next is read, so a text that ends early stops at its
    // terminating NUL and is never read past it.
    int high = hexDigitValue(hex[2 * i]);
    if (high < 0)
      return false;
    int low = hexDigitValue(hex[2 * i + 1]);
    if (low < 0)
      return false;
    out[i] = static_cast<unsigned char>(high << 4 | low);
  }
  return true;
}

bool hexToBin(const char* hex, MBuf<unsigned char>& out) {
  if (!hex)
    return false;
  size_t len = strlen(hex);
  // An odd length cannot make whole bytes, and the cap keeps the byte count within int.
  if (len % 2 != 0 || len / 2 > 0x7fffffff)
    return false;
  int count = static_cast<int>(len / 2);
  // At least one byte is allocated, so an empty text still gives a valid buffer of length 0.
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[count > 0 ? count : 1]);
  if (!hexToBin(hex, count, bytes.get()))
    return false;
  out.adopt(std::move(bytes), count);
  out.setSecure(false);
  return true;
}

MBuf<unsigned char> hexToBuf(const char* hex) {
  MBuf<unsigned char> buf;
  if (!hexToBin(hex, buf))
    throw Exception("Bad hex string");
  return buf;
}

void hexDump(const void* data, int length, const char* firstPrefix, const char* laterPrefix) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  for (int offset = 0; offset < length; offset += 16) {
    const char* prefix = offset == 0 ? firstPrefix : laterPrefix;
    if (prefix)
      fputs(prefix, stderr);
    else
      fprintf(stderr, "%04x ", offset);
    // The last line may be short: for 20 bytes the second line shows 4 bytes and 12 blank columns,
    // so its characters line up with the first line's.
    int n = length - offset < 16 ? length - offset : 16;
    for (int i = 0; i < 16; i++) {
      if (i < n)
        fprintf(stderr, "%02x ", bytes[offset + i]);
      else
        fputs("   ", stderr);
      if (i % 4 == 3)
        fputc(' ', stderr);
    }
    for (int i = 0; i < n; i++) {
      unsigned char c = bytes[offset + i];
      fputc(c >= 32 && c <= 126 ? c : '.', stderr);
    }
    fputc('\n', stderr);
  }
  fflush(stderr);
}

}  // namespace plat
