// rdr::BufferedInStream: an input stream with an owned buffer that a subclass
// refills from its source through readData().
#pragma once

#include "rdr/InStream.h"

namespace rdr {

class BufferedInStream : public InStream {
public:
  // bufSize below 0 means 16800; 0 means no buffer.
  explicit BufferedInStream(int bufSize);
  BufferedInStream(BufferedInStream&& other) noexcept;
  BufferedInStream& operator=(BufferedInStream&&) = delete;
  ~BufferedInStream() override;

  int pos() override { return static_cast<int>(offset_ + static_cast<u32>(ptr_ - buffer_)); }

  // Drops the buffered data.
  void clear();
  // Appends bytes saved by InStream::saveUnread after the window; throws
  // "Too much data for InStream buffer" when they do not fit.
  void restoreUnread(InStream& is);

  int bufferSize() const { return bufSize_; }
  // Overwrite the buffer with zeros before it is released.
  void setWipe(bool wipe) { wipe_ = wipe; }
  // Hex-dump every chunk delivered by readData to standard error.
  void setTrace(bool trace) { trace_ = trace; }

protected:
  bool overrun(int n) override;
  // Delivers 1 to max bytes into dest; 0 when nothing can be had without
  // blocking; throws EndOfStream at the end of the source.
  virtual int readData(u8* dest, int max) = 0;

  u32 offset_ = 0;
  int bufSize_ = 0;
  u8* buffer_ = nullptr;
  bool wipe_ = false;
  bool trace_ = false;
};

// A buffered stream whose source may be switched to non-blocking reads; a
// non-blocking stream is rewindable, so a half-read message can be restarted.
class BufferedNonBlockableInStream : public BufferedInStream {
public:
  explicit BufferedNonBlockableInStream(int bufSize) : BufferedInStream(bufSize) {}
  BufferedNonBlockableInStream(BufferedNonBlockableInStream&& other) noexcept;

  virtual void setNonBlocking(bool nb);
  bool isNonBlocking() const { return nonBlocking_; }

protected:
  bool nonBlocking_ = false;
};

}  // namespace rdr
