// rdr::NullOutStream: an output stream that counts what is written and keeps
// nothing.
#pragma once

#include "rdr/BufferedOutStream.h"

namespace rdr {

class NullOutStream : public BufferedNBOutStream {
public:
  NullOutStream() : BufferedNBOutStream(1024) {}

  void writeBytes(const void*, int len) override {
    if (len > 0)
      offset_ += static_cast<u32>(len);
  }

protected:
  int writeData(const u8*, int len, bool) override { return len; }
};

}  // namespace rdr
