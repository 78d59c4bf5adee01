// Fuzzes pixel formats from the wire and from text: any format reads, prints
// within its buffer and round-trips; a valid one converts pixels to and from
// rgb888 and is translated through the table-driven paths without reading
// outside its tables.

#include <cstddef>
#include <cstdint>
#include <string>

#include "plat/Exception.h"
#include "plat/fuzz/FuzzSupport.h"
#include "rdr/MemInStream.h"
#include "rdr/MemOutStream.h"
#include "rfb/ColorCubeOrth.h"
#include "rfb/ManagedPixelBuffer.h"
#include "rfb/PixelFormat.h"
#include "rfb/RectOps.h"
#include "rfb/TransPixelBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 16)
    return 0;
  rdr::MemInStream in(data, 16);
  rfb::PixelFormat pf;
  pf.read(in);
  char text[rfb::PixelFormat::kPrintSize] = "";
  pf.print(text);
  rdr::MemOutStream out;
  pf.write(out);
  rdr::MemInStream back(out.data(), out.length());
  rfb::PixelFormat again;
  again.read(back);
  FUZZ_CHECK(again.equal(pf));

  std::string rest(reinterpret_cast<const char*>(data + 16), size - 16);
  rfb::PixelFormat parsed;
  bool parsedOk = parsed.parse(rest.c_str());
  FUZZ_CHECK(!parsedOk || parsed.isValid());

  if (!pf.isValid())
    return 0;
  rfb::ColorCubeOrth cube(6, 6, 6);
  rfb::ColourMap* map = pf.trueColour ? nullptr : &cube;
  rfb::ManagedPixelBuffer src(pf, rfb::Rect(0, 0, 4, 4), map);
  rfb::u8* p = src.getPixelsRW(src.getRect(), nullptr);
  for (int64_t i = 0; i < src.sizeBytes(); i++)
    p[i] = data[i % size];
  rfb::ManagedPixelBuffer wide(rfb::PixelFormat::rgb888(), rfb::Rect(0, 0, 4, 4));
  rfb::copyRect(src, {0, 0}, wide, wide.getRect(), rfb::blendOver);
  rfb::copyRect(wide, {0, 0}, src, src.getRect(), rfb::opCopy);

  // Big-endian sources wider than 8 bits have no channel tables.
  if (pf.bpp > 8 && !pf.isNativeEndian())
    return 0;
  for (bool small : {false, true}) {
    rfb::TransPixelBuffer t(small);
    t.setPF(rfb::PixelFormat::bgr888());
    try {
      t.setSource(&src);
    } catch (const plat::AssertionFail&) {
      continue;  // a colour-mapped source of more than 16 bits
    }
    rfb::u8 pixels[4 * 4 * 4];
    t.getImage(pixels, t.getRect());
    t.setPF(rfb::PixelFormat::pal8());
    t.getImage(pixels, t.getRect());
  }
  return 0;
}
