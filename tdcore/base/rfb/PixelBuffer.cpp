/*
 * Holds the shared parts of the pixel buffers. getImage copies rows from getPixelsR, and
 * pixelFromRGB builds a pixel through pixelFromRGBA. Bounds failures abort with both rectangles in
 * the message, and writable buffers serve reads through getPixelsRW.
 */
#include "rfb/PixelBuffer.h"

#include "plat/Exception.h"
#include "rfb/PixelAccess.h"
#include "rfb/RectOps.h"
#include "rfb/Region.h"

namespace rfb {

ImageGetter::~ImageGetter() = default;

PixelBuffer::~PixelBuffer() = default;

void PixelBuffer::getImage(void* dst, const Rect& r, int dstStride) const {
  int srcStride = 0;
  const u8* src = getPixelsR(r, &srcStride);
  // An empty r yields no address, so nothing is copied.
  if (!src)
    return;
  copyPixels(src, static_cast<u8*>(dst), r.size(), pixelBytes(pf_.bpp), srcStride, dstStride);
}

void PixelBuffer::updateRegion(const Region&) {}

Pixel PixelBuffer::pixelFromRGB(const u32 rgb[3]) const {
  // Channels above 255 are clamped, e.g. {300, 128, 0} becomes {255, 128, 0}; alpha is always 0.
  auto channel = [](u32 c) { return static_cast<int>(c > 255 ? 255 : c); };
  return pixelFromRGBA(pf_, RGBA{channel(rgb[0]), channel(rgb[1]), channel(rgb[2]), 0}, colourMap_);
}

void PixelBuffer::updateAll() { updateRegion(Region(rect_)); }

Rect PixelBuffer::viewRect(const Rect& r, const Rect& bounds) {
  Rect clipped = r.intersected(bounds);
  // A rectangle wholly outside the bounds becomes a zero-size rectangle at the intersection's
  // top-left.
  return clipped.isEmpty() ? Rect(clipped.tl(), clipped.tl()) : clipped;
}

void PixelBuffer::outOfBounds(const Rect& r, const char* call) const {
  char want[64], have[64];
  plat::assertionFailed(plat::AssertionFail("rect.encloses(r)", __FILE__, __LINE__)
                            .withMsg("%s out of bounds: %s outside %s", call, rectText(want, r),
                                     rectText(have, rect_)));
}

const u8* WritablePixelBuffer::getPixelsR(const Rect& r, int* stride) const {
  // Handing out write access does not change the buffer object itself.
  return const_cast<WritablePixelBuffer*>(this)->getPixelsRW(r, stride);
}

}  // namespace rfb
