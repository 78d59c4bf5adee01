/*
 * Connects the AutoHider logic to X windows. The strip's window reports its enter and leave
 * crossings to this handler, and once setParent reparents the strip, the parent window's crossings
 * reach it too. handleEvent turns those crossings into setShown calls. AutoHider places the strip
 * through setPosition, size and parentSize. position_ keeps the last position passed to
 * XMoveWindow, so that leave coordinates can be mapped into the parent. Every crossing is ignored
 * until a parent is set.
 */
#include "ui/tx/TXAutoHider.h"

#include "plat/Exception.h"
#include "tx/TXDisplay.h"
#include "tx/TXWindow.h"

namespace ui {

constexpr long kCrossingMask = EnterWindowMask | LeaveWindowMask;

TXAutoHider::TXAutoHider(tx::TXWindow* win, int edge, int margin, Callback* callback)
    : AutoHider(edge, margin, callback), window_(win) {
  PLAT_ASSERT(win);
  // The hider is its own AutoHider::Widget, so the base's placement calls come back to the
  // overrides below.
  widget_ = this;
  window_->setEventHandler(this, true);
  window_->addEventMask(kCrossingMask);
}

TXAutoHider::~TXAutoHider() {
  // Both windows drop this handler so that neither can deliver events to a destroyed object.
  window_->setEventHandler(this, false);
  if (parentWindow_)
    parentWindow_->setEventHandler(this, false);
}

void TXAutoHider::setParent(tx::TXWindow* parent) {
  // The same parent again does nothing, so the handler is not registered twice and the position is
  // not reset.
  if (parent == parentWindow_)
    return;
  if (parentWindow_)
    parentWindow_->setEventHandler(this, false);
  parentWindow_ = parent;
  XReparentWindow(tx::display, window_->win(), parent ? parent->win() : tx::root, 0, 0);
  // XReparentWindow put the window at (0, 0), so the cached position must match it.
  position_ = {0, 0};
  if (!parent)
    return;
  parent->setEventHandler(this, true);
  parent->addEventMask(kCrossingMask);
  // Placement waits until parentWindow_ is set, because parentSize reads it.
  updatePosition();
}

void TXAutoHider::setPosition(rfb::Point p) {
  position_ = p;
  XMoveWindow(tx::display, window_->win(), p.x, p.y);
}

rfb::Point TXAutoHider::size() { return {window_->width(), window_->height()}; }

rfb::Point TXAutoHider::parentSize() {
  if (parentWindow_)
    return {parentWindow_->width(), parentWindow_->height()};
  return tx::getScreenRect().size();
}

bool TXAutoHider::handleEvent(XEvent* event) {
  // Without a parent, every event is passed on untouched.
  if (!parentWindow_ || (event->type != EnterNotify && event->type != LeaveNotify))
    return false;
  const XCrossingEvent& c = event->xcrossing;
  if (c.window == window_->win()) {
    if (event->type == EnterNotify) {
      setShown(true, -1);
    } else if (c.mode == NotifyNormal && c.detail != NotifyInferior) {
      // The pointer went into the parent, not onto a window inside the strip
      // nor under a grab that leaves it where it is.
      int x = position_.x + c.x;
      int y = position_.y + c.y;
      // Crossing coordinates are relative to the strip. With the strip at (0, -20), a leave at (5,
      // 25) maps to (5, 5) in the parent and hides the strip; a leave outside the parent's bounds
      // keeps it shown.
      if (x >= 0 && x < parentWindow_->width() && y >= 0 && y < parentWindow_->height())
        setShown(false, -1);
    }
  } else if (c.window == parentWindow_->win() && event->type == EnterNotify && c.subwindow != window_->win() &&
             !isHidePending()) {
    // The pointer entered the parent directly rather than through the strip, and no hide is under
    // way, so a hide starts.
    setShown(false, -1);
  }
  return false;
}

}  // namespace ui
