// Fuzzes PNG decoding through the image loader: any input must give an image
// or a clean exception, never a crash or a read outside the input. The
// second half of each run scales the image as named images are scaled.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plat/Exception.h"
#include "rfb/ManagedPixelBuffer.h"
#include "tdutil/PngFile.h"
#include "tdutil/ScaledImageLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that any read past the end is caught.
  std::vector<unsigned char> file(data, data + size);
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
