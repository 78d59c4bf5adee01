/*
 * Implements the generic write paths over the window. Bulk writes and skips copy or move in chunks
 * of whatever room is left, and call overrun only when the window is full. They throw
 * OutStreamFull when overrun gives no room.
 */
#include "rdr/OutStream.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace rdr {

OutStream::~OutStream() = default;

void OutStream::makeRoom(int itemSize) {
  // Both tests are needed, because overrun may report one item yet leave fewer than itemSize
  // bytes.
  if (overrun(itemSize, 1) < 1 || end_ - ptr_ < itemSize)
    throw OutStreamFull();
}

void OutStream::writeBytes(const void* data, int len) {
  const u8* in = static_cast<const u8*>(data);
  while (len > 0) {
    ptrdiff_t room = end_ - ptr_;
    int chunk;
    if (room >= len) {
      chunk = len;
    } else if (room > 0) {
      chunk = static_cast<int>(room);
    } else {
      // This asks for room for len one-byte items; a stream may give less, and the loop copies
      // what fits.
      int items = overrun(1, len);
      chunk = static_cast<int>(std::min<ptrdiff_t>(items, end_ - ptr_));
      if (chunk < 1)
        throw OutStreamFull();
    }
    memcpy(ptr_, in, static_cast<size_t>(chunk));
    ptr_ += chunk;
    in += chunk;
    len -= chunk;
  }
}

int OutStream::unflushedBytes() {
  OutStream* underlying = getUnderlying();
  return underlying == this ? 0 : underlying->unflushedBytes();
}

void OutStream::writeString(const char* s, u32 maxLen) {
  // The length is bounded so it fits the int that writeBytes takes.
  size_t limit = std::min<u32>(maxLen, 0x7FFFFFFFu);
  u32 len = s ? static_cast<u32>(strnlen(s, limit)) : 0;
  writeU32(len);
  writeBytes(s, static_cast<int>(len));
}

void OutStream::writeShortString(const char* s) {
  u8 len = s ? static_cast<u8>(strnlen(s, 255)) : 0;
  writeU8(len);
  writeBytes(s, len);
}

void OutStream::advance(int n) {
  while (n > 0) {
    if (end_ - ptr_ < 1) {
      overrun(1, n);
      if (end_ - ptr_ < 1)
        throw OutStreamFull();
    }
    int chunk = static_cast<int>(std::min<ptrdiff_t>(n, end_ - ptr_));
    ptr_ += chunk;
    n -= chunk;
  }
}

void OutStream::setPtr(u8* p) {
  PLAT_ASSERT(p >= ptr_ && p <= end_);
  ptr_ = p;
}

}  // namespace rdr
