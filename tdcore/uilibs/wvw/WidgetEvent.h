// The pointer reports a widget sends to its click listener (a
// tdutil::MouseCallback).
#pragma once

#include "rfb/Types.h"
#include "tdutil/MouseCallback.h"

namespace wvw {

class Widget;

struct WidgetEvent {
  enum Kind : rfb::u32 {
    kPress = 0,         // left button pressed
    kClick = 1,         // left button released
    kDoubleClick = 2,   // second release at the same place within 500 ms
    kClickSettled = 3,  // the 500 ms after a click ran out
    kPointerMoved = 4,
    kPointerLeft = 5,
    kSecondaryClick = 6,  // right button released, or left released with Ctrl held
  };

  rfb::u32 kind = 0;
  // The pointer position, relative to the widget (the screen position of the
  // last click for kClickSettled).
  int x = 0;
  int y = 0;
  Widget* source = nullptr;
};

}  // namespace wvw
