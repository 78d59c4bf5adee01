/*
 * Writes frames straight into the underlying stream's window. startFrame reserves hdrSize_ bytes
 * at the underlying write pointer and opens a payload view of at most maxFrame_ bytes. endFrame
 * returns to the reserved slot, has writeHeader fill it, and moves the underlying pointer past the
 * payload. overrun and flush close the current frame, then open another while a message is in
 * progress.
 */
#include "rdr/FramedOutStream.h"

#include <algorithm>
#include <cstddef>

#include "plat/Exception.h"
#include "rdr/Exceptions.h"

namespace rdr {

FramedOutStream::FramedOutStream(OutStream* underlying, u32 maxFrame, u32 hdrSize)
    : maxFrame_(maxFrame), hdrSize_(hdrSize), underlying_(underlying) {
  PLAT_ASSERT(maxFrame > 0 && maxFrame <= 0x7FFFFFFF && hdrSize <= 16);
}

void FramedOutStream::setUnderlying(OutStream* os) {
  underlying_ = os;
  inMsg_ = false;
  inFrame_ = false;
  startOfMsg_ = false;
  ptr_ = end_ = nullptr;
}

void FramedOutStream::startMsg() {
  if (inMsg_)
    throw FrameException("FramedOutStream::startMsg: already in msg");
  PLAT_ASSERT(underlying_);
  startOfMsg_ = true;
  inMsg_ = true;
  try {
    startFrame(1);
  } catch (...) {
    inMsg_ = false;
    startOfMsg_ = false;
    throw;
  }
}

void FramedOutStream::endMsg(bool flush) {
  if (!inFrame_)
    throw FrameException("FramedOutStream::endMsg: not in frame");
  endFrame(true);
  inMsg_ = false;
  if (flush) {
    underlying_->flush();
    ptr_ = end_ = nullptr;
  }
}

void FramedOutStream::startFrame(int n) {
  PLAT_ASSERT(!inFrame_);
  // Example for OutStreamV4: a 2-byte header plus a 4-byte first item needs 6 bytes of room.
  long long wanted = static_cast<long long>(hdrSize_) + std::max(n, 1);
  PLAT_ASSERT(wanted <= 0x7FFFFFFF);
  if (underlying_->getEnd() - underlying_->getPtr() < wanted) {
    underlying_->overrun(static_cast<int>(wanted), 1);
    // An underlying stream that cannot make room for the header and the
    // first item must not let the frame start past its window.
    if (underlying_->getEnd() - underlying_->getPtr() < wanted)
      throw OutStreamFull();
  }
  ptr_ = underlying_->getPtr() + hdrSize_;
  inFrame_ = true;
  end_ = underlying_->getEnd();
  // Example: 40000 bytes free under OutStreamV4 gives end_ = ptr_ + 32766.
  if (end_ - ptr_ > static_cast<ptrdiff_t>(maxFrame_))
    end_ = ptr_ + maxFrame_;
}

void FramedOutStream::endFrame(bool endOfMsg) {
  if (!inFrame_)
    throw FrameException("FramedOutStream::endFrame: not in frame");
  inFrame_ = false;
  u8* slot = underlying_->getPtr();
  ptrdiff_t len = ptr_ - slot - hdrSize_;
  // The payload lies between the reserved header and the underlying window's
  // end; anything else means the underlying stream moved under the frame.
  PLAT_ASSERT(len >= 0 && ptr_ <= underlying_->getEnd());
  // An empty frame that does not end the message is dropped and its reserved slot given back; an
  // empty final frame still gets a header carrying the end bit.
  if (len == 0 && !endOfMsg) {
    ptr_ = end_ = slot;
    return;
  }
  // writeHeader writes at ptr_, so it is pointed at the reserved slot.
  ptr_ = slot;
  if (underlying_->getEnd() - ptr_ < static_cast<ptrdiff_t>(hdrSize_))
    throw FrameException("FramedOutStream::endFrame: no space for header");
  writeHeader(static_cast<u32>(len), endOfMsg, startOfMsg_);
  PLAT_ASSERT(ptr_ == underlying_->getPtr() + hdrSize_);
  msgBytes_ += static_cast<u32>(len);
  underlying_->setPtr(ptr_ + len);
  startOfMsg_ = false;
  // A view with no room makes the next write overrun, which opens a new frame.
  ptr_ = end_ = underlying_->getPtr();
}

int FramedOutStream::length() {
  int open = 0;
  if (inMsg_ && inFrame_)
    open = static_cast<int>(ptr_ - underlying_->getPtr() - hdrSize_);
  return static_cast<int>(msgBytes_ + static_cast<u32>(open));
}

void FramedOutStream::flush() {
  if (inMsg_ && inFrame_)
    endFrame(false);
  underlying_->flush();
  // Reopening a frame lets writes continue inside the message after the flush.
  if (inMsg_ && !inFrame_)
    startFrame(1);
}

int FramedOutStream::spaceLeft() {
  return std::max(underlying_->spaceLeft() - static_cast<int>(hdrSize_), 0);
}

int FramedOutStream::overrun(int itemSize, int nItems) {
  endFrame(false);
  startFrame(itemSize);
  // Example: itemSize 4, 10 items asked and 30 bytes of room gives 7 items.
  return static_cast<int>(std::min<ptrdiff_t>(std::max(nItems, 1), (end_ - ptr_) / std::max(itemSize, 1)));
}

void OutStreamV4::writeHeader(u32 len, bool endOfMsg, bool) {
  PLAT_ASSERT(len <= 0x7FFF);
  // Example: a 5-byte last frame gives 0x8005, written as the bytes 0x80 and 0x05.
  u32 header = len | (endOfMsg ? 0x8000u : 0u);
  ptr_[0] = static_cast<u8>(header >> 8);
  ptr_[1] = static_cast<u8>(header);
  ptr_ += 2;
}

}  // namespace rdr
