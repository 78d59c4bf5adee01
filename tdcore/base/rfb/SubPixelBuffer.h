// rfb::SubPixelBuffer: a read-only view of a rectangle of another buffer.
#pragma once

#include "rfb/PixelBuffer.h"

namespace rfb {

class SubPixelBuffer : public PixelBuffer {
public:
  // The view's rectangle is r clipped to src's; relative: r's top-left
  // becomes 0,0 of the view, otherwise the view keeps src's coordinates.
  SubPixelBuffer(const PixelBuffer& src, const Rect& r, bool relative);

  // Null for an empty r; aborts when r is not within the view.
  const u8* getPixelsR(const Rect& r, int* stride) const override;

private:
  const PixelBuffer& src_;
  Point offset_;  // from this view's coordinates to the source's
};

}  // namespace rfb
