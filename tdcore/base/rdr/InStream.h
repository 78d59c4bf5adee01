// rdr::InStream: the buffered byte source every reader and parser reads through.
// Bytes are taken from a window (ptr..end); overrun() refills it.
#pragma once

#include <string>

#include "plat/DString.h"
#include "plat/Exception.h"
#include "plat/String.h"
#include "rdr/Exceptions.h"
#include "rdr/Types.h"

namespace rdr {

class OutStream;

class InStream {
public:
  InStream() = default;
  virtual ~InStream();
  InStream(const InStream&) = delete;
  InStream& operator=(const InStream&) = delete;

  // Stream offset of the read pointer.
  virtual int pos() = 0;
  virtual void setCheckpoint();
  // Throws "Attempt to rewind a non-rewindable stream" when not rewindable.
  virtual void rewindToCheckpoint();
  // Throws "Can't reposition before checkpoint" for a position before it.
  virtual void setPos(int p);
  virtual bool atEnd();

  // The refill rule: true when data is in the window; false (wait false) or
  // BlockException (wait true) when none can be had without blocking. May
  // succeed with fewer than n bytes when the buffer cannot hold n from ptr on.
  bool check(bool wait, int n);

  int nUnread() const { return static_cast<int>(end_ - ptr_); }
  const u8* getPtr() const { return ptr_; }
  const u8* getEnd() const { return end_; }
  bool isRewindable() const { return rewindable_; }

  // Consumes n bytes known to be in the window; returns n (0 when negative).
  int advance(int n);
  // Moves the read pointer to p inside the window after direct parsing.
  void setPtr(const u8* p);

  u8 readU8() {
    if (end_ == ptr_)
      check(true, 1);
    return *ptr_++;
  }
  u16 readU16() {
    const u8* p = end_ - ptr_ >= 2 ? take(2) : getBytesSlow(2);
    return static_cast<u16>((p[0] << 8) | p[1]);
  }
  u32 readU32() {
    const u8* p = end_ - ptr_ >= 4 ? take(4) : getBytesSlow(4);
    return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | u32(p[3]);
  }

  // Whole items of itemSize bytes from the window; null when not even one is
  // available (after check(wait, itemSize)). *nItems is lowered to the count.
  const u8* getItems(int itemSize, int* nItems, bool wait);
  // As getItems (waiting), but an item that cannot lie contiguously in the
  // buffer is copied into buf (n bytes) and returned as one item.
  const u8* getItemsOrCopy(u8* buf, int n, int* nItems);
  // n contiguous bytes: in the window when possible, else copied into buf.
  const u8* getBytes(u8* buf, int n);
  void readBytes(void* dest, int n);
  // Copies n bytes; the index of the first 0 byte among them, or -1.
  int readBytesFindNul(u8* dest, int n);
  void skip(int n);

  // A uniform value below bound from a source of random bytes; bound 0 gives
  // a plain big-endian u32.
  u32 readBoundedU32(u32 bound);

  // A big-endian u32 length and that many bytes; a length above maxLen throws
  // StringTooLongException before any text byte is read. With validateUtf8,
  // invalid UTF-8 is replaced by its sanitised copy.
  plat::String readString(u32 maxLen, bool validateUtf8);
  std::string readStdString(u32 maxLen, bool validateUtf8);
  // One length byte (0-255) and that many bytes.
  plat::String readShortString(bool validateUtf8);
  std::string readShortStdString(bool validateUtf8);
  // As readShortString; the old text of s is wiped before it is released.
  void readShortStringInto(plat::String& s, bool validateUtf8);
  // Exactly len bytes, without a length prefix.
  plat::String readStringBody(int len, bool validateUtf8);
  std::string readStdStringBody(int len, bool validateUtf8);
  // Exactly len bytes into out (replacing its text; a 0 byte ends the text).
  void readDString(int len, plat::DString& out, bool validateUtf8);

  // One text line: carriage returns are dropped, a line feed ends the line
  // and is not stored, the end of the data ends a non-empty line. maxLen 0
  // means 262144 bytes; a longer line throws StringTooLongException. A 0 byte
  // sets *sawNul (which may be null) and ends the line's text. A carriage
  // return followed by more text of the line (not by a line feed or the end)
  // sets *sawBareCr when given: the text on both sides became one line.
  // Returns false only when validateUtf8 had to repair the line.
  bool readLine(plat::DString& line, int maxLen, bool* sawNul, bool validateUtf8, bool* sawBareCr = nullptr);

  // Writes the unread byte count (big-endian u32) and the unread bytes.
  void saveUnread(OutStream& os);

protected:
  // Makes at least min(n, room) bytes available (room: what the buffer can
  // still hold from ptr on). False when nothing more can be had without
  // blocking; may throw EndOfStream at the end of the data.
  virtual bool overrun(int n) = 0;

  const u8* ptr_ = nullptr;
  const u8* end_ = nullptr;
  const u8* checkpointPtr_ = nullptr;
  int checkpointPos_ = 0;
  bool rewindable_ = true;

private:
  const u8* take(int n) {
    const u8* p = ptr_;
    ptr_ += n;
    return p;
  }
  const u8* getBytesSlow(int n);
  u8 scratch_[4] = {};
  // Reads len bytes into a fresh NUL-terminated heap text; *outLen (when
  // given) receives the text's byte count.
  plat::String readBody(u32 len, bool validateUtf8, size_t* outLen = nullptr);
};

}  // namespace rdr
