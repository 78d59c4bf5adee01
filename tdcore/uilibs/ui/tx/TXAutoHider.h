// ui::TXAutoHider: the X11 auto-hiding strip. The strip is an X window of its
// own, reparented into its parent window and slid with XMoveWindow; the
// pointer entering the strip slides it in, leaving it into the parent slides
// it out.
#pragma once

#include "tx/TXEvent.h"
#include "ui/AutoHider.h"

namespace tx {
class TXWindow;
}

namespace ui {

class TXAutoHider : public AutoHider, public AutoHider::Widget, public tx::TXEventHandler {
public:
  // The strip's window is required; the hider watches its crossings.
  TXAutoHider(tx::TXWindow* window, int edge, int margin, Callback* callback);
  ~TXAutoHider() override;

  // Moves the strip into parent's window at (0, 0) (into the root window for
  // null), watches the parent's crossings and places the strip.
  void setParent(tx::TXWindow* parent);

  tx::TXWindow* getWindow() const { return window_; }
  tx::TXWindow* getParentWindow() const { return parentWindow_; }
  rfb::Point getPosition() const { return position_; }

  // AutoHider::Widget
  void setPosition(rfb::Point p) override;
  rfb::Point size() override;
  rfb::Point parentSize() override;

  // Crossings of the strip and of the parent; never consumed.
  bool handleEvent(XEvent* event) override;

private:
  tx::TXWindow* window_;
  tx::TXWindow* parentWindow_ = nullptr;
  rfb::Point position_;
};

}  // namespace ui
