// The coordinate types of the element layer: positions, sizes (a width and a
// height in a Point) and rectangles, in pixels.
#pragma once

#include "rfb/Rect.h"

namespace zoz {

using Point = rfb::Point;
using Size = rfb::Point;
using Rect = rfb::Rect;

}  // namespace zoz
