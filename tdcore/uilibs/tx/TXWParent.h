// tx::TXWParent: an X window hosting one widget tree. It turns X key and
// pointer events into widget input, keeps the set of pressed keys, holds the
// window's backing image, collects the widgets' damage and paints it into the
// image and onto the screen 10 ms after the first damage (an Expose paints at
// once), shows the hovered widget's tooltip after the pointer rests for
// 500 ms, and answers the widgets' requests for the clipboard, the bell and
// the screen root. It is the WParent, the last key handler and the last mouse
// handler of its content widget.
#pragma once

#include <map>
#include <memory>

#include "plat/Timer.h"
#include "rfb/Region.h"
#include "tx/DragFeedback.h"
#include "tx/TXEvent.h"
#include "tx/TXWindow.h"
#include "wvw/TooltipView.h"
#include "wvw/WInputHandler.h"
#include "wvw/WParent.h"

namespace wvw {
class Widget;
}

namespace tx {

class TXImage;

class TXWParent : public TXWindow,
                  public wvw::WParent,
                  public TXEventHandler,
                  public wvw::WInputHandler,
                  private plat::Timer::Callback,
                  public wvw::WMouseInputHandler {
public:
  static constexpr int kRepaintDelayMs = 10;
  static constexpr int kTooltipDelayMs = 500;
  static constexpr unsigned kTooltipMaxWidth = 320;

  // A 1x1 window (on the root when parent is null) that takes key, button,
  // crossing, motion, exposure and structure events and has no background.
  explicit TXWParent(wvw::Widget* content, TXWindow* parent = nullptr, bool overrideRedirect = false);
  ~TXWParent() override;

  // The hosted widget, made enabled and visible; null hides the window. The
  // widget is attached while the window is mapped.
  void setWidget(wvw::Widget* w);
  wvw::Widget* getWidget() const { return content_; }
  // Hiding unmaps. Showing maps a child or override-redirect window, raises
  // and activates a mapped top-level window, and maps any other one anew in
  // the normal state.
  void setVisible(bool show);
  // The window takes the content widget's size.
  void fitToContent();

  // ---- WParent

  // Adds to the area waiting for the repaint timer; ignored without a
  // backing image.
  void damageChild(wvw::Widget* child, const rfb::Region& region) override;
  void bell() override;
  void setFocus(wvw::Widget* child) override;
  bool isFocused(wvw::Widget* child) override;
  using TXWindow::isFocused;
  // The focus never leaves the window: false.
  bool focusNext() override;
  bool focusPrev() override;
  bool isKeyDown(rfb::u32 keysym) override;
  std::string_view getClipboard() override;
  void setClipboard(const char* text) override;
  // The process-wide root; *offset is the window's origin on the screen.
  wvw::WRoot* getRoot(rfb::Point* offset) override;
  // Runs the drag feedback until the next button release in this window.
  void startDrag(tdutil::DragDropData* data, const rfb::PixelBuffer* image) override;

  // ---- Event handler: always consumes.

  bool handleEvent(XEvent* event) override;

  // ---- The end of the mouse handler chain

  // Restarts the tooltip wait for target.
  bool pointerMove(const rfb::Point& pos, wvw::Widget* target) override;
  // Cancels the tooltip.
  bool pointerLeft(wvw::Widget* target) override;

  // ---- The end of the key handler chain

  // Cancels the tooltip of a widget leaving the tree.
  bool detached(wvw::Widget* target) override;

  virtual bool timerExpired(plat::Timer* timer);

  // ---- State

  TXImage* getBackingStore() const { return backingStore_.get(); }
  const DragFeedback& getDragFeedback() const { return dragFeedback_; }
  // The area waiting for the repaint timer, in window coordinates.
  const rfb::Region& getDamage() const { return damage_; }
  bool isRepaintPending() const { return repaintTimer_.isStarted(); }
  // The last position of the pointer inside the window (its coordinates) as
  // its pointer and entry events told it.
  rfb::Point getLastPointerPos() const { return lastPointerPos_; }
  wvw::Widget* getTooltipTarget() const { return tooltipTarget_; }
  // Whether handleEvent is running (also further up the stack, around a
  // nested loop).
  bool isHandlingEvent() const { return handlingEvents_ > 0; }

  // After a nested loop ended: its timer manager took the repaint timers it
  // ran with it, so every host window with damage left and no repaint timer
  // gets one again.
  static void resumeRepaints();

protected:
  void resizeNotify() override;

private:
  bool handleTimeout(plat::Timer* timer) override { return timerExpired(timer); }

  // Attaches the content while the window is mapped, detaches it otherwise.
  void updateAttachment();
  // Lets go of the content widget; drops the damage and the backing image.
  void detachContent();
  void keyInput(XKeyEvent* event);
  void pressKey(int keycode, rfb::u32 keysym);
  void releaseKey(int keycode, rfb::u32 keysym);
  void pointerInput(XEvent* event);
  void expose(XEvent* event);
  void repaint();
  // Paints the content into r of the backing image (window coordinates; the
  // content keeps its own) and puts r on the window.
  void paintRect(const rfb::Rect& r);
  void showTooltip();
  void cancelTooltip();

  std::unique_ptr<TXImage> backingStore_;
  wvw::Widget* content_ = nullptr;
  std::map<int, rfb::u32> pressedKeys_;
  rfb::Region damage_;
  plat::Timer repaintTimer_;
  plat::Timer tooltipTimer_;
  std::unique_ptr<wvw::TooltipView> tooltip_;
  rfb::Point tooltipPos_;
  wvw::Widget* tooltipTarget_ = nullptr;
  rfb::Point lastPointerPos_;
  bool childWindow_;
  // A Shift_L the window adds around an ISO_Left_Tab that came without Shift:
  // the widgets see it held while the Tab goes in.
  bool syntheticShift_ = false;
  int handlingEvents_ = 0;
  TXWParent* nextLive_ = nullptr;
  TXWParent* prevLive_ = nullptr;
  DragFeedback dragFeedback_;
};

}  // namespace tx
