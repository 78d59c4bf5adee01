/*
 * An output stream with an owned heap buffer, passed to a sink through writeData. Bytes before
 * sent_ have already gone out, sent_ to ptr_ are pending, and ptr_ to end_ is the writable window.
 * offset_ counts the bytes dropped from the front, so length() is the total written. overrun first
 * tries a non-waiting flush. While there is too little room it doubles the buffer up to
 * maxBufSize_ and, once at that limit, waits for the sink. It then moves the pending bytes to the
 * front and reopens the window.
 */
#include "rdr/BufferedOutStream.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "plat/ConfigParameter.h"
#include "plat/Hex.h"

namespace rdr {

namespace {

constexpr int kDefaultBufSize = 16384;
// The writable window never reaches further than this past the write pointer,
// so writers come back to overrun() and pending data moves on at that pace.
constexpr int kWindow = 16384;

// An advanced parameter with a default of 134217728 and a range of 16384 to 2147483647. It is read
// only in the constructor, so a change reaches only streams built later.
plat::IntParameter maxOutBufferSize(
    "MaxOutBufferSize",
    "The maximum number of bytes to buffer internally when writing to slow connections.  "
    "Larger values improve concurrency, smaller values reduce memory usage.  Changes to this "
    "setting affect new connections only.",
    134217728, true, nullptr, 16384, 2147483647);

// A size of 0 or below gives no buffer instead of a zero-byte allocation.
u8* allocate(int size) {
  if (size <= 0)
    return nullptr;
  u8* p = static_cast<u8*>(malloc(static_cast<size_t>(size)));
  if (!p)
    throw std::bad_alloc();
  return p;
}

}  // namespace

BufferedOutStream::BufferedOutStream(int bufSize, int maxBufSize)
    : bufSize_(bufSize < 0 ? kDefaultBufSize : bufSize),
      maxBufSize_(maxBufSize < 0 ? maxOutBufferSize.getValue() : maxBufSize) {
  maxBufSize_ = std::max(maxBufSize_, bufSize_);
  buffer_ = allocate(bufSize_);
  ptr_ = sent_ = buffer_;
  // With a buffer size of 0, end_ equals the null buffer_, so every write goes to overrun.
  end_ = buffer_ + std::min(bufSize_, kWindow);
}

BufferedOutStream::~BufferedOutStream() { free(buffer_); }

void BufferedOutStream::resetWindow() {
  long long used = ptr_ - buffer_;
  end_ = buffer_ + std::min<long long>(used + kWindow, bufSize_);
}

// Offers all pending bytes in one call. Only the bytes the sink accepted are traced and counted as
// sent.
int BufferedOutStream::sendPending(bool needWrite) {
  int pending = static_cast<int>(ptr_ - sent_);
  int n = writeData(sent_, pending, needWrite);
  PLAT_ASSERT(n >= 0 && n <= pending);
  if (n > 0 && trace_)
    plat::hexDump(sent_, n, " --> ", " --> ");
  sent_ += n;
  return n;
}

bool BufferedOutStream::writePending(bool needWrite) {
  while (sent_ < ptr_) {
    if (sendPending(needWrite) == 0)
      return false;
  }
  return true;
}

// offset_ takes in the whole buffer before the pointers go back to the start, so length() is
// unchanged.
bool BufferedOutStream::flushAll(bool needWrite) {
  if (!writePending(needWrite))
    return false;
  offset_ += static_cast<u32>(ptr_ - buffer_);
  ptr_ = sent_ = buffer_;
  return true;
}

bool BufferedOutStream::writeOnce(bool needWrite) { return sendPending(needWrite) > 0; }

// Uses waiting writes only when blocking_ is set. If a non-waiting write takes nothing, the
// pending bytes and the pointers stay as they are.
void BufferedOutStream::flush() {
  while (sent_ < ptr_) {
    if (sendPending(blocking_) == 0)
      break;
  }
  if (sent_ == ptr_) {
    offset_ += static_cast<u32>(sent_ - buffer_);
    ptr_ = sent_ = buffer_;
  }
}

int BufferedOutStream::overrun(int itemSize, int nItems) {
  PLAT_ASSERT(itemSize > 0);
  nItems = std::max(nItems, 1);
  // A stream without a buffer can never take an item.
  if (bufSize_ == 0)
    throw OutStreamFull();
  if (itemSize > maxBufSize_)
    throw plat::Exception("BufferedOutStream overrun: buffer size exceeded");

  // A non-waiting attempt whose result is ignored; any bytes it sends add to the reclaimable room
  // at the front.
  flushAll(false);

  // Free room: after the write pointer plus what was already sent.
  auto freeRoom = [this] { return (buffer_ + bufSize_ - ptr_) + (sent_ - buffer_); };
  // Example: with a size of 16384, sent_ at 10000 and ptr_ at 16000, the free room is 384 + 10000
  // = 10384.
  while (itemSize > freeRoom()) {
    if (bufSize_ < maxBufSize_) {
      // Example: 16384 doubles to 32768, but with a maximum of 20000 the new size is 20000.
      int newSize = static_cast<int>(std::min<long long>(2LL * bufSize_, maxBufSize_));
      u8* grown = allocate(newSize);
      size_t pending = static_cast<size_t>(ptr_ - sent_);
      memcpy(grown, sent_, pending);
      // The bytes already sent are not copied, so offset_ takes them in to keep length() right.
      offset_ += static_cast<u32>(sent_ - buffer_);
      free(buffer_);
      buffer_ = grown;
      bufSize_ = newSize;
      sent_ = buffer_;
      ptr_ = buffer_ + pending;
    } else if (!writeOnce(true)) {
      throw plat::Exception("BufferedOutStream overrun: unable to write");
    }
  }

  if (sent_ != buffer_) {
    size_t pending = static_cast<size_t>(ptr_ - sent_);
    memmove(buffer_, sent_, pending);
    offset_ += static_cast<u32>(sent_ - buffer_);
    sent_ = buffer_;
    ptr_ = buffer_ + pending;
  }

  // The window stops 16 KiB past the write pointer, but always holds the item
  // being asked for, so that an item larger than 16 KiB can be written.
  long long used = ptr_ - buffer_;
  end_ = buffer_ + std::min<long long>(used + std::max(kWindow, itemSize), bufSize_);
  // Whole items that fit, at most nItems. Example: itemSize 4 and nItems 10000 in a window of
  // 16384 give 4096.
  return static_cast<int>(std::min<ptrdiff_t>(nItems, (end_ - ptr_) / itemSize));
}

// The maximum equals the starting size, so overrun never grows the buffer.
BufferedNBOutStream::BufferedNBOutStream(int bufSize)
    : BufferedOutStream(bufSize < 0 ? kDefaultBufSize : bufSize, bufSize < 0 ? kDefaultBufSize : bufSize) {}

void BufferedLazyOutStream::setLazy(bool lazy) {
  blocking_ = !lazy;
  // Offers the pending bytes at once, waiting for the sink only when the stream is not lazy.
  writePending(blocking_);
}

}  // namespace rdr
