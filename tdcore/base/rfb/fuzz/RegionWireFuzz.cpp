// Fuzzes the wire form of regions: whatever the boxes, a region that has
// been read keeps every banded-order invariant, writes back to a record that
// reads as the same region, and combines with others into valid regions.

#include <cstddef>
#include <cstdint>

#include "plat/Exception.h"
#include "plat/fuzz/FuzzSupport.h"
#include "rdr/MemInStream.h"
#include "rdr/MemOutStream.h"
#include "rfb/Region.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rdr::MemInStream in(data, size);
  rfb::Region region(rfb::Rect(1, 2, 3, 4));
  int index = -1;
  try {
    region.read(in, index);
  } catch (const plat::Exception&) {
    return 0;
  }
  FUZZ_CHECK(index == -1);
  FUZZ_CHECK(Xregion::isValid(region.rgn()));

  rdr::MemOutStream out;
  region.write(out);
  rdr::MemInStream again(out.data(), out.length());
  rfb::Region copy;
  copy.read(again, index);
  FUZZ_CHECK(copy.equals(region) || (copy.isEmpty() && region.isEmpty()));

  // Combined with a region made from the rest of the input.
  rfb::Region other;
  size_t used = size - static_cast<size_t>(in.nUnread());
  for (size_t i = used; i + 4 <= size && i < used + 64; i += 4) {
    int x = int8_t(data[i]) * 300, y = int8_t(data[i + 1]) * 300;
    other.unite(rfb::Rect(x, y, x + data[i + 2] * 40, y + data[i + 3] * 40));
  }
  rfb::Region u = region, n = region, d = region;
  u.unite(other);
  n.intersect(other);
  d.subtract(other);
  FUZZ_CHECK(Xregion::isValid(u.rgn()) && Xregion::isValid(n.rgn()) && Xregion::isValid(d.rgn()));
  u.translate(size % 2 ? 30000 : -30000, int(size) * 97 % 60000 - 30000);
  FUZZ_CHECK(Xregion::isValid(u.rgn()));
  rfb::Region grown = d.expandToMultiple({1 + int(size % 33), 1 + int(size % 17)}, {int(size % 7), -3});
  FUZZ_CHECK(Xregion::isValid(grown.rgn()));
  return 0;
}
