// Writes a pixel buffer as a PNG file into the test build folder, so that a
// person can look at what a drawing test painted.
#pragma once

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "rfb/PixelBuffer.h"
#include "rfb/RectOps.h"

namespace rfbtest {

// The buffer's pixels decoded to RGB, scaled up by `zoom`; returns the path.
inline std::string writePng(const rfb::PixelBuffer& pb, const char* name, int zoom = 1) {
  std::string path = std::string(TD_TEST_BINARY_DIR) + "/" + name;
  int w = pb.width() * zoom, h = pb.height() * zoom;
  std::vector<rfb::u8> rgb(size_t(w) * h * 3);
  int bytes = pb.getPf().bpp / 8;
  int stride = 0;
  const rfb::u8* base = pb.getPixelsR(pb.getRect(), &stride);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      const rfb::u8* p = base + (size_t(y / zoom) * stride + x / zoom) * bytes;
      rfb::Pixel v = 0;
      for (int i = 0; i < bytes; i++)
        v |= rfb::Pixel(p[i]) << (8 * i);
      rfb::RGBA c;
      rfb::rgbaFromPixel(pb.getPf(), v, &c, pb.getColourMap());
      rfb::u8* out = &rgb[(size_t(y) * w + x) * 3];
      out[0] = rfb::u8(c.r);
      out[1] = rfb::u8(c.g);
      out[2] = rfb::u8(c.b);
    }
  }
  FILE* f = fopen(path.c_str(), "wb");
  if (!f)
    return "";
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(f);
    return "";
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; y++)
    png_write_row(png, &rgb[size_t(y) * w * 3]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  fclose(f);
  return path;
}

}  // namespace rfbtest
