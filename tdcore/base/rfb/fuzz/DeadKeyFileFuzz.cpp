// Fuzzes the dead-key file reader: any document is either loaded or logged,
// never thrown, and the tables it leaves behind drive the key processor
// without crashing.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plat/fuzz/FuzzSupport.h"
#include "rdr/MemInStream.h"
#include "rfb/DeadKeyUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (fuzz::quietLogging(), true);
  (void)quiet;
  rfb::DeadKeyUtil dk;
  rdr::MemInStream in(data, size);
  dk.loadDeadKeyStream(in, size % 2 ? "de" : nullptr);
  // Typing through the tables: dead keys, their spacing forms and a few bases.
  static const uint32_t keys[] = {0xfe51, 'e', 0xff20, '"', 'a', 0xfe60, 'x', 0x60, 0x27, 0xff20, 0xfe51, ' '};
  std::vector<uint32_t> out;
  for (uint32_t k : keys) {
    dk.processKey(k, true, out);
    dk.processKey(k, false, out);
  }
  for (uint32_t k : out) {
    uint32_t dead = 0, base = 0;
    if (dk.decompose(k, &dead, &base))
      dk.findComposition(dead, base);
  }
  return 0;
}
