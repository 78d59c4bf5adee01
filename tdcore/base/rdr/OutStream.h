// rdr::OutStream: the buffered byte sink every writer writes through. Bytes go
// into a window (ptr..end); overrun() makes room.
#pragma once

#include "plat/Exception.h"
#include "rdr/Exceptions.h"
#include "rdr/Types.h"

namespace rdr {

class StrWriter;

class OutStream {
public:
  OutStream() = default;
  virtual ~OutStream();
  OutStream(const OutStream&) = delete;
  OutStream& operator=(const OutStream&) = delete;

  virtual void writeBytes(const void* data, int len);
  // Bytes written since the stream was created.
  virtual int length() = 0;
  virtual void flush() {}
  // The stream at the bottom of a chain of streams.
  virtual OutStream* getUnderlying() { return this; }
  // Bytes accepted but not yet passed to the final sink.
  virtual int unflushedBytes();
  // How many more bytes the stream takes before a writer should hold back.
  virtual int spaceLeft() = 0;
  // Half-closes the sink; false when the stream cannot.
  virtual bool shutdownWrite() { return false; }
  virtual void setThrowErrors(bool) {}

  void writeU8(u8 v) {
    if (end_ - ptr_ < 1)
      makeRoom(1);
    *ptr_++ = v;
  }
  void writeU16(u16 v) {
    if (end_ - ptr_ < 2)
      makeRoom(2);
    ptr_[0] = static_cast<u8>(v >> 8);
    ptr_[1] = static_cast<u8>(v);
    ptr_ += 2;
  }
  void writeU32(u32 v) {
    if (end_ - ptr_ < 4)
      makeRoom(4);
    ptr_[0] = static_cast<u8>(v >> 24);
    ptr_[1] = static_cast<u8>(v >> 16);
    ptr_[2] = static_cast<u8>(v >> 8);
    ptr_[3] = static_cast<u8>(v);
    ptr_ += 4;
  }

  // A big-endian u32 length (the text's length, at most maxLen) and the bytes,
  // without the NUL. A null text is written as the empty one.
  void writeString(const char* s, u32 maxLen = 0xFFFFFFFFu);
  // One length byte and at most 255 bytes of the text.
  void writeShortString(const char* s);

  // Moves the write pointer on by n bytes without writing them.
  void advance(int n);
  // After writing into the window directly.
  void setPtr(u8* p);
  u8* getPtr() const { return ptr_; }
  u8* getEnd() const { return end_; }

protected:
  friend class StrWriter;
  // A framed stream asks the stream under it for room for a header and a frame.
  friend class FramedOutStream;

  // Makes room for at least one item of itemSize bytes; returns how many whole
  // items (at most nItems) now fit between ptr and end.
  virtual int overrun(int itemSize, int nItems) = 0;

  u8* ptr_ = nullptr;
  u8* end_ = nullptr;

private:
  // overrun() for one item; an implementation that leaves too little room
  // makes this throw OutStreamFull rather than let a writer pass `end`.
  void makeRoom(int itemSize);
};

}  // namespace rdr
