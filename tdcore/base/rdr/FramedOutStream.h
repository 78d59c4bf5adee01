// rdr::FramedOutStream: messages of any length written as frames, each with a
// small header, straight into the window of the stream underneath. A frame
// starts hdrSize bytes past the underlying write pointer; its header is filled
// in when the frame ends (window exhausted, maxFrame reached, flush, endMsg).
// rdr::OutStreamV4 fixes the header to two big-endian bytes: bit 15 marks the
// last frame of a message, bits 0-14 hold the payload length.
#pragma once

#include "rdr/OutStream.h"

namespace rdr {

class FramedOutStream : public OutStream {
public:
  FramedOutStream(OutStream* underlying, u32 maxFrame, u32 hdrSize);

  // Replaces the underlying stream; a message or frame in progress is dropped
  // (msgBytes stays).
  void setUnderlying(OutStream* os);
  OutStream* underlyingStream() const { return underlying_; }

  // Throws FrameException "FramedOutStream::startMsg: already in msg".
  void startMsg();
  // Ends the message (its last frame carries the end bit); with flush the
  // underlying stream is flushed. Throws FrameException "FramedOutStream::
  // endMsg: not in frame" outside a message.
  void endMsg(bool flush);
  bool inMsg() const { return inMsg_; }

  int length() override;
  // In a message: ends the current frame, flushes the underlying stream and
  // opens a new frame.
  void flush() override;
  OutStream* getUnderlying() override { return underlying_->getUnderlying(); }
  // What the underlying stream takes, less one header.
  int spaceLeft() override;
  bool shutdownWrite() override { return underlying_->shutdownWrite(); }

protected:
  // Ends the current frame and opens one with room for itemSize bytes.
  int overrun(int itemSize, int nItems) override;
  // Writes hdrSize header bytes at ptr_ and moves ptr_ past them.
  virtual void writeHeader(u32 len, bool endOfMsg, bool startOfMsg) = 0;

private:
  void startFrame(int n);
  void endFrame(bool endOfMsg);

  u32 maxFrame_;
  u32 hdrSize_;
  bool inMsg_ = false;
  bool inFrame_ = false;
  bool startOfMsg_ = false;
  // Payload bytes committed since the stream was made.
  u32 msgBytes_ = 0;
  OutStream* underlying_;
};

class OutStreamV4 : public FramedOutStream {
public:
  static constexpr u32 kMaxFrame = 32766;
  static constexpr u32 kHeaderSize = 2;

  explicit OutStreamV4(OutStream* underlying) : FramedOutStream(underlying, kMaxFrame, kHeaderSize) {}

protected:
  void writeHeader(u32 len, bool endOfMsg, bool startOfMsg) override;
};

}  // namespace rdr
