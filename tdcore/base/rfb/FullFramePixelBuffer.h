// rfb::FullFramePixelBuffer: a writable buffer over a frame in memory, and
// the writable view of a rectangle of another buffer with its own origin.
#pragma once

#include <cstdint>

#include "rfb/PixelBuffer.h"

namespace rfb {

class FullFramePixelBuffer : public WritablePixelBuffer {
public:
  // Over a frame the caller owns; stride 0 means the rectangle's width.
  FullFramePixelBuffer(const PixelFormat& pf, const Rect& rect, ColourMap* colourMap, u8* data, int stride = 0);
  // A view of r inside src, sharing its pixels, with r's top-left as 0,0:
  // its rectangle is the part of r inside src in those coordinates (empty
  // when r lies outside src).
  FullFramePixelBuffer(WritablePixelBuffer& src, const Rect& r);

  // Null for an empty r; aborts when r is not within the buffer.
  u8* getPixelsRW(const Rect& r, int* stride) override;

  // One pixel as stored (no bounds check); bpp other than 8, 16, 24 or 32
  // reads 0 and writes nothing.
  Pixel getPixel(const Point& p) const;
  void setPixel(const Point& p, Pixel pixel);

  // width x height x bytes per pixel.
  int64_t sizeBytes() const;
  int getStride() const { return stride_; }

protected:
  FullFramePixelBuffer() = default;

  u8* pixelAddress(const Point& p) const;

  u8* data_ = nullptr;  // the pixel at the rectangle's top-left
  int stride_ = 0;      // in pixels
};

}  // namespace rfb
