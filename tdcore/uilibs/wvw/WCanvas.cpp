/*
 * Fills the whole area with the style's background pixel, then paints the children over it.
 */
#include "wvw/WCanvas.h"

#include "rfb/Graphics.h"
#include "wvw/WidgetStyle.h"

namespace wvw {

WCanvas::WCanvas() : WLayout(true) {}

WCanvas::~WCanvas() = default;

void WCanvas::paint(rfb::WritablePixelBuffer& pb) {
  rfb::fillRect(pb, Rect(0, 0, width_, height_), getStyle()->pixel(pb, WidgetStyle::kBackground));
  WLayout::paint(pb);
}

}  // namespace wvw
