// Writes a pixel buffer as a PNG file into the test build folder, so that a
// person can look at what a drawing test painted.
#pragma once

#include <string>

#include "rfb/PixelBuffer.h"
#include "rfb/PixelAccess.h"
#include "rfb/RectOps.h"
#include "testsupport/Screenshot.h"

namespace rfbtest {

// The buffer's pixels decoded to RGB, scaled up by `zoom`; returns the path.
inline std::string writePng(const rfb::PixelBuffer& pb, const char* name, int zoom = 1) {
  std::string path = std::string(TD_TEST_BINARY_DIR) + "/" + name;
  testsupport::Screenshot shot;
  shot.width = pb.width() * zoom;
  shot.height = pb.height() * zoom;
  shot.pixels.resize(size_t(shot.width) * shot.height);
  int bytes = rfb::pixelBytes(pb.getPf().bpp);
  int stride = 0;
  const rfb::u8* base = pb.getPixelsR(pb.getRect(), &stride);
  for (int y = 0; y < shot.height; y++) {
    for (int x = 0; x < shot.width; x++) {
      rfb::RGBA c;
      rfb::rgbaFromPixel(pb.getPf(), rfb::readPixel(base + (size_t(y / zoom) * stride + x / zoom) * bytes, bytes),
                         &c, pb.getColourMap());
      shot.pixels[size_t(y) * shot.width + x] = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b);
    }
  }
  testsupport::writePng(shot, path);
  return path;
}

}  // namespace rfbtest
