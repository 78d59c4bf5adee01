/*
 * Appends text through the stream's window, then writes a 0 byte just past the data without moving
 * the write pointer, so the next append overwrites it. reserve calls the stream's overrun
 * directly, as a friend, to get a window of a given size. appendVf formats straight into the
 * window, retrying with more room until the whole result fits.
 */
#include "rdr/StrWriter.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "plat/Utf8.h"

namespace rdr {

void StrWriter::reserve(int size) {
  if (os_->end_ - os_->ptr_ >= size)
    return;
  os_->overrun(size, 1);
  if (os_->end_ - os_->ptr_ < size)
    throw OutStreamFull();
}

void StrWriter::terminate() {
  reserve(1);
  *os_->ptr_ = 0;
}

StrWriter& StrWriter::append(const char* s, int len) {
  if (s) {
    size_t n = len < 0 ? strlen(s) : strnlen(s, static_cast<size_t>(len));
    if (n > INT_MAX)
      throw OutStreamFull();
    os_->writeBytes(s, static_cast<int>(n));
  }
  terminate();
  return *this;
}

StrWriter& StrWriter::appendf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  try {
    appendVf(format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  return *this;
}

StrWriter& StrWriter::appendVf(const char* format, va_list args) {
  if (!format) {
    terminate();
    return *this;
  }
  size_t formatLen = strlen(format);
  // The first try reserves room for a result as long as the format plus its 0; for example, "%d"
  // reserves 3 bytes.
  int guess = formatLen > INT_MAX - 1 ? INT_MAX - 1 : static_cast<int>(formatLen);
  for (;;) {
    reserve(guess + 1);
    ptrdiff_t room = os_->end_ - os_->ptr_;
    va_list copy;
    // vsnprintf consumes the va_list, so each try formats from a fresh copy.
    va_copy(copy, args);
    int n = vsnprintf(reinterpret_cast<char*>(os_->ptr_), static_cast<size_t>(room), format, copy);
    va_end(copy);
    if (n < 0) {
      // An encoding error or a result beyond INT_MAX: more room cannot help.
      throw plat::SystemException("vsnprintf", errno);
    }
    // If n equals room, the last byte was lost to the 0. The loop then reserves n+1 bytes and
    // formats again.
    if (n < room) {
      os_->setPtr(os_->ptr_ + n);  // vsnprintf's 0 byte stays after the data
      return *this;
    }
    if (n == INT_MAX)
      throw OutStreamFull();
    guess = n;
  }
}

StrWriter& StrWriter::appendChar(int codePoint, int count) {
  if (count < 1)
    return *this;
  // Code points 0 to 127 are one UTF-8 byte each and skip the encoder.
  if (codePoint >= 0 && codePoint <= 127) {
    for (int i = 0; i < count; i++)
      os_->writeU8(static_cast<u8>(codePoint));
  } else {
    for (int i = 0; i < count; i++) {
      char bytes[4];
      char* cursor = bytes;
      plat::utf8Encode(static_cast<uint32_t>(codePoint), cursor);
      os_->writeBytes(bytes, static_cast<int>(cursor - bytes));
    }
  }
  terminate();
  return *this;
}

}  // namespace rdr
