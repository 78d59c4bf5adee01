#include "wvw/WBgLayout.h"

#include "rfb/Graphics.h"
#include "wvw/WidgetStyle.h"

namespace wvw {

namespace {

// A one-pixel outline just inside r.
void outline(rfb::WritablePixelBuffer& pb, const Rect& r, rfb::Pixel p) {
  if (r.isEmpty())
    return;
  rfb::fillRect(pb, Rect(r.x1, r.y1, r.x2, r.y1 + 1), p);
  rfb::fillRect(pb, Rect(r.x1, r.y2 - 1, r.x2, r.y2), p);
  rfb::fillRect(pb, Rect(r.x1, r.y1, r.x1 + 1, r.y2), p);
  rfb::fillRect(pb, Rect(r.x2 - 1, r.y1, r.x2, r.y2), p);
}

}  // namespace

WBgLayout::WBgLayout() : WLayout(true) {}

WBgLayout::~WBgLayout() = default;

void WBgLayout::setBordered(bool bordered) {
  bordered_ = bordered;
  damageAll();
}

void WBgLayout::setFooter(bool footer) {
  footer_ = footer;
  damageAll();
}

void WBgLayout::setHeader(bool header) {
  header_ = header;
  damageAll();
}

void WBgLayout::setBackground(const plat::Color& colour) {
  backgroundSet_ = true;
  background_ = colour;
  damageAll();
}

void WBgLayout::paint(rfb::WritablePixelBuffer& pb) {
  const int w = width_, h = height_;
  if (backgroundSet_) {
    const Rect fill = bordered_ ? Rect(2, 2, w - 2, h - 2) : Rect(0, 0, w, h);
    if (!fill.isEmpty())
      rfb::fillRect(pb, fill, colourPixel(pb, background_));
  }
  WLayout::paint(pb);
  const WidgetStyle* style = getStyle();
  if (footer_ && w > 0 && h > 0)
    rfb::fillRect(pb, Rect(0, 0, w, 1), style->pixel(pb, WidgetStyle::kDarkEdge));
  if (header_ && w > 0 && h > 0)
    rfb::fillRect(pb, Rect(0, h - 1, w, h), style->pixel(pb, WidgetStyle::kFrame));
  if (bordered_) {
    outline(pb, Rect(0, 0, w, h), style->pixel(pb, WidgetStyle::kDarkEdge));
    outline(pb, Rect(1, 1, w - 1, h - 1), style->pixel(pb, WidgetStyle::kLightEdge));
  }
}

}  // namespace wvw
