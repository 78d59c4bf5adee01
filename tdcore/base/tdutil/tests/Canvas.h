// A small 32-bit pixel buffer for the drawing tests, read back as a picture:
// one string per row, '#' for the ink colour, '.' for the paper, '?' else;
// and pixel values of that layout.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "rfb/ManagedPixelBuffer.h"
#include "rfb/PixelAccess.h"

namespace facetest {

// The rgb888 pixel of a colour (alpha byte zero).
inline rfb::Pixel rgb(int r, int g, int b) { return rfb::Pixel(r) << 16 | rfb::Pixel(g) << 8 | rfb::Pixel(b); }

class Canvas {
public:
  static constexpr rfb::Pixel kInk = 0x00204080;
  static constexpr rfb::Pixel kPaper = 0x00ffffff;

  Canvas(int width, int height) : pb(rfb::PixelFormat::rgb888(), rfb::Rect(0, 0, width, height)) {
    int stride = 0;
    uint8_t* data = pb.getPixelsRW(pb.getRect(), &stride);
    for (int y = 0; y < height; y++) {
      for (int x = 0; x < width; x++)
        rfb::storePixel<4>(data + (size_t(y) * stride + x) * 4, kPaper);
    }
  }

  rfb::Pixel at(int x, int y) const {
    int stride = 0;
    const uint8_t* data = pb.getPixelsR(pb.getRect(), &stride);
    return rfb::loadPixel<4>(data + (size_t(y) * stride + x) * 4);
  }

  std::vector<std::string> picture() const {
    std::vector<std::string> rows;
    for (int y = 0; y < pb.height(); y++) {
      std::string row;
      for (int x = 0; x < pb.width(); x++) {
        rfb::Pixel p = at(x, y);
        row += p == kInk ? '#' : p == kPaper ? '.' : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }

  rfb::ManagedPixelBuffer pb;
};

}  // namespace facetest
