/*
 * Reads framed messages by exposing ptr_ and end_ as a view into the underlying stream's window,
 * capped at the bytes left in the current frame. sync pushes what the view consumed back to the
 * underlying stream, shrinking frameSize_ and advancing msgPos_; rebuildView then recomputes the
 * view. Checkpoints are set on the underlying stream together with saved frame state, so a rewind
 * restores both. overrun and atEnd read further headers through nextFrame; startMsg and endMsg
 * bracket each message.
 */
#include "rdr/FramedInStream.h"

#include "plat/Exception.h"
#include "rdr/Exceptions.h"
#include "rdr/OutStream.h"

namespace rdr {

FramedInStream::FramedInStream(InStream* underlying) : underlying_(underlying) {}

void FramedInStream::setUnderlying(InStream* is) {
  underlying_ = is;
  inMsg_ = false;
  lastFrame_ = false;
  frameSize_ = 0;
  ptr_ = end_ = checkpointPtr_ = nullptr;
}

void FramedInStream::sync() {
  if (!inMsg_ || !underlying_)
    return;
  // Example: frameSize_ 100 and a view that consumed 30 bytes leaves frameSize_ 70 and adds 30 to
  // msgPos_.
  ptrdiff_t consumed = ptr_ - underlying_->getPtr();
  PLAT_ASSERT(consumed >= 0);
  frameSize_ -= static_cast<int>(consumed);
  PLAT_ASSERT(frameSize_ >= 0);
  msgPos_ += static_cast<u32>(consumed);
  underlying_->setPtr(ptr_);
}

void FramedInStream::rebuildView() {
  if (!inMsg_ || !underlying_) {
    ptr_ = end_ = nullptr;
    return;
  }
  ptr_ = underlying_->getPtr();
  end_ = underlying_->getEnd();
  // Example: 500 unread underlying bytes with frameSize_ 120 gives end_ = ptr_ + 120, so the next
  // frame's header is never served as payload.
  if (end_ - ptr_ > frameSize_)
    end_ = ptr_ + frameSize_;
  PLAT_ASSERT(end_ >= ptr_);
}

int FramedInStream::pos() {
  u32 p = msgPos_;
  // Bytes the view has consumed but not yet synced also count toward the position.
  if (inMsg_ && underlying_)
    p += static_cast<u32>(ptr_ - underlying_->getPtr());
  return static_cast<int>(p);
}

void FramedInStream::setCheckpoint() {
  if (inMsg_ && underlying_) {
    // Syncing first puts the underlying checkpoint exactly at the current read point.
    sync();
    underlying_->setCheckpoint();
    savedLastFrame_ = lastFrame_;
    savedFrameSize_ = frameSize_;
    savedMsgPos_ = msgPos_;
  }
  checkpointPos_ = pos();
  checkpointPtr_ = ptr_;
}

void FramedInStream::rewindToCheckpoint() {
  if (!inMsg_ || !underlying_)
    return;
  underlying_->rewindToCheckpoint();
  lastFrame_ = savedLastFrame_;
  frameSize_ = savedFrameSize_;
  msgPos_ = savedMsgPos_;
  rebuildView();
}

void FramedInStream::readFrameHeader(bool firstFrame) {
  u32 len = 0;
  bool last = false;
  readHeader(&len, &last, firstFrame);
  PLAT_ASSERT(len <= 0x7FFFFFFF);
  frameSize_ = static_cast<int>(len);
  lastFrame_ = last;
}

bool FramedInStream::nextFrame(bool wait) {
  sync();
  try {
    for (;;) {
      // An empty last frame also stops the loop; callers read frameSize_ 0 there as the end of the
      // message.
      if (lastFrame_ || frameSize_ != 0) {
        rebuildView();
        return true;
      }
      // A header is only attempted when at least one byte is buffered or can be had; readHeader's
      // own reads may still throw BlockException.
      if (underlying_->nUnread() == 0 && !underlying_->check(wait, 1)) {
        rebuildView();
        return false;
      }
      readFrameHeader(false);
    }
  } catch (...) {
    // The headers read so far are consumed; the view follows the underlying
    // stream, which may also have moved its buffer.
    rebuildView();
    throw;
  }
}

bool FramedInStream::atEnd() {
  PLAT_ASSERT(inMsg_);
  if (ptr_ != end_)
    return false;
  try {
    nextFrame(true);
  } catch (const BlockException&) {
    // An incomplete next header returns to the last checkpoint before the would-block propagates.
    rewindToCheckpoint();
    throw;
  }
  return frameSize_ == 0;
}

bool FramedInStream::overrun(int n) {
  PLAT_ASSERT(inMsg_);
  sync();
  try {
    int available = underlying_->nUnread();
    // The whole request fits in this frame, so the underlying stream is asked for n bytes without
    // waiting.
    if (frameSize_ >= n) {
      if (available >= n) {
        rebuildView();
        return true;
      }
      bool got = underlying_->check(false, n);
      rebuildView();
      return got;
    }
    // Example: n 4, frameSize_ 2 and 2 bytes available returns true; the caller takes those 2
    // bytes, and the next overrun reads a new header.
    if (frameSize_ > 0 && available > 0) {
      // The caller reads the rest of this frame first, then comes back.
      rebuildView();
      return true;
    }
    if (!nextFrame(false))
      return false;
    // The message ended, but more bytes were asked for.
    if (frameSize_ == 0)
      throw EndOfMsg();
    if (underlying_->nUnread() > 0)
      return true;
    bool got = underlying_->check(false, 1);
    rebuildView();
    return got;
  } catch (...) {
    // A refill that failed may still have moved the underlying buffer.
    rebuildView();
    throw;
  }
}

bool FramedInStream::startMsg(bool wait) {
  if (inMsg_)
    return true;
  PLAT_ASSERT(underlying_);
  // Without wait, a message is only started when at least one byte is ready.
  if (!wait && underlying_->nUnread() == 0 && !underlying_->check(false, 1))
    return false;
  try {
    readFrameHeader(true);
  } catch (const BlockException&) {
    if (!wait)
      return false;
    throw;
  }
  inMsg_ = true;
  rebuildView();
  // The message start is the first rewind point.
  setCheckpoint();
  return true;
}

void FramedInStream::endMsg() {
  if (!atEnd())
    throw FrameException("FramedInStream::endMsg: data left in msg");
  sync();
  // The underlying checkpoint moves past the finished message, so a later rewind never re-reads
  // it. msgPos_ is not reset, so positions keep counting across messages.
  underlying_->setCheckpoint();
  inMsg_ = false;
  lastFrame_ = false;
  frameSize_ = 0;
  ptr_ = end_ = checkpointPtr_ = nullptr;
  checkpointPos_ = static_cast<int>(msgPos_);
}

void FramedInStream::skipRestOfMsg() {
  while (!atEnd()) {
    // check fills the view with the current frame's payload; a checkpoint after each frame means a
    // block in a later frame rewinds only to here.
    if (ptr_ == end_)
      check(true, 1);
    ptr_ = end_;
    setCheckpoint();
  }
}

bool FramedInStream::copyRestOfMsg(OutStream& os) {
  while (!atEnd()) {
    if (ptr_ == end_)
      check(true, 1);
    os.writeBytes(ptr_, nUnread());
    ptr_ = end_;
    setCheckpoint();
  }
  return true;
}

void InStreamV4::readHeader(u32* len, bool* lastFrame, bool) {
  // Two big-endian bytes; firstFrame plays no part. Example: 0x8005 gives a 5-byte last frame.
  u16 header = underlying_->readU16();
  *len = header & 0x7FFFu;
  *lastFrame = (header & 0x8000u) != 0;
}

}  // namespace rdr
