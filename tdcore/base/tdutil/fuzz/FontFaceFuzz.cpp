// Fuzzes the bitmap face reader: the first byte chooses a raw face or a gzip
// file read through the inflating stream, the rest is the input. Any input is
// either refused with an exception or gives a face whose every glyph can be
// measured and drawn without reading outside its bitmap area.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "plat/Exception.h"
#include "rdr/MemInStream.h"
#include "rdr/ZlibInStream.h"
#include "rfb/ManagedPixelBuffer.h"
#include "tdutil/FontWylBm.h"

namespace {

void exercise(const tdutil::FontWylBm& font) {
  static rfb::ManagedPixelBuffer pb(rfb::PixelFormat::rgb888(), rfb::Rect(0, 0, 40, 30));
  const auto& blocks = font.blockTable();
  // Every record of block 0 and of the first blocks, drawn at a few places.
  for (size_t b = 0; b + 1 < blocks.size() && b < 8; b++) {
    for (unsigned i = 0; i < 128; i++) {
      unsigned cp = blocks[b] + i;
      font.charWidth(cp);
      font.drawChar(pb, cp, rfb::Point(int(i % 5) * 9 - 8, int(i % 3) * 12 - 6), 0xffffff);
    }
  }
  font.drawChar(pb, 0xFFFFFFFF, rfb::Point(3, 3), 1);
  font.textWidth("A\xc3\xa9\xe2\x82\xac\xff");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  try {
    rdr::MemInStream raw(data + 1, size - 1);
    std::unique_ptr<tdutil::FontWylBm> font;
    if (data[0] & 1) {
      rdr::ZlibInStream inflated(0, true);
      inflated.setUnderlying(&raw);
      font = std::make_unique<tdutil::FontWylBm>(inflated);
    } else {
      font = std::make_unique<tdutil::FontWylBm>(raw);
    }
    exercise(*font);
  } catch (const plat::Exception&) {
    // refused input
  }
  return 0;
}
