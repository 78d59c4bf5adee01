#include "tx/TXDialog.h"

#include <sys/select.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "plat/Exception.h"
#include "plat/Time.h"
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
  if (size == rfb::Point(width(), height()))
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

void TXDialog::waitForX(int timeoutMs) {
  const int fd = ConnectionNumber(display);
  if (fd >= FD_SETSIZE)
    throw plat::SystemException("select", EMFILE);
  // A delay of 0 polls; any other gets a millisecond more, so that the
  // timer is due when the wait ends.
  int wait = timeoutMs;
  if (wait > 0 && wait < INT_MAX)
    wait++;
  const int64_t deadline = plat::getMonotonicTime() + int64_t(wait) * plat::kTicksPerMs;
  while (true) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(fd, &readable);
    timeval tv{};
    if (wait >= 0) {
      tv.tv_sec = wait / 1000;
      tv.tv_usec = (wait % 1000) * 1000;
    }
    if (select(fd + 1, &readable, nullptr, nullptr, wait >= 0 ? &tv : nullptr) >= 0)
      return;
    if (errno != EINTR)
      throw plat::SystemException("select", errno);
    if (wait > 0) {
      // What is left of the whole wait, rounded up to milliseconds.
      const int64_t leftTicks = deadline - plat::getMonotonicTime();
      wait = static_cast<int>(std::max<int64_t>(0, (leftTicks + plat::kTicksPerMs - 1) / plat::kTicksPerMs));
    }
  }
}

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
      waitForX(ms);
    }
  }
  return result_;
}

}  // namespace tx
