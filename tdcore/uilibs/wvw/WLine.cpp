/*
 * The separator lines: the base class keeps the thickness at zero or more and reports it as the
 * one dimension it sets, and the two subclasses differ only in paint, one drawing two one-pixel
 * strokes in the style's edge colours and the other filling the widget with a colour its source
 * names at each paint.
 */
#include "wvw/WLine.h"

#include <algorithm>

#include "rfb/Graphics.h"
#include "rfb/PixelBuffer.h"
#include "wvw/WidgetStyle.h"

namespace wvw {

WLine::WLine(bool horizontal, int thickness) : horizontal_(horizontal), thickness_(std::max(0, thickness)) {}

WLine::~WLine() = default;

void WLine::setThickness(int thickness) {
  thickness_ = std::max(0, thickness);
  damageAll();
}

Size WLine::preferredSize() { return horizontal_ ? Size(0, thickness_) : Size(thickness_, 0); }

bool WLine::acceptsFocus() { return false; }

WLineEtched::WLineEtched(bool horizontal) : WLine(horizontal, 2) {}

WLineEtched::~WLineEtched() = default;

void WLineEtched::paint(rfb::WritablePixelBuffer& pb) {
  const WidgetStyle* style = getStyle();
  const rfb::Pixel dark = style->pixel(pb, WidgetStyle::kDarkEdge);
  const rfb::Pixel light = style->pixel(pb, WidgetStyle::kLightEdge);
  if (isHorizontal()) {
    // The std::min bounds keep a line thinner than 2 pixels from drawing outside itself: with
    // height 1 the dark rect covers row 0 and the light rect (1, 1) is empty.
    rfb::fillRect(pb, Rect(0, 0, width_, std::min(1, height_)), dark);
    rfb::fillRect(pb, Rect(0, std::min(1, height_), width_, std::min(2, height_)), light);
  } else {
    rfb::fillRect(pb, Rect(0, 0, std::min(1, width_), height_), dark);
    rfb::fillRect(pb, Rect(std::min(1, width_), 0, std::min(2, width_), height_), light);
  }
}

WLineColor::WLineColor(bool horizontal, int thickness, ColorSource* source)
    : WLine(horizontal, thickness), source_(source) {}

WLineColor::~WLineColor() = default;

void WLineColor::paint(rfb::WritablePixelBuffer& pb) {
  const char* name = source_ ? source_->lineColorName() : nullptr;
  // The name is asked for anew at each paint, so a change at the source shows at the next repaint.
  const plat::Color c = plat::getColor(name, "contentText");
  rfb::fillRect(pb, Rect(0, 0, width_, height_), colourPixel(pb, c));
}

}  // namespace wvw
