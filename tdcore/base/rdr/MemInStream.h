// rdr::MemInStream: an input stream over a byte range that the caller keeps alive.
#pragma once

#include <cstddef>

#include "rdr/InStream.h"

namespace rdr {

class MemInStream : public InStream {
public:
  // The range must stay valid and unchanged while the stream reads it.
  MemInStream(const void* data, size_t length);

  int pos() override { return static_cast<int>(ptr_ - start_); }
  bool atEnd() override { return ptr_ == end_; }

protected:
  // Always throws EndOfStream "End of in-memory input stream".
  bool overrun(int n) override;

private:
  const u8* start_;
};

}  // namespace rdr
