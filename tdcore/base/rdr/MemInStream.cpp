/*
 * Serves a caller-owned byte range as a single fixed window from start to end, so reading past the
 * end throws EndOfStream.
 */
#include "rdr/MemInStream.h"

namespace rdr {

MemInStream::MemInStream(const void* data, size_t length) : start_(static_cast<const u8*>(data)) {
  // Offsets are signed 32-bit values.
  PLAT_ASSERT(length <= 0x7FFFFFFF);
  PLAT_ASSERT(data || length == 0);
  ptr_ = checkpointPtr_ = start_;
  end_ = start_ + length;
}

bool MemInStream::overrun(int) { throw EndOfStream("End of in-memory input stream"); }

}  // namespace rdr
