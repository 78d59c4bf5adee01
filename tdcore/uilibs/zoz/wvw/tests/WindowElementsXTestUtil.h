// Shared pieces of the tests of the elements that live in X windows of
// their own (auto-hider, popup menu, superbox popup, menu bar): a fixture on
// the test Xvfb with the window creators in the factory hooks, a pump for
// events and timers, real input through XTest, and screen shots of an area
// of the screen (so that popups over a dialog show with it).
#pragma once

// GoogleTest comes before Xlib (see TxTestUtil.h).
#include "../../../tx/tests/WidgetHostTestUtil.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WindowUiScope.h"
#include "testsupport/Screenshot.h"
#include "tx/TXWRoot.h"
#include "tx/TXWindow.h"
#include "ui/Menu.h"
#include "zoz/MuObserver.h"
#include "zoz/Zoz.h"
#include "zoz/wvw/MuAutoHiderTx.h"
#include "zoz/wvw/MuDialogTx.h"
#include "zoz/wvw/MuLayoutWvw.h"
#include "zoz/wvw/MuListWvw.h"
#include "zoz/wvw/MuPopupMenuTx.h"
#include "zoz/wvw/MuSuperboxWvw.h"
#include "zoz/wvw/testsupport/HeadlessDialog.h"

namespace windowtest {

using zoz::MuDialog;
using zoz::MuDialogTx;
using zoz::Point;
using zoz::Rect;
using zoz::Size;

// Records "<name> <code>" of every notification that reaches it (layout
// reports, code 6, left out).
struct Recorder : zoz::MuObserver {
  void onEvent(zoz::MuElement* source, int code) override {
    if (code == zoz::kNotifyDialogLaidOut)
      return;
    events.push_back(std::string(source->getName() ? source->getName() : "-") + " " +
                     std::to_string(code));
  }
  int count(const std::string& event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
  }
  std::vector<std::string> events;
};

// Records the names of the chosen menu entries.
struct Chooser : ui::Menu::ActionCallback {
  void itemActivated(ui::Menu::Item* item) override {
    chosen.emplace_back(item->getName() ? item->getName() : "-");
  }
  std::vector<std::string> chosen;
};

class WindowElementsXTest : public txtest::XTest {
protected:
  void SetUp() override {
    txtest::XTest::SetUp();
    hosttest::hasXTest();
    scope_.emplace();
    zoz::muListFactory = zoz::MuListWvw::factory;
    zoz::muAutoHiderFactory = zoz::MuAutoHiderTx::factory;
    zoz::muPopupMenuFactory = zoz::MuPopupMenuTx::factory;
    zoz::muSuperboxFactory = zoz::MuSuperboxTx::factory;
    // Away from where the windows of the test appear.
    hosttest::moveTo(5, 5);
    pump.run(10);
  }
  void TearDown() override {
    tx::TXWRoot::instance()->closeAll();
    pump.run(10);
    tx::TXWRoot::instance()->releaseClosedPopups();
    dialogs_.clear();
    scope_.reset();
    pump.run(10);
    txtest::XTest::TearDown();
  }

  // A hidden window dialog owned by the fixture.
  MuDialogTx* make(const char* name, Size size, uint32_t flags = 0) {
    dialogs_.emplace_back(MuDialog::create(name, "Dialog", size, flags, nullptr, nullptr));
    return dynamic_cast<MuDialogTx*>(dialogs_.back().get());
  }
  // Shows the dialog at pos with the input focus and waits until it is on
  // the screen.
  void showAt(MuDialogTx* d, Point pos) {
    d->setPos(pos);
    d->setShown(true);
    ASSERT_TRUE(pump.until([&] { return hosttest::viewable(d->win()); }));
    d->takeInputFocus(CurrentTime);
    ASSERT_TRUE(pump.until([&] { return d->tx::TXWindow::isFocused(); }));
    pump.run(20);
  }
  static bool viewable(tx::TXWindow* w) { return w && hosttest::viewable(w->win()); }

  // Presses and releases a key (with Alt held when asked).
  void type(KeySym keysym, bool alt = false) {
    if (alt)
      hosttest::key(XK_Alt_L, true);
    hosttest::key(keysym, true);
    hosttest::key(keysym, false);
    if (alt)
      hosttest::key(XK_Alt_L, false);
    pump.run(30);
  }
  void clickAt(Point p) {
    hosttest::click(p.x, p.y);
    pump.run(30);
  }

  // The screen area r as <build>/screenshots/<name>.png, once every window
  // has painted.
  std::string screenshot(const Rect& r, const std::string& name) {
    pump.run(60);
    const testsupport::Screenshot shot = testsupport::grabWindow(
        tx::display, DefaultRootWindow(tx::display), r.x1, r.y1, r.width(), r.height());
    return testsupport::savePng(shot, name);
  }

  hosttest::Pump pump;

private:
  std::optional<zoztest::WindowUiScope> scope_;
  std::vector<std::unique_ptr<MuDialog>> dialogs_;
};

}  // namespace windowtest
