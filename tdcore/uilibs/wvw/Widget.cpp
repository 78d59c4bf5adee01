/*
 * Implements the base widget. Notifications and pointer calls go first to the widget's own
 * override handler and then to its parent's. Raw pointer events become move, press and release
 * calls, and a click timer turns releases into click, double-click, secondary-click and settled
 * events for a click listener. Damage, bells, focus and root lookup all pass through the parent,
 * so a widget without one paints and rings nothing. Style and position come from the parent layout
 * chain. setParent throws while a parent is set, so a widget must be cleared before it is attached
 * again.
 */
#include "wvw/Widget.h"

#include <X11/keysym.h>

#include <algorithm>
#include <climits>

#include "plat/Exception.h"
#include "plat/StrUtil.h"
#include "rfb/Graphics.h"
#include "rfb/Keysyms.h"
#include "rfb/Region.h"
#include "wvw/WLayout.h"
#include "wvw/WidgetStyle.h"

namespace wvw {

plat::IntParameter doubleClickTime("DoubleClickTime",
                                   "Maximum time in milliseconds between two mouse button clicks to count as a "
                                   "double click",
                                   500, true, nullptr, 0, INT_MAX);

namespace {

// The forwarding of notifications and pointer calls: the override handler
// first, then the parent's; the first that handles the call ends it.
template <typename Handler, typename Call>
bool forward(Handler* own, Handler* parent, Call call) {
  // Short-circuit: the parent's handler is asked only when there is no own handler or the own
  // handler returns false.
  return (own && call(own)) || (parent && call(parent));
}

}  // namespace

Widget::Widget(WLayout* parentLayout) : clickTimer_(this) {
  if (parentLayout)
    parentLayout->addChild(this, nullptr);
}

Widget::~Widget() { clickTimer_.stop(); }

// ---- Notifications

bool Widget::focusChanged(rfb::u8 direction, Widget* target) {
  return forward(keyHandler_, parentKeyHandler_, [&](WInputHandler* h) { return h->focusChanged(direction, target); });
}
bool Widget::activated(Widget* target) {
  return forward(keyHandler_, parentKeyHandler_, [&](WInputHandler* h) { return h->activated(target); });
}
bool Widget::changed(Widget* target) {
  return forward(keyHandler_, parentKeyHandler_, [&](WInputHandler* h) { return h->changed(target); });
}
bool Widget::visibilityChanged(Widget* target) {
  return forward(keyHandler_, parentKeyHandler_, [&](WInputHandler* h) { return h->visibilityChanged(target); });
}
bool Widget::attached(Widget* target) {
  return forward(keyHandler_, parentKeyHandler_, [&](WInputHandler* h) { return h->attached(target); });
}
bool Widget::detached(Widget* target) {
  return forward(keyHandler_, parentKeyHandler_, [&](WInputHandler* h) { return h->detached(target); });
}
bool Widget::enabledChanged(Widget* target) {
  return forward(keyHandler_, parentKeyHandler_, [&](WInputHandler* h) { return h->enabledChanged(target); });
}
bool Widget::sizeChanged(Widget* target) {
  return forward(keyHandler_, parentKeyHandler_, [&](WInputHandler* h) { return h->sizeChanged(target); });
}
bool Widget::paste(Widget* target) {
  return forward(keyHandler_, parentKeyHandler_, [&](WInputHandler* h) { return h->paste(target); });
}
bool Widget::copy(Widget* target) {
  return forward(keyHandler_, parentKeyHandler_, [&](WInputHandler* h) { return h->copy(target); });
}

bool Widget::keyEvent(rfb::u32 keysym, bool down, Widget* target) {
  if (forward(keyHandler_, parentKeyHandler_,
              [&](WInputHandler* h) { return h->keyEvent(keysym, down, target); }))
    return true;
  // Built-in keys act only on a press aimed at this widget, and only after both handlers declined
  // it.
  if (target != this || !down)
    return false;
  switch (keysym) {
    case 'C':
    case 'c':
      if (!isCtrlDown())
        return false;
      // copy goes back through the handlers; the bell means none of them copied.
      if (!copy(this))
        bell();
      return true;
    case 'V':
    case 'v':
      if (!isCtrlDown())
        return false;
      if (!paste(this))
        bell();
      return true;
    // Tab and Shift+Tab are consumed even when there is no parent to move the focus.
    case XK_Tab:
      if (parent_) {
        if (isShiftDown())
          parent_->focusPrev();
        else
          parent_->focusNext();
      }
      return true;
    // Up and Down also step the focus, so a widget that uses the arrows must take them in its
    // handler or an override first.
    case XK_Up:
      if (parent_)
        parent_->focusPrev();
      return true;
    case XK_Down:
      if (parent_)
        parent_->focusNext();
      return true;
    default:
      return false;
  }
}

// ---- Widget operations

void Widget::styleChanged() { damageAll(); }

void Widget::setTooltip(const char* text) {
  // Setting the same text again does not copy it.
  if (plat::strCompare(text, tooltip_.get()) == 0)
    return;
  tooltip_ = plat::String::copy(text);
}

const char* Widget::getTooltip() { return tooltip_.get(); }

void Widget::setParent(WParent* parent, WInputHandler* keys, WMouseInputHandler* mouse) {
  if (parent_)
    throw plat::AssertionFail("!parent", __FILE__, __LINE__);
  parent_ = parent;
  parentKeyHandler_ = keys;
  parentMouseHandler_ = mouse;
  // parent_ is already set here, so this damage reaches the parent before attached is reported.
  damageAll();
  attached(this);
}

void Widget::clearParent() {
  // parent_ is cleared before detached, so damage from a detached handler goes nowhere, while the
  // handlers still receive the call.
  parent_ = nullptr;
  detached(this);
  parentKeyHandler_ = nullptr;
  parentMouseHandler_ = nullptr;
}

void Widget::pointerEvent(const Point& pos, rfb::u32 buttonMask) {
  // Movement is reported before button changes, so button handlers see the new position.
  if (pos != pointerPos_) {
    pointerPos_ = pos;
    pointerMove(pos, this);
  }
  const auto mask = static_cast<rfb::u8>(buttonMask & 0xff);
  if (mask != buttonMask_) {
    // Only the low 8 bits count. Old 0b001 and new 0b100 give 0b101 changed, so button 0 goes up,
    // then button 2 goes down, in bit order.
    const rfb::u8 changedBits = mask ^ buttonMask_;
    buttonMask_ = mask;
    for (rfb::u8 b = 0; b < 8; b++) {
      const auto bit = static_cast<rfb::u8>(1u << b);
      if (!(changedBits & bit))
        continue;
      if (mask & bit)
        buttonDown(b, this);
      else
        buttonUp(b, this);
    }
  }
}

void Widget::pointerLeave() { pointerLeft(this); }

bool Widget::canAcceptDrop(const std::vector<char*>& types) { return acceptsDrop(types); }

bool Widget::acceptsDrop(const std::vector<char*>&) { return false; }

bool Widget::dragOver(tdutil::DragDropData*, const Point&) { return false; }

void Widget::dragEnded() {}

void Widget::drop(tdutil::DragDropData*, const Point&) {}

// The keysym is made canonical before any handler sees it.
void Widget::handleKey(rfb::u32 keysym, bool down) { keyEvent(rfb::canonicalKeysym(keysym), down, this); }

rfb::Region Widget::sizeRegion(const Size& size) {
  // A size with no area gives an empty region rather than a degenerate rectangle.
  if (size.x < 1 || size.y < 1)
    return rfb::Region();
  // The region clamps to its 16-bit range.
  return rfb::Region(Rect(0, 0, size.x, size.y));
}

tdutil::Font* Widget::font() const {
  tdutil::Font* f = getStyle()->font;
  return f ? f : getDefaultStyle()->font;
}

rfb::Pixel Widget::textPixel(const rfb::PixelBuffer& pb) const {
  return getStyle()->pixel(pb, enabled_ ? WidgetStyle::kText : WidgetStyle::kDisabledText);
}

void Widget::damageAll() { damage(sizeRegion(getSize())); }

void Widget::damage(const rfb::Region& region) {
  if (parent_ && visible_)
    parent_->damageChild(this, region);
}

void Widget::bell() {
  if (parent_ && visible_)
    parent_->bell();
}

void Widget::resize(const Size& size) {
  if (size.x == width_ && size.y == height_)
    return;
  Size extent;
  // The damage covers both the old and the new size. 100x50 resized to 80x70 damages 100x70; a
  // resize to no area damages the old size; a resize from no area damages the new one.
  if (size.x >= 1 && size.y >= 1) {
    if (width_ < 1 || height_ < 1)
      extent = size;
    else
      extent = {std::max(width_, size.x), std::max(height_, size.y)};
  } else {
    extent = getSize();
  }
  width_ = size.x;
  height_ = size.y;
  damage(sizeRegion(extent));
  sizeChanged(this);
}

int Widget::preferredWidth() { return preferredSize().x; }

int Widget::preferredHeight(int) { return preferredSize().y; }

void Widget::setVisible(bool visible) {
  if (visible == visible_)
    return;
  visible_ = visible;
  if (visible) {
    damageAll();
  } else if (parent_) {
    // The area the widget covered shows what lies beneath it now.
    parent_->damageChild(this, sizeRegion(getSize()));
  }
  // A hidden widget must not keep the focus.
  if (!visible && parent_ && parent_->isFocused(this))
    parent_->focusNext();
  visibilityChanged(this);
}

bool Widget::acceptsFocus() { return enabled_ && visible_; }

void Widget::setEnabled(bool enabled) {
  if (enabled == enabled_)
    return;
  enabled_ = enabled;
  if (!enabled && parent_ && parent_->isFocused(this))
    parent_->focusNext();
  // The look of a disabled widget differs.
  damageAll();
  enabledChanged(this);
}

void Widget::setKeyHandler(WInputHandler* h) { keyHandler_ = h; }

void Widget::setMouseHandler(WMouseInputHandler* h) { mouseHandler_ = h; }

// ---- Pointer calls

bool Widget::sendEvent(rfb::u32 kind, const Point& pos) {
  if (!clickListener_)
    return false;
  WidgetEvent event;
  event.kind = kind;
  event.x = pos.x;
  event.y = pos.y;
  event.source = this;
  return clickListener_->widgetEvent(&event);
}

bool Widget::pointerMove(const Point& pos, Widget* target) {
  lastClickPos_ = pointerPos_;
  if (clickListener_ && parent_ && sendEvent(WidgetEvent::kPointerMoved, pointerPos_))
    return true;
  return forward(mouseHandler_, parentMouseHandler_,
                 [&](WMouseInputHandler* h) { return h->pointerMove(pos, target); });
}

bool Widget::buttonDown(rfb::u8 button, Widget* target) {
  // A left press focuses the widget it lands on, before any listener or handler sees the press.
  if (target == this && button == 0 && acceptsFocus() && parent_)
    parent_->setFocus(this);
  // The listener can consume a left press; a consumed press never reaches the handlers.
  if (button == 0 && clickListener_ && parent_ && sendEvent(WidgetEvent::kPress, pointerPos_))
    return true;
  return forward(mouseHandler_, parentMouseHandler_,
                 [&](WMouseInputHandler* h) { return h->buttonDown(button, target); });
}

bool Widget::buttonUp(rfb::u8 button, Widget* target) {
  // Read before stopping, so the double-click test knows whether the previous click's timer was
  // still running.
  const bool timerWasRunning = clickTimer_.isStarted();
  clickTimer_.stop();
  if (clickListener_ && parent_) {
    if (button == 2) {
      sendEvent(WidgetEvent::kSecondaryClick, pointerPos_);
    } else if (button == 0) {
      if (isCtrlDown()) {
        sendEvent(WidgetEvent::kSecondaryClick, pointerPos_);
      } else {
        Point origin;
        getRoot(&origin);
        const Point screenPos = origin + pointerPos_;
        // A release counts as a double click when it comes at the same screen point as the last
        // click while that click's timer still runs; otherwise the timer restarts. kClick follows
        // in both cases, so a double click sends kDoubleClick, then kClick.
        const bool doubleClick = screenPos == lastClickPos_ && timerWasRunning;
        if (doubleClick)
          sendEvent(WidgetEvent::kDoubleClick, pointerPos_);
        else
          clickTimer_.start(kClickTimeMs);
        lastClickPos_ = screenPos;
        sendEvent(WidgetEvent::kClick, pointerPos_);
      }
    }
  }
  // The release reaches the handlers whatever the listener did.
  return forward(mouseHandler_, parentMouseHandler_,
                 [&](WMouseInputHandler* h) { return h->buttonUp(button, target); });
}

bool Widget::pointerLeft(Widget* target) {
  sendEvent(WidgetEvent::kPointerLeft, pointerPos_);
  return forward(mouseHandler_, parentMouseHandler_, [&](WMouseInputHandler* h) { return h->pointerLeft(target); });
}

bool Widget::isKeyDown(rfb::u32 keysym) { return parent_ && parent_->isKeyDown(keysym); }

bool Widget::timerExpired(plat::Timer* timer) {
  // The timer runs out only when no second click stopped it, so the listener learns that a single
  // click is settled.
  if (timer == &clickTimer_ && clickListener_)
    sendEvent(WidgetEvent::kClickSettled, lastClickPos_);
  return false;
}

bool Widget::handleTimeout(plat::Timer* timer) { return timerExpired(timer); }

// ---- Non-virtual operations

WidgetStyle* Widget::getStyle() const {
  if (style_)
    return style_;
  // Own style first, then the nearest enclosing layout with a style, then the default.
  for (const WLayout* l = parentLayout_; l; l = l->parentLayout_) {
    if (l->style_)
      return l->style_;
  }
  return getDefaultStyle();
}

void Widget::setStyle(WidgetStyle* style) {
  style_ = style;
  styleChanged();
}

void Widget::setPosition(const Point& p) {
  if (!parentLayout_)
    throw plat::AssertionFail("parentLayout", __FILE__, __LINE__);
  parentLayout_->moveChild(this, p);
}

Point Widget::getPosition() const {
  if (!parentLayout_)
    throw plat::AssertionFail("parentLayout", __FILE__, __LINE__);
  return parentLayout_->childPosition(const_cast<Widget*>(this));
}

void Widget::takeFocus() {
  if (parent_)
    parent_->setFocus(this);
}

bool Widget::hasFocus() { return parent_ && parent_->isFocused(this); }

WRoot* Widget::getRoot(Point* offset) {
  // Inside a layout, the offset grows by each child position on the way up to the root. A widget
  // outside any layout asks parent_, and throws when it has none.
  if (parentLayout_) {
    WRoot* root = parentLayout_->getRoot(offset);
    if (offset)
      offset->translate(parentLayout_->childPosition(this));
    return root;
  }
  if (!parent_)
    throw plat::AssertionFail("parent", __FILE__, __LINE__);
  return parent_->getRoot(offset);
}

Point Widget::translateTo(const Point& p, Widget* other) {
  Point myOffset, theirOffset;
  WRoot* myRoot = getRoot(&myOffset);
  WRoot* theirRoot = other->getRoot(&theirOffset);
  // Widgets on different roots share no coordinates, so the call throws.
  PLAT_ASSERT_THROW(myRoot && myRoot == theirRoot);
  return p + myOffset - theirOffset;
}

bool Widget::isShiftDown() { return isKeyDown(XK_Shift_L) || isKeyDown(XK_Shift_R); }

bool Widget::isCtrlDown() { return isKeyDown(XK_Control_L) || isKeyDown(XK_Control_R); }

bool Widget::isAltDown() { return isKeyDown(XK_Alt_L) || isKeyDown(XK_Alt_R); }

void Widget::paintBevel(rfb::WritablePixelBuffer& pb, const Rect& r, bool swap, bool circular) const {
  const WidgetStyle* style = getStyle();
  rfb::Pixel outer = style->pixel(pb, WidgetStyle::kLightEdge);
  rfb::Pixel inner = style->pixel(pb, WidgetStyle::kDarkEdge);
  if (swap)
    std::swap(outer, inner);
  // A circular bevel uses half the width as its radius; otherwise the radii are 3 outside and 2
  // inside.
  const int radius = circular ? r.width() / 2 : 3;
  const int innerRadius = circular ? radius - 1 : 2;
  // insetRect with -1 shrinks, so the inner edge runs one pixel inside the outer one.
  rfb::drawRoundRect(pb, insetRect(r, -1), innerRadius, inner);
  rfb::drawRoundRect(pb, r, radius, outer);
}

void Widget::paintFrame(rfb::WritablePixelBuffer& pb, const Rect& r, bool rounded) const {
  const rfb::Pixel p = getStyle()->pixel(pb, WidgetStyle::kFrame);
  if (rounded)
    rfb::drawRoundRect(pb, r, 3, p);
  else
    rfb::frameRect(pb, r, p, 1);
}

// A positive n grows the rectangle and a negative n shrinks it: n = -1 on (0, 0, 10, 10) gives (1,
// 1, 9, 9).
Rect Widget::insetRect(const Rect& r, int n) { return {r.x1 - n, r.y1 - n, r.x2 + n, r.y2 + n}; }

}  // namespace wvw
