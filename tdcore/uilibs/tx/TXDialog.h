// tx::TXDialog: a top-level host window whose content is a canvas that
// callers fill with widgets. It ends with a one-byte result (0 when closed by
// the window manager), optionally tells a callback, sits over its parent
// window (WM_TRANSIENT_FOR), can centre itself after size changes, and runs
// modally in a nested loop that serves only X events and the timers started
// meanwhile: the application loop's other descriptors wait until it ends.
#pragma once

#include "rfb/Types.h"
#include "tx/TXWParent.h"
#include "wvw/WCanvas.h"

namespace tx {

class TXDialog : public TXWParent, public TXDeleteWindowCallback {
public:
  // Told when the dialog ends or is closed.
  class ResultCallback {
  public:
    virtual void dialogResult(TXDialog* dialog, rfb::u8 result) = 0;
    virtual ~ResultCallback() = default;
  };

  // parent: the window the dialog belongs to (may be null).
  TXDialog(TXWindow* parent, const char* name, bool centreOnResize);
  ~TXDialog() override;

  // Clears the result, sets WM_TRANSIENT_FOR, calls preShow and shows.
  void show();
  // Resizes (and centres, when asked at construction) unless the size is
  // the current one and not only recorded (TXWindow::recordSize).
  void setSize(rfb::Point size);
  // Ends the dialog with the low 8 bits of result: hides it and tells the
  // callback. Returns true.
  bool endDialog(int result);
  // The close request: ends with result 0.
  virtual void close();
  // WM_DELETE_WINDOW: the same as close.
  void deleteWindow(TXWindow* w) override;
  // Shows the dialog and serves X events and new timers until it ends;
  // returns its result. Throws plat::SystemException "select" when waiting
  // fails; an exception leaving the loop hides the dialog (which leaves the
  // modal list) before it goes on.
  rfb::u8 runModal();

  wvw::WCanvas* getCanvas() { return &canvas_; }
  bool isDone() const { return done_; }
  rfb::u8 getResult() const { return result_; }
  void setResultCallback(ResultCallback* callback) { resultCallback_ = callback; }
  TXWindow* getParentWindow() const { return parentWindow_; }
  void setParentWindow(TXWindow* parent) { parentWindow_ = parent; }

protected:
  // Called just before the window is shown.
  virtual void preShow() {}

  bool done_ = false;
  rfb::u8 result_ = 0;
  bool centreOnResize_;

private:
  void setTransientForParent();

  wvw::WCanvas canvas_;
  TXWindow* parentWindow_;
  ResultCallback* resultCallback_ = nullptr;
};

}  // namespace tx
