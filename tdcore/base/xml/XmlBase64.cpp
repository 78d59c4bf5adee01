/*
 * Base64 encoding and decoding for the XML module, using the standard alphabet and '=' padding.
 * encode and the buffer-returning decode write into one heap buffer owned by the coder, which
 * reserve grows and release frees, so each such call overwrites what the previous one returned.
 * decodedSize scans the text once to size the output, then decode fills a buffer of that size.
 * White space in the input is skipped, and any other character outside the alphabet and '=' is an
 * error.
 */
#include "xml/XmlBase64.h"

#include <cstdlib>
#include <cstring>

#include "plat/Exception.h"
#include "xml/XmlInternal.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0-63 for the alphabet, 64 for '=', 65 for white space, 66 for anything else.
int classify(unsigned char c) {
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  if (c == '=')
    return 64;
  if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
    return 65;
  return 66;
}

void setCode(XmlError* code, XmlError value) {
  if (code)
    *code = value;
}

}  // namespace

int XmlBase64::encodedLength(int n, bool formatted) {
  if (n < 0)
    n = 0;
  // Rounds n up to whole groups of 4 characters and adds 1 for the NUL: n = 4 gives (3 / 3) * 4 +
  // 5 = 9, which is 8 characters and the NUL; n = 0 gives 5, because -1 / 3 truncates to 0.
  // Formatted text adds one line feed per 54 input bytes, which is 18 groups.
  long long length = (static_cast<long long>(n) - 1) / 3 * 4 + 5;
  if (formatted)
    length += n / 54;
  // Above this the encoded text would not fit the signed 32-bit size.
  PLAT_ASSERT(length <= 0x7FFFFFFF);
  return static_cast<int>(length);
}

void XmlBase64::reserve(int size) {
  // Only grows; a larger request frees the old buffer without copying it, so its contents are
  // lost.
  if (size <= capacity_ && buffer_)
    return;
  free(buffer_);
  buffer_ = static_cast<unsigned char*>(xmlimpl::alloc(static_cast<size_t>(size)));
  capacity_ = size;
}

const char* XmlBase64::encode(const unsigned char* data, int n, bool formatted) {
  // Null data is encoded as empty input and gives the empty text.
  if (!data || n < 0)
    n = 0;
  reserve(encodedLength(n, formatted));
  char* o = reinterpret_cast<char*>(buffer_);
  int groups = 0;
  int i = 0;
  for (; i + 3 <= n; i += 3) {
    unsigned v = (unsigned(data[i]) << 16) | (unsigned(data[i + 1]) << 8) | data[i + 2];
    *o++ = kAlphabet[(v >> 18) & 63];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = kAlphabet[(v >> 6) & 63];
    *o++ = kAlphabet[v & 63];
    // A line feed follows every 18th full group, which is 72 characters; the padded last group
    // never gets one.
    if (formatted && ++groups % 18 == 0)
      *o++ = '\n';
  }
  if (n - i == 1) {
    // One byte left gives two characters and "=="; for example, 'M' (0x4D) gives "TQ==".
    unsigned v = unsigned(data[i]) << 16;
    *o++ = kAlphabet[(v >> 18) & 63];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = '=';
    *o++ = '=';
  } else if (n - i == 2) {
    unsigned v = (unsigned(data[i]) << 16) | (unsigned(data[i + 1]) << 8);
    *o++ = kAlphabet[(v >> 18) & 63];
    *o++ = kAlphabet[(v >> 12) & 63];
    *o++ = kAlphabet[(v >> 6) & 63];
    *o++ = '=';
  }
  *o = '\0';
  return reinterpret_cast<const char*>(buffer_);
}

int XmlBase64::decodedSize(const char* text, XmlError* code) {
  setCode(code, XmlErrorNone);
  if (!text)
    return 0;
  long count = 0;
  long pads = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    int c = classify(*p);
    if (c == 65)
      continue;
    if (c == 66) {
      setCode(code, XmlErrorBase64DecodeIllegalCharacter);
      return 0;
    }
    ++count;
    // An '=' followed by another significant character resets the pad count, so "TWE=" counts 4
    // characters with 1 pad.
    pads = c == 64 ? pads + 1 : 0;  // only the '=' that end the text count
  }
  if (count % 4 != 0)
    setCode(code, XmlErrorBase64DataSizeIsNotMultipleOf4);
  // Every 4 characters give 3 bytes: "TWE=" gives (4 - 1) * 3 / 4 = 2.
  long size = (count - pads) * 3 / 4;
  return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
}

bool XmlBase64::decode(const char* text, unsigned char* buffer, int length, XmlError* code) {
  setCode(code, XmlErrorNone);
  if (!text)
    return true;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  int written = 0;
  for (;;) {
    int values[4];
    int got = 0;
    while (got < 4) {
      int c = 0;
      while (*p && (c = classify(*p)) == 65)
        ++p;
      // Text that ends exactly at a group boundary succeeds without a code; this includes empty
      // and all-blank text.
      if (!*p && got == 0)
        return true;
      if (*p && c == 66) {
        setCode(code, XmlErrorBase64DecodeIllegalCharacter);
        return false;
      }
      // A short group of 2 or 3 characters gives 1 or 2 bytes, and a single character gives none.
      // Decoding stops here, so anything after the first '=' is ignored. Text that ends without
      // '=', or that fills less than length, still returns true but sets the truncated warning.
      if (!*p || c == 64) {
        // '=' or a short group: write what the group holds so far.
        int bytes = got >= 2 ? got - 1 : 0;
        if (written + bytes > length) {
          setCode(code, XmlErrorBase64DecodeBufferTooSmall);
          return false;
        }
        unsigned v = 0;
        for (int k = 0; k < got; ++k)
          v |= unsigned(values[k]) << (18 - 6 * k);
        for (int k = 0; k < bytes; ++k)
          buffer[written++] = static_cast<unsigned char>(v >> (16 - 8 * k));
        if (*p == '\0' || written != length)
          setCode(code, XmlErrorBase64DecodeTruncatedData);
        return true;
      }
      values[got++] = c;
      ++p;
    }
    // A full group needs room for all 3 bytes; otherwise the call fails with nothing more written.
    if (written + 3 > length) {
      setCode(code, XmlErrorBase64DecodeBufferTooSmall);
      return false;
    }
    unsigned v = (unsigned(values[0]) << 18) | (unsigned(values[1]) << 12) |
                 (unsigned(values[2]) << 6) | unsigned(values[3]);
    buffer[written++] = static_cast<unsigned char>(v >> 16);
    buffer[written++] = static_cast<unsigned char>(v >> 8);
    buffer[written++] = static_cast<unsigned char>(v);
  }
}

const unsigned char* XmlBase64::decode(const char* text, int* size, XmlError* code) {
  setCode(code, XmlErrorNone);
  // Null text gives a one-byte buffer holding 0 and a size of 0, not null.
  if (!text) {
    if (size)
      *size = 0;
    reserve(1);
    buffer_[0] = 0;
    return buffer_;
  }
  int n = decodedSize(text, code);
  if (size)
    *size = n;
  // Empty, all-blank or illegal text gives size 0 and null.
  if (n == 0)
    return nullptr;
  // One byte more than the data, so the result is NUL-terminated.
  reserve(n + 1);
  buffer_[n] = 0;
  if (!decode(text, buffer_, n, code))
    return nullptr;
  return buffer_;
}

void XmlBase64::release() {
  free(buffer_);
  buffer_ = nullptr;
  capacity_ = 0;
}
