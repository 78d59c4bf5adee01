// wvw::Widget: the base of every widget. A rectangle of a given size that
// paints itself into a pixel buffer, receives key and pointer input, passes
// the notifications it does not handle to its override handler and then to
// its parent's, reports clicks to a listener, and asks its parent (reached
// only through WParent) for focus, damage, the clipboard and the screen root.
#pragma once

#include <vector>

#include "plat/ConfigParameter.h"
#include "plat/String.h"
#include "plat/Timer.h"
#include "rfb/Rect.h"
#include "rfb/Types.h"
#include "wvw/WInputHandler.h"
#include "wvw/WParent.h"
#include "wvw/WidgetEvent.h"

namespace rfb {
class PixelBuffer;
class Region;
class WritablePixelBuffer;
}  // namespace rfb
namespace tdutil {
class Font;
}

namespace wvw {

class WLayout;
struct WidgetStyle;

using rfb::Point;
using rfb::Rect;
// A width and a height.
using Size = rfb::Point;

// "DoubleClickTime": read by the table; a widget's own click timer always
// runs for 500 ms.
extern plat::IntParameter doubleClickTime;

class Widget : public WInputHandler, public WMouseInputHandler, private plat::Timer::Callback {
public:
  // The time after a click in which a second one counts as a double click.
  static constexpr int kClickTimeMs = 500;

  // With a layout, becomes its topmost child at (0, 0).
  explicit Widget(WLayout* parentLayout = nullptr);
  ~Widget() override;
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  // ---- Key input and notifications (WInputHandler)

  // The override handler and the parent's handler first; then, when this
  // widget is the target of a press, Ctrl+C, Ctrl+V, Tab, Shift+Tab, Up and
  // Down.
  bool keyEvent(rfb::u32 keysym, bool down, Widget* target) override;
  // These pass the call to the override handler, then to the parent's.
  bool focusChanged(rfb::u8 direction, Widget* target) override;
  bool activated(Widget* target) override;
  bool changed(Widget* target) override;
  bool visibilityChanged(Widget* target) override;
  bool attached(Widget* target) override;
  bool detached(Widget* target) override;
  bool enabledChanged(Widget* target) override;
  bool sizeChanged(Widget* target) override;
  bool paste(Widget* target) override;
  bool copy(Widget* target) override;

  // ---- Widget operations

  // The style changed: repaints.
  virtual void styleChanged();
  virtual void setTooltip(const char* text);
  virtual const char* getTooltip();
  // Attaches the widget to a window-hosted tree (asserts it is not attached)
  // and repaints it.
  virtual void setParent(WParent* parent, WInputHandler* keys, WMouseInputHandler* mouse);
  virtual void clearParent();
  // A pointer event in widget coordinates with the held buttons (bit b =
  // button b): a move when pos changed, then one buttonDown or buttonUp per
  // changed bit, lowest first.
  virtual void pointerEvent(const Point& pos, rfb::u32 buttonMask);
  virtual void pointerLeave();
  // Drag and drop over the tree.
  virtual bool canAcceptDrop(const std::vector<char*>& types);
  virtual bool acceptsDrop(const std::vector<char*>& types);
  virtual bool dragOver(tdutil::DragDropData* data, const Point& pos);
  virtual void dragEnded();
  virtual void drop(tdutil::DragDropData* data, const Point& pos);
  // A key from the window: keyEvent with the canonical keysym, this widget
  // as the target.
  virtual void handleKey(rfb::u32 keysym, bool down);
  // pb is a view of the widget's area: (0, 0) is its top-left, its bounds clip.
  virtual void paint(rfb::WritablePixelBuffer& pb) = 0;
  virtual void damageAll();
  // region in widget coordinates; reaches the parent while attached and visible.
  virtual void damage(const rfb::Region& region);
  virtual void bell();
  virtual void resize(const Size& size);
  virtual Size preferredSize() = 0;
  virtual int preferredWidth();
  virtual int preferredHeight(int width);
  virtual void setVisible(bool visible);
  virtual bool acceptsFocus();
  virtual void setEnabled(bool enabled);
  virtual void setKeyHandler(WInputHandler* h);
  virtual void setMouseHandler(WMouseInputHandler* h);

  // ---- Pointer calls (WMouseInputHandler)

