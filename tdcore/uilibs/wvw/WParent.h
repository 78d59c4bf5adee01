// What a widget asks of its parent (a layout or the host window), and what a
// widget tree asks of the screen root.
#pragma once

#include <string_view>

#include "rfb/Rect.h"
#include "rfb/Types.h"

namespace rfb {
class PixelBuffer;
class Region;
}  // namespace rfb
namespace tdutil {
class DragDropData;
}

namespace wvw {

class Widget;

// The screen root: its size, and widgets shown as popup windows on it.
class WRoot {
public:
  virtual ~WRoot() = default;
  virtual rfb::Rect getScreenRect() = 0;
  // Shows w in a popup window at pos (screen coordinates), moving and sizing
  // one already shown; with grab, a press outside it closes every popup.
  // show false closes w's popup.
  virtual void showPopup(Widget* w, bool show, bool grab, const rfb::Point& pos) = 0;
};

class WParent {
public:
  virtual ~WParent() = default;

  // region is in the child's coordinates.
  virtual void damageChild(Widget* child, const rfb::Region& region) = 0;
  virtual void bell() = 0;
  virtual void setFocus(Widget* child) = 0;
  virtual bool isFocused(Widget* child) = 0;
  // Moves the focus on; false when it stays where it is.
  virtual bool focusNext() = 0;
  virtual bool focusPrev() = 0;
  virtual bool isKeyDown(rfb::u32 keysym) = 0;
  // The clipboard text, empty when there is none. It may hold NUL bytes
  // like any other control character; it stays valid until the next
  // clipboard operation.
  virtual std::string_view getClipboard() = 0;
  virtual void setClipboard(const char* text) = 0;
  // The screen root, with *offset (when given) set to the origin of this
  // parent's area on the screen; null for a parent that knows no root.
  virtual WRoot* getRoot(rfb::Point* offset);
  // Asks a scrolling ancestor to bring r (child coordinates) into view.
  virtual void makeVisible(Widget* child, const rfb::Rect& r);
  // Starts the pointer feedback of a drag inside the host window.
  virtual void startDrag(tdutil::DragDropData* data, const rfb::PixelBuffer* image);
};

}  // namespace wvw
