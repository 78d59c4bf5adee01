// Fuzzes the zlib and gzip input stream: any input must end in inflated data
// or a clean exception, never a crash, an overrun or an endless loop.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "plat/Exception.h"
#include "rdr/MemInStream.h"
#include "rdr/ZlibInStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  // The first byte picks the format, the buffer size and the read size; the
  // rest, copied to an exact-size buffer, is the compressed stream.
  uint8_t mode = data[0];
  std::vector<uint8_t> packed(data + 1, data + size);
  bool gzip = (mode & 1) != 0;
  int bufSize = (mode & 2) ? 16 + (mode >> 2) : 0;
  int chunk = 1 + (mode >> 4);
  rdr::MemInStream source(packed.data(), packed.size());
  rdr::ZlibInStream z(bufSize, gzip);
  size_t total = 0;
  try {
    z.setUnderlying(&source);
    for (;;) {
      z.setCheckpoint();
      uint8_t piece[32];
      z.readBytes(piece, chunk);
      total += static_cast<size_t>(chunk);
      if (total > (16u << 20))
        break;
    }
  } catch (const plat::Exception&) {
  }
  return 0;
}
