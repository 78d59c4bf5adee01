// Drawing an image into a pixel buffer at another size: stretched into a
// rectangle, or as a nine-patch whose corners keep their size while its edges
// and centre stretch. Each piece goes through the caller's pixel operation.
#pragma once

#include "rfb/PixelBuffer.h"
#include "rfb/Rect.h"
#include "rfb/RectOps.h"

namespace tdutil {

// Draws the srcRect part of src into dstRect of dst, scaled to dstRect's size.
// Nothing is drawn when either rectangle, or the part of srcRect inside src,
// is empty.
void drawScaled(const rfb::PixelBuffer& src, const rfb::Rect& srcRect, rfb::WritablePixelBuffer& dst,
                const rfb::Rect& dstRect, rfb::PixelOp op);

// borders: the left, top, right and bottom border widths, the same in src and
// dst. Corners are copied unscaled; edges and centre are stretched. Pieces
// that come out empty or negative (a destination smaller than the borders)
// are skipped.
void drawNinePatch(const int borders[4], const rfb::PixelBuffer& src, rfb::WritablePixelBuffer& dst,
                   const rfb::Rect& dstRect, rfb::PixelOp op);

}  // namespace tdutil
