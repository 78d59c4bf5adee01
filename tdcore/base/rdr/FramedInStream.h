// rdr::FramedInStream: reads messages written by a framed output stream. Each
// frame's payload is served as a view of the underlying stream's window, so
// no byte is copied; frame headers are read as the view runs out. A message
// that has not fully arrived rewinds to the last checkpoint (the message start
// or a frame boundary) and reports would-block. rdr::InStreamV4 reads the
// two-byte header of rdr::OutStreamV4.
#pragma once

#include "rdr/InStream.h"

namespace rdr {

class OutStream;

class FramedInStream : public InStream {
public:
  explicit FramedInStream(InStream* underlying);

  // Replaces the underlying stream; a message in progress is dropped.
  void setUnderlying(InStream* is);
  InStream* underlyingStream() const { return underlying_; }

  // Reads the first header of the next message. Without wait, false when no
  // whole header can be had without blocking.
  bool startMsg(bool wait);
  // Throws FrameException "FramedInStream::endMsg: data left in msg" when
  // payload is left.
  void endMsg();
  // Consumes the rest of the payload frame by frame, with a checkpoint after
  // each; the message stays open.
  void skipRestOfMsg();
  // Writes the rest of the payload to os; returns atEnd().
  bool copyRestOfMsg(OutStream& os);
  bool inMsg() const { return inMsg_; }

  int pos() override;
  void setCheckpoint() override;
  void rewindToCheckpoint() override;
  // Whether no payload byte of the message is left (reading further frame
  // headers when needed). Only inside a message.
  bool atEnd() override;

protected:
  bool overrun(int n) override;
  // Reads one frame header from the underlying stream.
  virtual void readHeader(u32* len, bool* lastFrame, bool firstFrame) = 0;

  InStream* underlying_;

private:
  // Moves the underlying read pointer to ptr_, accounting what was consumed.
  void sync();
  // The view: the underlying window, at most frameSize_ bytes long.
  void rebuildView();
  // Reads one header through readHeader and makes its frame current.
  void readFrameHeader(bool firstFrame);
  // Reads headers until a frame with payload, or the last frame, is current.
  bool nextFrame(bool wait);

  bool inMsg_ = false;
  bool lastFrame_ = false;
  bool savedLastFrame_ = false;
  int frameSize_ = 0;
  int savedFrameSize_ = 0;
  u32 msgPos_ = 0;
  u32 savedMsgPos_ = 0;
};

class InStreamV4 : public FramedInStream {
public:
  explicit InStreamV4(InStream* underlying) : FramedInStream(underlying) {}

protected:
  void readHeader(u32* len, bool* lastFrame, bool firstFrame) override;
};

}  // namespace rdr
