#include "tx/TXDialog.h"

#include "plat/Timer.h"
#include "tx/TXDisplay.h"
#include "tx/TXEvent.h"
#include "tx/TXWRoot.h"

namespace tx {

TXDialog::TXDialog(TXWindow* parent, const char* name, bool centreOnResize)
    : TXWParent(nullptr), centreOnResize_(centreOnResize), parentWindow_(parent) {
  setWidget(&canvas_);
  setupToplevel(name, this);
}

TXDialog::~TXDialog() { setWidget(nullptr); }

void TXDialog::setTransientForParent() { setTransientFor(parentWindow_ ? parentWindow_->win() : 0); }

void TXDialog::show() {
  done_ = false;
  result_ = 0;
  setTransientForParent();
  preShow();
  setVisible(true);
}

void TXDialog::setSize(rfb::Point size) {
  if (size == rfb::Point(width(), height()) && !isSizeOnlyRecorded())
    return;
  resize(size);
  if (centreOnResize_)
    centreOnScreen();
}

bool TXDialog::endDialog(int result) {
  result_ = static_cast<rfb::u8>(result & 0xff);
  done_ = true;
  setVisible(false);
  if (resultCallback_)
    resultCallback_->dialogResult(this, result_);
  return true;
}

void TXDialog::close() { endDialog(0); }

void TXDialog::deleteWindow(TXWindow*) { close(); }

rfb::u8 TXDialog::runModal() {
  {
    // Runs after the nested manager is gone, also when an error ends the
    // loop: that manager took the timers started during the loop with it.
    struct Resume {
      ~Resume() {
        TXWParent::resumeRepaints();
        TXWRoot::resumeRelease();
      }
    } resume;
    plat::TimerManager timers(true);
    show();
    addModalWindow(this);
    try {
      while (true) {
        processPendingEvents();
        if (done_)
          break;
        const int ms = timers.processTimers();
        // A timer may end the dialog too.
        if (done_)
          break;
        // Requests made by the timers go out, and events they read in are
        // dispatched before any wait.
        if (XPending(display) > 0)
          continue;
        waitForInput(ms);
      }
    } catch (...) {
      // No modal window may stay behind to swallow the other windows' input.
      setVisible(false);
      throw;
    }
  }
  return result_;
}

}  // namespace tx