  bool pointerMove(const Point& pos, Widget* target) override;
  bool buttonDown(rfb::u8 button, Widget* target) override;
  bool buttonUp(rfb::u8 button, Widget* target) override;
  bool pointerLeft(Widget* target) override;

  virtual bool isKeyDown(rfb::u32 keysym);
  // The click timer ran out: reports kClickSettled. Returns false.
  virtual bool timerExpired(plat::Timer* timer);

  // ---- Non-virtual operations

  // Own style, else the nearest parent layout's, else the default style.
  WidgetStyle* getStyle() const;
  // Not owned; null inherits.
  void setStyle(WidgetStyle* style);
  // Position in the parent layout (asserts there is one).
  void setPosition(const Point& p);
  Point getPosition() const;
  void takeFocus();
  bool hasFocus();
  // The screen root, with *offset (when given) set to this widget's origin on
  // the screen. Null when the top of the tree knows no root.
  WRoot* getRoot(Point* offset);
  // p in this widget's coordinates as a point in other's; both must share a root.
  Point translateTo(const Point& p, Widget* other);
  bool isShiftDown();
  bool isCtrlDown();
  bool isAltDown();
  // Two rounded outlines: the outer one in the light edge colour, the inner
  // one in the dark edge colour (swap exchanges them); circular makes the
  // radius half the width.
  void paintBevel(rfb::WritablePixelBuffer& pb, const Rect& r, bool swap, bool circular) const;
  // A one-pixel frame of r in the frame colour, optionally with radius 3.
  void paintFrame(rfb::WritablePixelBuffer& pb, const Rect& r, bool rounded) const;
  // r grown by n on every side (a negative n shrinks it).
  [[nodiscard]] static Rect insetRect(const Rect& r, int n);

  // ---- State

  int width() const { return width_; }
  int height() const { return height_; }
  Size getSize() const { return {width_, height_}; }
  bool isVisible() const { return visible_; }
  bool isEnabled() const { return enabled_; }
  bool isAttached() const { return parent_ != nullptr; }
  WParent* getParent() const { return parent_; }
  WLayout* getParentLayout() const { return parentLayout_; }
  WInputHandler* getKeyHandler() const { return keyHandler_; }
  WMouseInputHandler* getMouseHandler() const { return mouseHandler_; }
  WInputHandler* getParentKeyHandler() const { return parentKeyHandler_; }
  WMouseInputHandler* getParentMouseHandler() const { return parentMouseHandler_; }
  // The last pointer position and button mask the widget received.
  const Point& getPointerPos() const { return pointerPos_; }
  rfb::u8 getButtonMask() const { return buttonMask_; }
  WidgetStyle* getOwnStyle() const { return style_; }
  void setClickListener(tdutil::MouseCallback* listener) { clickListener_ = listener; }
  tdutil::MouseCallback* getClickListener() const { return clickListener_; }
  bool isClickTimerRunning() const { return clickTimer_.isStarted(); }

protected:
  // Sends a report to the click listener; false when there is none.
  bool sendEvent(rfb::u32 kind, const Point& pos);
  // The region of (0, 0, size) clamped to the region range.
  static rfb::Region sizeRegion(const Size& size);
  // The style's font (the default style's when the style has none).
  tdutil::Font* font() const;
  // The style's text colour for the enabled state, as a pixel of pb's format.
  rfb::Pixel textPixel(const rfb::PixelBuffer& pb) const;

  WParent* parent_ = nullptr;
  WInputHandler* parentKeyHandler_ = nullptr;
  WInputHandler* keyHandler_ = nullptr;
  WMouseInputHandler* parentMouseHandler_ = nullptr;
  WMouseInputHandler* mouseHandler_ = nullptr;
  bool visible_ = true;
  bool enabled_ = true;
  int width_ = 0;
  int height_ = 0;
  Point pointerPos_;
  rfb::u8 buttonMask_ = 0;
  WidgetStyle* style_ = nullptr;
  WLayout* parentLayout_ = nullptr;
  plat::String tooltip_;
  tdutil::MouseCallback* clickListener_ = nullptr;
  Point lastClickPos_;
  plat::Timer clickTimer_;

private:
  bool handleTimeout(plat::Timer* timer) override;

  friend class WLayout;
};

}  // namespace wvw
