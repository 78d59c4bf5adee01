// GoogleTest (through the X test helpers) comes before Xlib.
#include "tx/tests/TxTestUtil.h"

#include "ui/tx/TXAutoHider.h"

#include <X11/extensions/XTest.h>

#include <string>
#include <vector>

#include "tx/TXWindow.h"
#include "ui/tests/FakeClock.h"

namespace {

using ui::AutoHider;
using uitest::SlideLog;

// A 400 x 300 parent at (200, 200) with a 100 x 30 strip at its top edge
// (margin 4). The slides run on a clock the test moves.
class TXAutoHiderTest : public txtest::XTest {
protected:
  void SetUp() override {
    txtest::XTest::SetUp();
    // Away from where an earlier test left it before the parent appears, so
    // that no crossing of the new windows is on its way.
    movePointer(10, 10);
    parent = std::make_unique<tx::TXWindow>(400, 300);
    XMoveWindow(tx::display, parent->win(), 200, 200);
    parent->map();
    strip = std::make_unique<tx::TXWindow>(100, 30, parent.get());
    hider = std::make_unique<ui::TXAutoHider>(strip.get(), AutoHider::kTop, 4, &log);
    hider->setParent(parent.get());
    txtest::sync();
  }
  void TearDown() override {
    hider.reset();
    strip.reset();
    parent.reset();
    txtest::XTest::TearDown();
  }

  void movePointer(int x, int y) {
    XTestFakeMotionEvent(tx::display, 0, x, y, CurrentTime);
    txtest::sync();
  }

  // Moves the pointer and waits until the hider has reacted with `expected`.
  bool moveAndExpect(int x, int y, const std::string& expected) {
    log.events.clear();
    XTestFakeMotionEvent(tx::display, 0, x, y, CurrentTime);
    XSync(tx::display, False);
    return txtest::pumpUntil([&] { return log.last() == expected; }, 2000);
  }

  rfb::Point stripOrigin() {
    Window rootReturn;
    int x = 0, y = 0;
    unsigned w, h, border, depth;
    XGetGeometry(tx::display, strip->win(), &rootReturn, &x, &y, &w, &h, &border, &depth);
    return {x, y};
  }

  uitest::FakeClockManager clock;
  SlideLog log;
  std::unique_ptr<tx::TXWindow> parent;
  std::unique_ptr<tx::TXWindow> strip;
  std::unique_ptr<ui::TXAutoHider> hider;
};

TEST_F(TXAutoHiderTest, ReparentsAndPlacesTheStrip) {
  txtest::sync();
  Window rootReturn, parentReturn;
  Window* children = nullptr;
  unsigned n = 0;
  XQueryTree(tx::display, strip->win(), &rootReturn, &parentReturn, &children, &n);
  if (children)
    XFree(children);
  EXPECT_EQ(parentReturn, parent->win());
  EXPECT_EQ(stripOrigin(), rfb::Point(150, 0));
  EXPECT_EQ(hider->getPosition(), rfb::Point(150, 0));
  EXPECT_TRUE(parent->getEventMask() & EnterWindowMask);
  EXPECT_TRUE(strip->getEventMask() & LeaveWindowMask);
}

TEST_F(TXAutoHiderTest, SlidesStepByStepOnTheScreen) {
  hider->start(false, 300);
  for (int i = 0; i < 20 && hider->isSliding(); i++) {
    clock.advanceMs(20);
    clock.processTimers();
  }
  txtest::sync();
  EXPECT_EQ(stripOrigin(), rfb::Point(150, -26));
  EXPECT_EQ(log.events, (std::vector<std::string>{"start hide", "end hide"}));
}

TEST_F(TXAutoHiderTest, PointerCrossingsSlideTheStripInAndOut) {
  // Into the parent away from the strip: hide.
  ASSERT_TRUE(moveAndExpect(400, 400, "start hide"));
  EXPECT_FALSE(hider->isShowing());
  hider->start(false, 0);  // finish the slide at once
  // Onto the strip (what is left of it: 4 pixels at the top): show.
  ASSERT_TRUE(moveAndExpect(400, 201, "start show"));
  hider->start(true, 0);
  // Back into the parent below it: hide.
  ASSERT_TRUE(moveAndExpect(400, 300, "start hide"));
}

TEST_F(TXAutoHiderTest, EnteringTheParentStraightOntoTheStripShows) {
  // From above the parent directly onto the shown strip.
  ASSERT_TRUE(moveAndExpect(400, 210, "start show"));
  txtest::sync();
  EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "start hide"), 0);
}

TEST_F(TXAutoHiderTest, LeavingThroughTheParentsOuterBorderKeepsTheStripShown) {
  ASSERT_TRUE(moveAndExpect(400, 210, "start show"));
  hider->start(true, 0);
  log.events.clear();
  movePointer(400, 150);
  EXPECT_FALSE(txtest::pumpUntil([&] { return !log.events.empty(); }, 200));
  EXPECT_TRUE(hider->isShowing());
}

TEST_F(TXAutoHiderTest, MovingOntoAWindowInsideTheStripKeepsItShown) {
  tx::TXWindow button(20, 20, strip.get());
  XMoveWindow(tx::display, button.win(), 60, 5);
  ASSERT_TRUE(moveAndExpect(355, 210, "start show"));
  hider->start(true, 0);
  log.events.clear();
  movePointer(415, 210);  // onto the button at strip (65, 10)
  EXPECT_FALSE(txtest::pumpUntil([&] { return !log.events.empty(); }, 200));
  EXPECT_TRUE(hider->isShowing());
}

TEST_F(TXAutoHiderTest, PendingDelayedHideIsNotCutShortByEnteringTheParent) {
  hider->showFor(5000);
  log.events.clear();
  movePointer(400, 400);
  EXPECT_FALSE(txtest::pumpUntil([&] { return !log.events.empty(); }, 200));
  EXPECT_TRUE(hider->isHidePending());
}

TEST_F(TXAutoHiderTest, MovingTheStripToTheRootAndBackRewatchesTheParent) {
  hider->setParent(nullptr);
  EXPECT_EQ(hider->getParentWindow(), nullptr);
  // Without a parent the crossings are ignored.
  movePointer(400, 400);
  EXPECT_FALSE(txtest::pumpUntil([&] { return !log.events.empty(); }, 200));
  movePointer(10, 10);
  hider->setParent(parent.get());
  EXPECT_EQ(stripOrigin(), rfb::Point(150, 0));
  ASSERT_TRUE(moveAndExpect(400, 400, "start hide"));
}

TEST(TXAutoHiderDeathTest, AStripWithoutAWindowIsFatal) {
  EXPECT_DEATH(ui::TXAutoHider(nullptr, AutoHider::kTop, 4, nullptr), "Assertion 'win' failed");
}

}  // namespace
