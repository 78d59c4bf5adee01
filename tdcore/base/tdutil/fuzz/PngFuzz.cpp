// Fuzzes PNG decoding through the image loader: any input must give an image
// or a clean exception, never a crash or a read outside the input. The
// second half of each run scales the image as named images are scaled.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <zlib.h>

#include "plat/Exception.h"
#include "rfb/ManagedPixelBuffer.h"
#include "tdutil/PngFile.h"
#include "tdutil/ScaledImageLoader.h"

namespace {

// Rewrites the CRC of every whole chunk, so that mutations reach the
// decoding behind the checksums.
void fixChunkCrcs(std::vector<unsigned char>& file) {
  size_t pos = 8;
  while (pos + 12 <= file.size()) {
    uint32_t length = uint32_t(file[pos]) << 24 | uint32_t(file[pos + 1]) << 16 | uint32_t(file[pos + 2]) << 8 |
                      file[pos + 3];
    if (length > file.size() - pos - 12)
      break;
    uLong crc = crc32(0, &file[pos + 4], uInt(length + 4));
    for (int i = 0; i < 4; ++i)
      file[pos + 8 + length + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    pos += 12 + length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that any read past the end is caught.
  std::vector<unsigned char> file(data, data + size);
  if (size % 3 != 0)
    fixChunkCrcs(file);
  try {
    tdutil::PngFile png(file.size(), file.data(), size % 2, "fuzz");
    rfb::Point sz = png.getSize();
    // Large pictures are valid but only cost memory and time here.
    if (int64_t(sz.x) * sz.y > (1 << 20))
      return 0;
    rfb::ManagedPixelBuffer pb;
    pb.setPF(png.getPf());
    rfb::Point scaled(sz.x / 3 + 1, sz.y * 2 / 3 + 1);
    pb.setSize(scaled);
    tdutil::ScaledImageLoader loader(&png, scaled);
    loader.load(&pb, rfb::Point(0, 0));
  } catch (const plat::Exception&) {
  }
  return 0;
}
