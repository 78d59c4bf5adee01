/*
 * Exposes a clipped rectangle of another buffer as its own, translating each read by offset_ into
 * the source's coordinates; the source must outlive the view.
 */
#include "rfb/SubPixelBuffer.h"

namespace rfb {

SubPixelBuffer::SubPixelBuffer(const PixelBuffer& src, const Rect& r, bool relative)
    : PixelBuffer(src.getPf(), Rect(), src.getColourMap()), src_(src), offset_(relative ? r.tl() : Point()) {
  rect_ = viewRect(r, src.getRect()).translated(-offset_);
}

const u8* SubPixelBuffer::getPixelsR(const Rect& r, int* stride) const {
  if (r.isEmpty())
    return nullptr;
  checkEncloses(r, "getPixelsR");
  return src_.getPixelsR(r.translated(offset_), stride);
}

}  // namespace rfb
