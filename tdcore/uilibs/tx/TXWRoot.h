// tx::TXWRoot: the process-wide screen root of the widget set. It tells the
// screen size and shows widgets as popups: each popup is an override-redirect
// host window that may grab the pointer and the keyboard, and a button press
// outside a grabbing popup closes every popup. The root owns the popup
// windows, never their widgets.
#pragma once

#include <memory>
#include <vector>

#include "plat/Timer.h"
#include "tx/TXEvent.h"
#include "wvw/WParent.h"

namespace tx {

class TXWParent;

class TXWRoot : public wvw::WRoot, public TXEventHandler, private plat::Timer::Callback {
public:
  // Built on first use, destroyed at exit with every popup still open.
  static TXWRoot* instance();

  // (0, 0, width, height) of the default screen.
  rfb::Rect getScreenRect() override;
  // Showing makes w's popup window on the first call and moves and sizes it
  // to w on every call, then maps it; grab takes the pointer and the
  // keyboard. Hiding closes w's popup (nothing when w has none).
  void showPopup(wvw::Widget* w, bool show, bool grab, const rfb::Point& pos) override;
  // A press in a grabbing popup outside its widget closes every popup and is
  // consumed; everything else passes.
  bool handleEvent(XEvent* event) override;

  // Closes every popup.
  void closeAll();
  // The popup window showing w, or null.
  TXWParent* findPopup(const wvw::Widget* w) const;
  int popupCount() const { return static_cast<int>(popups_.size()); }

  // A closed popup is unmapped and lets go of its widget at once, but its
  // window object lives on until the dispatch that closed it has returned: it
  // is released from a timer. This releases every closed popup not inside
  // its own event handling now; for tests and shutdown.
  void releaseClosedPopups();
  int closedPopupCount() const { return static_cast<int>(closing_.size()); }
  // After a nested loop ended, whose timer manager took the release timer
  // with it: arms it again while closed popups wait.
  static void resumeRelease();

  TXWRoot(const TXWRoot&) = delete;
  TXWRoot& operator=(const TXWRoot&) = delete;

private:
  TXWRoot();
  ~TXWRoot() override;

  bool handleTimeout(plat::Timer* timer) override;
  // Takes the popup out of the list, unmaps it and queues its release.
  void retire(std::shared_ptr<TXWParent> popup);

  std::vector<std::shared_ptr<TXWParent>> popups_;
  std::vector<std::shared_ptr<TXWParent>> closing_;
  plat::Timer releaseTimer_;
};

}  // namespace tx
