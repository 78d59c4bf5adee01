// The two handler interfaces through which key input, notifications and
// pointer calls climb a widget tree: each widget offers them to its override
// handler, then to its parent's, up to the host window. Every operation
// answers whether it handled the call; the defaults handle nothing.
#pragma once

#include "rfb/Rect.h"
#include "rfb/Types.h"

namespace wvw {

class Widget;

class WInputHandler {
public:
  virtual ~WInputHandler() = default;

  virtual bool keyEvent(rfb::u32 keysym, bool down, Widget* target);
  // direction 0 forward, 1 backward; the receiver asks hasFocus() whether it
  // gained or lost the focus.
  virtual bool focusChanged(rfb::u8 direction, Widget* target);
  virtual bool activated(Widget* target);
  virtual bool changed(Widget* target);
  virtual bool visibilityChanged(Widget* target);
  virtual bool attached(Widget* target);
  virtual bool detached(Widget* target);
  virtual bool enabledChanged(Widget* target);
  virtual bool sizeChanged(Widget* target);
  virtual bool paste(Widget* target);
  virtual bool copy(Widget* target);
};

class WMouseInputHandler {
public:
  virtual ~WMouseInputHandler() = default;

  // pos is in the coordinates of the widget that received the pointer event.
  virtual bool pointerMove(const rfb::Point& pos, Widget* target);
  // Buttons: 0 left, 1 middle, 2 right, 3 and 4 wheel up and down.
  virtual bool buttonDown(rfb::u8 button, Widget* target);
  virtual bool buttonUp(rfb::u8 button, Widget* target);
  virtual bool pointerLeft(Widget* target);
};

}  // namespace wvw
