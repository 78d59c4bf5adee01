#include "rfb/SubPixelBuffer.h"

#include "plat/Exception.h"

namespace rfb {

SubPixelBuffer::SubPixelBuffer(const PixelBuffer& src, const Rect& r, bool relative)
    : PixelBuffer(src.getPf(), Rect(), src.getColourMap()), src_(src), offset_(relative ? r.tl() : Point()) {
  Rect clipped = r.intersected(src.getRect());
  if (clipped.isEmpty())
    clipped = Rect(clipped.tl(), clipped.tl());
  rect_ = clipped.translated(-offset_);
}

const u8* SubPixelBuffer::getPixelsR(const Rect& r, int* stride) const {
  if (r.isEmpty())
    return nullptr;
  if (!rect_.encloses(r)) [[unlikely]] {
    char want[64], have[64];
    plat::assertionFailed(plat::AssertionFail("rect.encloses(r)", __FILE__, __LINE__)
                              .withMsg("getPixelsR out of bounds: %s outside %s", rectText(want, r),
                                       rectText(have, rect_)));
  }
  return src_.getPixelsR(r.translated(offset_), stride);
}

}  // namespace rfb
