// A button of a declared dialog clicked with real pointer and key input:
// the dialog's content hangs in a window of the X11 layer on a test Xvfb
// and XTest presses the buttons.
//
// The X11 layer's test helpers; GoogleTest comes before Xlib, whose macros
// break its names (this file is kept out of the unity batches).
#include "../../../tx/tests/WidgetHostTestUtil.h"

#include <memory>
#include <string>
#include <vector>

#include "BasicElementsTestUtil.h"
#include "tx/TXWParent.h"
#include "zoz/MuButton.h"

namespace buttonxtest {

using zoz::MuButton;
using zoz::Point;

class MuButtonXTest : public ::testing::Test {
protected:
  void SetUp() override { txtest::useServer(); }
  void TearDown() override { tx::processPendingEvents(); }
};

TEST_F(MuButtonXTest, RealClicksAndKeysReachTheObservers) {
  hosttest::hasXTest();
  hosttest::Pump pump;
  basictest::BasicUi ui;
  std::unique_ptr<zoz::MuDialog> dialog(
      zoz::MuDialog::create("dlg", "Dialog", {240, 120}, 0, nullptr, nullptr));
  zoz::MuLayout* row = zoz::MuLayout::create(dialog.get(), "row", zoz::MuLayout::Horizontal);
  MuButton* ok = MuButton::create(row, "ok", "OK", MuButton::Normal, 0, 1);
  MuButton* off = MuButton::create(row, "off", "Off", MuButton::Normal, 0, 1);
  off->setEnabled(false);
  basictest::EventLog log;
  dialog->setObserver(&log, true);
  dialog->setShown(true);
  auto& content = static_cast<zoz::HeadlessDialog*>(dialog.get())->content();

  tx::TXWParent host(&content);
  host.resize({240, 120});
  XMoveWindow(tx::display, host.win(), 100, 100);
  host.setVisible(true);
  ASSERT_TRUE(pump.until(
      [&] { return content.isAttached() && host.isMapped() && !host.isRepaintPending(); }));
  XSync(tx::display, False);
  pump.run(50);
  const Point origin = host.rootPosition();
  // The notifications but the dialog's "laid out" (6), which window resizes raise.
  auto clicks = [&] {
    std::vector<std::string> out;
    for (const std::string& e : log.events) {
      if (e.rfind("6 ", 0) != 0)
        out.push_back(e);
    }
    return out;
  };
  auto centre = [&](MuButton* b) {
    return origin + b->getAbsolutePos() + Point(b->getSize().x / 2, b->getSize().y / 2);
  };

  // A click released inside: one code 1 from the button.
  const Point in = centre(ok);
  hosttest::click(in.x, in.y);
  ASSERT_TRUE(pump.until([&] { return !clicks().empty(); }));
  pump.run(50);
  EXPECT_EQ(clicks(), std::vector<std::string>{"1 row.ok"});

  // Pressed inside, released outside: nothing.
  log.events.clear();
  pump.run(600);  // past the double-click time
  hosttest::moveTo(in.x, in.y);
  hosttest::press(1, true);
  hosttest::moveTo(origin.x + 230, origin.y + 110);
  hosttest::press(1, false);
  pump.run(100);
  EXPECT_TRUE(clicks().empty());

  // A disabled button ignores the pointer.
  const Point offAt = centre(off);
  hosttest::click(offAt.x, offAt.y);
  pump.run(100);
  EXPECT_TRUE(clicks().empty());

  // Return and space on the focused button.
  XSetInputFocus(tx::display, host.win(), RevertToParent, CurrentTime);
  ASSERT_TRUE(pump.until([&] { return host.isFocused(); }));
  ok->setFocus();
  ASSERT_TRUE(ok->hasFocus());
  hosttest::key(XK_Return, true);
  hosttest::key(XK_Return, false);
  hosttest::key(XK_space, true);
  hosttest::key(XK_space, false);
  ASSERT_TRUE(pump.until([&] { return clicks().size() >= 2; }));
  EXPECT_EQ(clicks(), (std::vector<std::string>{"1 row.ok", "1 row.ok"}));
  host.setVisible(false);
}

}  // namespace buttonxtest
