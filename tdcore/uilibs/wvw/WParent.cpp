/*
 * Default bodies for the optional parent hooks: no root, and nothing to scroll or drag.
 */
#include "wvw/WParent.h"

namespace wvw {

WRoot* WParent::getRoot(rfb::Point*) { return nullptr; }

void WParent::makeVisible(Widget*, const rfb::Rect&) {}

void WParent::startDrag(tdutil::DragDropData*, const rfb::PixelBuffer*) {}

}  // namespace wvw
