// rdr::BufferedOutStream and its variants: output streams with an owned buffer
// whose bytes a subclass passes to its sink through writeData(). The buffer
// grows, up to the MaxOutBufferSize parameter, only while the sink lags.
#pragma once

#include "rdr/OutStream.h"

namespace rdr {

class BufferedOutStream : public OutStream {
public:
  // bufSize below 0 means 16384; maxBufSize below 0 means the current value
  // of MaxOutBufferSize; maxBufSize is raised to bufSize when smaller.
  BufferedOutStream(int bufSize, int maxBufSize);
  ~BufferedOutStream() override;

  int length() override { return static_cast<int>(offset_ + static_cast<u32>(ptr_ - buffer_)); }
  void flush() override;
  int unflushedBytes() override { return static_cast<int>(ptr_ - sent_); }
  int spaceLeft() override { return maxBufSize_ - static_cast<int>(ptr_ - sent_); }
  void setThrowErrors(bool on) override { throwErrors_ = on; }

  // Passes every pending byte on; false as soon as a call takes nothing. When
  // all went, the buffer is emptied.
  bool flushAll(bool needWrite);
  // As flushAll, leaving the buffer pointers where they are.
  bool writePending(bool needWrite);
  // One writeData call; false when it took nothing.
  bool writeOnce(bool needWrite);
  // The writable window: at most 16384 bytes past the write pointer.
  void resetWindow();

  int bufferSize() const { return bufSize_; }
  int maxBufferSize() const { return maxBufSize_; }
  int writeTimeoutMs() const { return writeTimeoutMs_; }
  void setWriteTimeoutMs(int ms) { writeTimeoutMs_ = ms; }
  // Hex-dump every chunk that writeData accepted to standard error.
  void setTrace(bool trace) { trace_ = trace; }

protected:
  int overrun(int itemSize, int nItems) override;
  // Passes up to len bytes to the sink; how many it took. 0 means nothing
  // could go without waiting (allowed only when needWrite is false).
  virtual int writeData(const u8* data, int len, bool needWrite) = 0;

  // One writeData call on the pending bytes, with the trace and a check of
  // the count the sink reported.
  int sendPending(bool needWrite);

  int bufSize_;
  int maxBufSize_;
  u32 offset_ = 0;
  int writeTimeoutMs_ = 30000;
  u8* buffer_ = nullptr;
  u8* sent_ = nullptr;
  bool blocking_ = true;
  bool throwErrors_ = true;
  bool trace_ = false;
};

// A buffer that never grows; writers never hold back.
class BufferedNBOutStream : public BufferedOutStream {
public:
  // bufSize below 0 means 16384.
  explicit BufferedNBOutStream(int bufSize);

  int spaceLeft() override { return 0x7FFFFFFF; }
};

// A buffered stream whose flushes may be switched to non-waiting ones.
class BufferedLazyOutStream : public BufferedOutStream {
public:
  BufferedLazyOutStream(int bufSize, int maxBufSize) : BufferedOutStream(bufSize, maxBufSize) {}

  // Waiting flushes only when not lazy; then offers the pending bytes.
  virtual void setLazy(bool lazy);
};

}  // namespace rdr
