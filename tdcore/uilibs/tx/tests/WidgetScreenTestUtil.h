// Shared pieces of the tests that drive whole widgets on the test server:
// a main window at the screen's corner holding a canvas, real input through
// XTest and xdotool, keys mapped for characters the server's keyboard lacks,
// the default style in light or dark mode, and screenshots of screen areas
// (which show popups as well as the main window).
#pragma once

// GoogleTest comes before Xlib (see TxTestUtil.h).
#include "WidgetHostTestUtil.h"

#include <memory>
#include <string>

#include "ToolChild.h"
#include "plat/Color.h"
#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"
#include "tx/TXWParent.h"
#include "tx/TXWRoot.h"
#include "wvw/WCanvas.h"
#include "wvw/WidgetStyle.h"

namespace screentest {

using rfb::Point;
using rfb::Rect;

// The default style built in light or dark mode for the life of the object;
// the usual default comes back after it. Widgets that copy the style
// (menus) must be made inside the scope.
class StyleMode {
public:
  explicit StyleMode(bool dark) {
    if (!plat::haveSysColorsImpl())
      plat::setSysColorsImpl(&plat::SysColorsGeneric::instance());
    plat::Configuration::global().setParam("_DarkMode", dark ? "1" : "0", 10);
    wvw::buildDefaultStyle();
  }
  ~StyleMode() {
    guard_.reset();
    wvw::buildDefaultStyle();
  }
  StyleMode(const StyleMode&) = delete;
  StyleMode& operator=(const StyleMode&) = delete;
  static const char* name(bool dark) { return dark ? "dark" : "light"; }

private:
  std::unique_ptr<plat::ConfigTestGuard> guard_ = std::make_unique<plat::ConfigTestGuard>();
};

// A spare keycode that types `keysym` for the life of the object, so that
// real key events (XTest, xdotool) reach the layer with it.
class SpareKey {
public:
  SpareKey(KeySym keysym, hosttest::Pump& pump) {
    int minCode = 0, maxCode = 0;
    XDisplayKeycodes(tx::display, &minCode, &maxCode);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(tx::display, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
    for (int c = maxCode; c >= minCode && !code; c--) {
      bool empty = true;
      for (int i = 0; i < perCode; i++)
        empty = empty && map[(c - minCode) * perCode + i] == NoSymbol;
      if (empty && !taken(c))
        code = c;
    }
    XFree(map);
    EXPECT_NE(code, 0);
    takenCodes().push_back(code);
    XChangeKeyboardMapping(tx::display, code, 1, &keysym, 1);
    XSync(tx::display, False);
    XKeyEvent probe{};
    probe.display = tx::display;
    probe.keycode = static_cast<unsigned>(code);
    EXPECT_TRUE(pump.until([&] { return XLookupKeysym(&probe, 0) == keysym; }));
  }
  ~SpareKey() {
    KeySym none = NoSymbol;
    XChangeKeyboardMapping(tx::display, code, 1, &none, 1);
    XSync(tx::display, False);
    std::erase(takenCodes(), code);
  }
  SpareKey(const SpareKey&) = delete;
  SpareKey& operator=(const SpareKey&) = delete;

  void press() const {
    XTestFakeKeyEvent(tx::display, static_cast<unsigned>(code), True, CurrentTime);
    XTestFakeKeyEvent(tx::display, static_cast<unsigned>(code), False, CurrentTime);
    XSync(tx::display, False);
  }

  int code = 0;

private:
  static std::vector<int>& takenCodes() {
    static std::vector<int> codes;
    return codes;
  }
  static bool taken(int c) { return std::find(takenCodes().begin(), takenCodes().end(), c) != takenCodes().end(); }
};

// A main window at the screen's top-left corner showing `canvas`.
class ScreenTest : public txtest::XTest {
protected:
  void SetUp() override {
    txtest::XTest::SetUp();
    hosttest::hasXTest();
  }
  void TearDown() override {
    root->closeAll();
    pump.run(5);
    root->releaseClosedPopups();
    closeWindow();
    XSetInputFocus(tx::display, PointerRoot, RevertToPointerRoot, CurrentTime);
    hosttest::moveTo(1900, 1060);
    txtest::XTest::TearDown();
  }

  // Shows the canvas in a window of that size, with the keyboard focus.
  void openWindow(Point size) {
    canvas.resize(size);
    host = std::make_unique<tx::TXWParent>(&canvas);
    host->resize(size);
    host->setVisible(true);
    ASSERT_TRUE(pump.until([&] { return hosttest::viewable(host->win()) && host->getBackingStore(); }));
    XSetInputFocus(tx::display, host->win(), RevertToParent, CurrentTime);
    settle();
  }
  void closeWindow() { host.reset(); }
  // Lets pending events and repaints through.
  void settle(int ms = 40) { pump.run(ms); }

  // w's origin on the screen.
  static Point screenPos(wvw::Widget* w) {
    Point origin;
    w->getRoot(&origin);
    return origin;
  }
  // A left click at a point of w.
  void clickOn(wvw::Widget* w, Point p, int button = 1) {
    const Point s = screenPos(w) + p;
    hosttest::click(s.x, s.y, button);
    settle();
  }
  void key(KeySym keysym) {
    hosttest::key(keysym, true);
    hosttest::key(keysym, false);
    settle(10);
  }
  // The screen area as a PNG in the build folder.
  void screenshot(const std::string& name, Rect area) {
    settle();
    testsupport::savePng(
        testsupport::grabWindow(tx::display, DefaultRootWindow(tx::display), area.x1, area.y1, area.width(), area.height()),
        name);
  }

  hosttest::Pump pump;
  tx::TXWRoot* root = tx::TXWRoot::instance();
  wvw::WCanvas canvas;
  std::unique_ptr<tx::TXWParent> host;
};

}  // namespace screentest
