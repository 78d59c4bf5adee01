/*
 * Scales parts of an image into a pixel buffer. drawScaled views the source rectangle through a
 * sub-buffer, scales that view into a temporary buffer of the destination's size, and copies the
 * result with the caller's pixel operation. drawNinePatch cuts the source into nine pieces by the
 * four border widths. It copies the corners unscaled and passes the four edges and the centre to
 * drawScaled, so an empty or inverted piece is skipped either way.
 */
#include "tdutil/ImageDraw.h"

#include "rfb/SubPixelBuffer.h"
#include "tdutil/ScaledPixelBuffer.h"

namespace tdutil {

using rfb::Point;
using rfb::Rect;

void drawScaled(const rfb::PixelBuffer& src, const Rect& srcRect, rfb::WritablePixelBuffer& dst,
                const Rect& dstRect, rfb::PixelOp op) {
  if (srcRect.isEmpty() || dstRect.isEmpty())
    return;
  rfb::SubPixelBuffer view(src, srcRect, true);
  // The view's rectangle is empty when srcRect lies outside src.
  if (view.getRect().isEmpty())
    return;
  ScaledPixelBuffer scaled;
  scaled.setSize(dstRect.size());
  scaled.setSource(&view, true);
  scaled.updateAll();
  // The scaled buffer has its origin at (0, 0), whatever dstRect's position is.
  rfb::copyRect(scaled, Point(0, 0), dst, dstRect, op);
}

void drawNinePatch(const int borders[4], const rfb::PixelBuffer& src, rfb::WritablePixelBuffer& dst,
                   const Rect& dstRect, rfb::PixelOp op) {
  const Rect& s = src.getRect();
  if (s.isEmpty())
    return;
  const int L = borders[0], T = borders[1], R = borders[2], B = borders[3];
  const int sx0 = s.x1, sy0 = s.y1, sx1 = s.x2, sy1 = s.y2;
  const int dx0 = dstRect.x1, dy0 = dstRect.y1, dx1 = dstRect.x2, dy1 = dstRect.y2;

  auto corner = [&](int sx, int sy, const Rect& d) {
    if (!d.isEmpty())
      rfb::copyRect(src, Point(sx, sy), dst, d, op);
  };
  corner(sx0, sy0, Rect(dx0, dy0, dx0 + L, dy0 + T));
  corner(sx1 - R, sy0, Rect(dx1 - R, dy0, dx1, dy0 + T));
  corner(sx0, sy1 - B, Rect(dx0, dy1 - B, dx0 + L, dy1));
  corner(sx1 - R, sy1 - B, Rect(dx1 - R, dy1 - B, dx1, dy1));

  // Example: a 30-wide source with L = R = 10 into a 100-wide destination stretches source columns
  // 10 to 20 of the top edge over destination columns 10 to 90.
  drawScaled(src, Rect(sx0 + L, sy0, sx1 - R, sy0 + T), dst, Rect(dx0 + L, dy0, dx1 - R, dy0 + T), op);
  drawScaled(src, Rect(sx0, sy0 + T, sx0 + L, sy1 - B), dst, Rect(dx0, dy0 + T, dx0 + L, dy1 - B), op);
  drawScaled(src, Rect(sx1 - R, sy0 + T, sx1, sy1 - B), dst, Rect(dx1 - R, dy0 + T, dx1, dy1 - B), op);
  drawScaled(src, Rect(sx0 + L, sy1 - B, sx1 - R, sy1), dst, Rect(dx0 + L, dy1 - B, dx1 - R, dy1), op);

  drawScaled(src, Rect(sx0 + L, sy0 + T, sx1 - R, sy1 - B), dst, Rect(dx0 + L, dy0 + T, dx1 - R, dy1 - B), op);
}

}  // namespace tdutil
