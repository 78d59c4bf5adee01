/*
 * Addresses the pixels of a frame that the caller owns, row by row, using a stride in pixels. The
 * view constructor borrows another buffer's memory through its getPixelsRW and rebases the
 * coordinates.
 */
#include "rfb/FullFramePixelBuffer.h"

#include <cstddef>

#include "rfb/PixelAccess.h"

namespace rfb {

FullFramePixelBuffer::FullFramePixelBuffer(const PixelFormat& pf, const Rect& rect, ColourMap* colourMap, u8* data,
                                           int stride)
    : WritablePixelBuffer(pf, rect, colourMap), data_(data), stride_(stride ? stride : rect.width()) {}

FullFramePixelBuffer::FullFramePixelBuffer(WritablePixelBuffer& src, const Rect& r)
    : WritablePixelBuffer(src.getPf(), Rect(), src.getColourMap()) {
  Rect clipped = viewRect(r, src.getRect());
  data_ = src.getPixelsRW(clipped, &stride_);
  // For example, with r from (10,10) to (50,50) inside src, rect_ becomes (0,0) to (40,40), and
  // this buffer's pixel (0,0) is src's pixel (10,10).
  rect_ = clipped.translated(-r.tl());
}

u8* FullFramePixelBuffer::pixelAddress(const Point& p) const {
  // Widening to ptrdiff_t before the multiply keeps large frames from overflowing int.
  ptrdiff_t index = ptrdiff_t(p.y - rect_.y1) * stride_ + (p.x - rect_.x1);
  return data_ + index * (pf_.bpp / 8);
}

u8* FullFramePixelBuffer::getPixelsRW(const Rect& r, int* stride) {
  if (stride)
    *stride = stride_;
  if (r.isEmpty())
    return nullptr;
  checkEncloses(r, "getPixelsRW");
  return pixelAddress(r.tl());
}

Pixel FullFramePixelBuffer::getPixel(const Point& p) const { return readPixel(pixelAddress(p), pixelBytes(pf_.bpp)); }

void FullFramePixelBuffer::setPixel(const Point& p, Pixel pixel) { writePixel(pixelAddress(p), pixel, pixelBytes(pf_.bpp)); }

// The product is computed in 64 bits so that large frames do not overflow int.
int64_t FullFramePixelBuffer::sizeBytes() const { return int64_t(width()) * height() * (pf_.bpp / 8); }

}  // namespace rfb
