/*
 * An input stream with an owned heap buffer, which a subclass fills through readData. Unread data
 * lies between ptr_ and end_. checkpointPtr_ marks the oldest byte that must survive for a rewind,
 * and offset_ counts the bytes dropped from the front, so pos() stays a position in the whole
 * stream. overrun first moves the data from the checkpoint on to the front of the buffer, then
 * calls readData until n bytes are available or the buffer is full.
 */
#include "rdr/BufferedInStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "plat/Hex.h"
#include "plat/StrUtil.h"

namespace rdr {

namespace {

constexpr int kDefaultBufSize = 16800;

}  // namespace

// A negative size selects 16800. A size of 0 allocates nothing, so every pointer stays null.
BufferedInStream::BufferedInStream(int bufSize) : bufSize_(bufSize < 0 ? kDefaultBufSize : bufSize) {
  if (bufSize_ > 0) {
    buffer_ = static_cast<u8*>(malloc(static_cast<size_t>(bufSize_)));
    if (!buffer_)
      throw std::bad_alloc();
  }
  ptr_ = end_ = checkpointPtr_ = buffer_;
}

// The moved-from stream is left with a null buffer and a size of 0, so its destructor frees and
// wipes nothing.
BufferedInStream::BufferedInStream(BufferedInStream&& other) noexcept
    : offset_(other.offset_),
      bufSize_(std::exchange(other.bufSize_, 0)),
      buffer_(std::exchange(other.buffer_, nullptr)),
      wipe_(other.wipe_),
      trace_(other.trace_) {
  ptr_ = std::exchange(other.ptr_, nullptr);
  end_ = std::exchange(other.end_, nullptr);
  checkpointPtr_ = std::exchange(other.checkpointPtr_, nullptr);
  checkpointPos_ = other.checkpointPos_;
  rewindable_ = other.rewindable_;
}

BufferedInStream::~BufferedInStream() {
  // When wiping is on, the whole buffer, not only the bytes read so far, is zeroed before it is
  // freed.
  if (buffer_ && wipe_)
    plat::secureZero(buffer_, static_cast<size_t>(bufSize_));
  free(buffer_);
}

void BufferedInStream::clear() { ptr_ = end_ = checkpointPtr_ = buffer_; }

// Reads a u32 length and then that many bytes, placed directly after end_. A length of 0 reads
// nothing more. The room is measured only up to the end of the buffer, without moving data first.
void BufferedInStream::restoreUnread(InStream& is) {
  u32 len = is.readU32();
  if (len < 1)
    return;
  // Rebuilt from buffer_ so that a writable pointer to end_ is at hand.
  u8* writable = buffer_ + (end_ - buffer_);
  if (!buffer_ || len > static_cast<u32>(buffer_ + bufSize_ - writable))
    throw plat::Exception("Too much data for InStream buffer");
  is.readBytes(writable, static_cast<int>(len));
  end_ = writable + len;
}

bool BufferedInStream::overrun(int n) {
  if (!buffer_)
    return true;  // nothing can ever be buffered: check() reports the overrun
  // Example: with the checkpoint at 100 and end_ at 150, 50 bytes move to the front, ptr_ and end_
  // drop by 100 and offset_ rises by 100, so pos() does not change.
  if (checkpointPtr_ != buffer_) {
    // Keep only the bytes from the checkpoint on.
    ptrdiff_t shift = checkpointPtr_ - buffer_;
    memmove(buffer_, checkpointPtr_, static_cast<size_t>(end_ - checkpointPtr_));
    ptr_ -= shift;
    end_ -= shift;
    checkpointPtr_ = buffer_;
    offset_ += static_cast<u32>(shift);
  }
  const u8* limit = buffer_ + bufSize_;
  // The request is capped at the space from ptr_ to the end of the buffer. Example: with a size of
  // 16800, ptr_ at 16000 and n of 2000, only 800 bytes are awaited.
  ptrdiff_t needed = std::min<ptrdiff_t>(n, limit - ptr_);
  while (end_ - ptr_ < needed) {
    u8* writable = buffer_ + (end_ - buffer_);
    int room = static_cast<int>(limit - end_);
    int got = readData(writable, room);
    PLAT_ASSERT(got >= 0 && got <= room);
    // A return of 0 means no data without blocking. Bytes already added by earlier passes stay
    // buffered.
    if (got == 0)
      return false;
    if (trace_)
      plat::hexDump(writable, got, " <-- ", " <-- ");
    end_ += got;
  }
  return true;
}

BufferedNonBlockableInStream::BufferedNonBlockableInStream(BufferedNonBlockableInStream&& other) noexcept
    : BufferedInStream(std::move(other)), nonBlocking_(other.nonBlocking_) {}

// Places a checkpoint at the current position. Enabling makes the stream rewindable; disabling
// leaves rewindable_ as it was.
void BufferedNonBlockableInStream::setNonBlocking(bool nb) {
  nonBlocking_ = nb;
  setCheckpoint();
  if (nb)
    rewindable_ = true;
}

}  // namespace rdr
