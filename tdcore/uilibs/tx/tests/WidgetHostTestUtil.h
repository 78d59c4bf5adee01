// Shared pieces of the tests of host windows, popups and dialogs: coloured
// box widgets that log what reaches them, a pump that serves X events and the
// timers of a test-owned timer manager, and real input through XTest.
#pragma once

// GoogleTest comes before Xlib, whose macros break its names.
#include "TxTestUtil.h"

#include <X11/extensions/XTest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "plat/Timer.h"
#include "rfb/Graphics.h"
#include "testsupport/Screenshot.h"
#include "tx/ErrorCatcher.h"
#include "wvw/WLayout.h"
#include "wvw/Widget.h"

namespace hosttest {

using rfb::Point;
using rfb::Rect;
using Log = std::vector<std::string>;

// Box colours, 0xRRGGBB.
constexpr rfb::u32 kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff;

// A widget that fills itself with one colour and logs its input.
class Box : public wvw::Widget {
public:
  Box(std::string name, Log* log, rfb::u32 rgb, wvw::WLayout* layout = nullptr)
      : wvw::Widget(layout), name(std::move(name)), log(log), rgb(rgb) {}

  void paint(rfb::WritablePixelBuffer& pb) override {
    paints++;
    const rfb::u32 c[3] = {(rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff};
    rfb::fillRect(pb, Rect(0, 0, width(), height()), pb.pixelFromRGB(c));
  }
  wvw::Size preferredSize() override { return {20, 20}; }
  void pointerEvent(const Point& pos, rfb::u32 mask) override {
    add("pointer " + std::to_string(pos.x) + "," + std::to_string(pos.y) + " " + std::to_string(mask));
    wvw::Widget::pointerEvent(pos, mask);
  }
  bool keyEvent(rfb::u32 keysym, bool down, wvw::Widget* target) override {
    char buf[64];
    snprintf(buf, sizeof buf, "key 0x%x %d%s", keysym, down, target == this && isShiftDown() ? " shift" : "");
    add(buf);
    return wvw::Widget::keyEvent(keysym, down, target);
  }
  bool focusChanged(rfb::u8 direction, wvw::Widget* target) override {
    if (target == this)
      add(hasFocus() ? "gained" : "lost");
    return wvw::Widget::focusChanged(direction, target);
  }
  void pointerLeave() override {
    add("leave");
    wvw::Widget::pointerLeave();
  }
  void add(const std::string& s) {
    if (log)
      log->push_back(name + " " + s);
  }

  std::string name;
  Log* log;
  rfb::u32 rgb;
  int paints = 0;
};

// A timer manager of the test's own, nested over any the thread has, and a
// pump that serves X events and its timers.
class Pump {
public:
  // Runs dispatch and the timers until cond holds or timeoutMs passes.
  bool until(const std::function<bool()>& cond, int timeoutMs = 2000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
      tx::processPendingEvents();
      timers.processTimers();
      if (cond())
        return true;
      if (std::chrono::steady_clock::now() >= deadline)
        return false;
      XFlush(tx::display);
      pollfd fd{ConnectionNumber(tx::display), POLLIN, 0};
      poll(&fd, 1, 2);
    }
  }
  // Serves events and timers for ms milliseconds.
  void run(int ms) {
    until([] { return false; }, ms);
  }

  plat::TimerManager timers{true};
};

// A timer that runs an action (on the thread's current timer manager when
// it is started).
struct Action : plat::Timer::Callback {
  explicit Action(std::function<void()> f) : f(std::move(f)) {}
  bool handleTimeout(plat::Timer*) override {
    fired++;
    f();
    return false;
  }
  std::function<void()> f;
  int fired = 0;
  plat::Timer timer{this};
};

// The window manager's close request (WM_DELETE_WINDOW) for w, sent by
// another client.
inline void sendDeleteWindow(Window w) {
  txtest::Peer peer;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = peer.atom("WM_PROTOCOLS");
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(peer.atom("WM_DELETE_WINDOW"));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(peer.display, w, False, 0, &e);
  XSync(peer.display, False);
}

inline void hasXTest() {
  int major, minor, eventBase, errorBase;
  ASSERT_TRUE(XTestQueryExtension(tx::display, &eventBase, &errorBase, &major, &minor));
}

inline void moveTo(int x, int y) {
  XTestFakeMotionEvent(tx::display, 0, x, y, CurrentTime);
  XSync(tx::display, False);
}

inline void press(int button, bool down) {
  XTestFakeButtonEvent(tx::display, static_cast<unsigned>(button), down ? True : False, CurrentTime);
  XSync(tx::display, False);
}

inline void click(int x, int y, int button = 1) {
  moveTo(x, y);
  press(button, true);
  press(button, false);
}

inline void key(KeySym keysym, bool down) {
  XTestFakeKeyEvent(tx::display, XKeysymToKeycode(tx::display, keysym), down ? True : False, CurrentTime);
  XSync(tx::display, False);
}

// 0xRRGGBB of a window pixel, read back from the server.
inline rfb::u32 pixelAt(Window w, int x, int y) { return testsupport::grabWindow(tx::display, w, x, y, 1, 1).at(0, 0); }

// False also for a window that no longer exists.
inline bool viewable(Window w) {
  XWindowAttributes attr{};
  tx::ErrorCatcher trap(110);
  const bool ok = XGetWindowAttributes(tx::display, w, &attr) != 0;
  XSync(tx::display, False);
  return ok && trap.errorCode() == 0 && attr.map_state == IsViewable;
}

}  // namespace hosttest
