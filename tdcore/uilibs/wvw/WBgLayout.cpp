/*
 * Paints in layers: the background first, then the children through WLayout::paint, then the lines
 * and border on top of the children.
 */
#include "wvw/WBgLayout.h"

#include "rfb/Graphics.h"
#include "wvw/WidgetStyle.h"

namespace wvw {

WBgLayout::WBgLayout(bool bordered, bool footer, bool header)
    : WLayout(true), bordered_(bordered), footer_(footer), header_(header) {}

WBgLayout::~WBgLayout() = default;

void WBgLayout::setBackground(const plat::Color& colour) {
  background_ = colour;
  backgroundSet_ = true;
  damageAll();
}

void WBgLayout::paint(rfb::WritablePixelBuffer& pb) {
  const WidgetStyle* style = getStyle();
  const int w = width_, h = height_;
  if (backgroundSet_) {
    // A bordered layout leaves a 2-pixel ring for its two frame lines. At 20 x 10 the fill covers
    // (2, 2) to (18, 8).
    const Rect fill = bordered_ ? Rect(2, 2, w - 2, h - 2) : Rect(0, 0, w, h);
    if (!fill.isEmpty())
      rfb::fillRect(pb, fill, colourPixel(pb, background_));
  }
  WLayout::paint(pb);
  // The footer is the top row and the header the bottom row; the size checks skip degenerate
  // rectangles.
  if (footer_ && w > 0)
    rfb::fillRect(pb, Rect(0, 0, w, 1), style->pixel(pb, WidgetStyle::kDarkEdge));
  if (header_ && w > 0 && h > 0)
    rfb::fillRect(pb, Rect(0, h - 1, w, h), style->pixel(pb, WidgetStyle::kFrame));
  if (bordered_) {
    if (w > 0 && h > 0)
      rfb::frameRect(pb, Rect(0, 0, w, h), style->pixel(pb, WidgetStyle::kDarkEdge), 1);
    if (w > 2 && h > 2)
      rfb::frameRect(pb, Rect(1, 1, w - 1, h - 1), style->pixel(pb, WidgetStyle::kLightEdge), 1);
  }
}

}  // namespace wvw
