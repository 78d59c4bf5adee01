// GoogleTest comes before Xlib (see TxTestUtil.h).
#include "WidgetHostTestUtil.h"

#include <memory>

#include "tx/TXWParent.h"
#include "tx/TXWRoot.h"
#include "wvw/WCanvas.h"

namespace {

using hosttest::Box;
using hosttest::Log;
using rfb::Point;
using rfb::Rect;

// A report listener that runs an action on one kind of report.
struct OnReport : tdutil::MouseCallback {
  OnReport(rfb::u32 kind, std::function<void()> action) : kind(kind), action(std::move(action)) {}
  // Compares each report's kind with the kind given at construction and runs the action only on a
  // match; the result is false whichever kind arrives.
  bool widgetEvent(const wvw::WidgetEvent* e) override {
    if (e->kind == kind)
      action();
    return false;
  }
  rfb::u32 kind;
  std::function<void()> action;
};

// A main window of 300 x 200 at the screen's corner holding one box, and a
// menu of 100 x 80 holding an item, to be shown as a popup.
class TXWRootTest : public txtest::XTest {
protected:
  // The box fills the whole 300 x 200 layout before the parent window is built around the tree.
  // Waiting for its first paint puts the main window on screen before any test clicks at (50, 50).
  // The menu is only sized and filled here; no test shows it until it asks.
  void SetUp() override {
    txtest::XTest::SetUp();
    hosttest::hasXTest();
    mainTree.addChildRect(&mainBox, Rect(0, 0, 300, 200), nullptr);
    main = std::make_unique<tx::TXWParent>(&mainTree);
    main->resize({300, 200});
    main->setVisible(true);
    ASSERT_TRUE(pump.until([&] { return mainBox.paints > 0; }));
    menu.resize({100, 80});
    menu.addChildRect(&item, Rect(10, 10, 90, 30), nullptr);
  }
  // Every popup is closed and the loop pumped so the closed windows can be released; a count above
  // zero here means a popup window object outlived its test on the shared root. main goes before
  // the base TearDown runs.
  void TearDown() override {
    root->closeAll();
    pump.run(5);
    root->releaseClosedPopups();
    EXPECT_EQ(root->closedPopupCount(), 0);
    main.reset();
    txtest::XTest::TearDown();
  }
  // Counts log lines that start with the name followed by " pointer" (rfind at position 0 is a
  // prefix test) and end in '1'. For "item" a line "item pointer ... 1" counts once.
  int presses(const std::string& name) {
    int n = 0;
    for (const std::string& line : log)
      n += line.rfind(name + " pointer", 0) == 0 && line.back() == '1';
    return n;
  }

  hosttest::Pump pump;
  // One object serves every test, so TearDown must leave it with no open or closed popups.
  tx::TXWRoot* root = tx::TXWRoot::instance();
  Log log;
  wvw::WLayout mainTree{true};
  Box mainBox{"main", &log, 0x808080};
  std::unique_ptr<tx::TXWParent> main;
  wvw::WCanvas menu;
  Box item{"item", &log, 0x3838c8};
};

// The expected rectangle is the test server's 1920 x 1080 screen; instance() must hand back the
// same object each time.
TEST_F(TXWRootTest, ScreenRectIsTheDefaultScreen) {
  EXPECT_EQ(root->getScreenRect(), Rect(0, 0, 1920, 1080));
  EXPECT_EQ(root, tx::TXWRoot::instance());
}

// The item sits at (10, 10) in the menu, so with the popup at (400, 300) its root offset is (410,
// 310). The pixel at (50, 20) lies inside the item's rectangle, which runs from (10, 10) to (90,
// 30), so it shows the item's colour.
TEST_F(TXWRootTest, PopupShowsItsWidgetAtThePositionInAnOverrideRedirectWindow) {
  root->showPopup(&menu, true, true, {400, 300});
  tx::TXWParent* popup = root->findPopup(&menu);
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(root->popupCount(), 1);
  EXPECT_TRUE(popup->isOverrideRedirect());
  EXPECT_TRUE(popup->wantsPointerGrab());
  EXPECT_TRUE(popup->wantsKeyboardGrab());
  EXPECT_TRUE(menu.isAttached());
  ASSERT_TRUE(pump.until([&] { return item.paints > 0 && hosttest::viewable(popup->win()); }));
  EXPECT_EQ(popup->rootPosition(), Point(400, 300));
  EXPECT_EQ(Point(popup->width(), popup->height()), Point(100, 80));
  Point offset;
  EXPECT_EQ(item.getRoot(&offset), root);
  EXPECT_EQ(offset, Point(410, 310));
  testsupport::saveWindowPng(tx::display, popup->win(), "TXWRoot-popup");
  EXPECT_EQ(hosttest::pixelAt(popup->win(), 50, 20), 0x3838c8u);
}

// The second call reuses the popup window for the same widget; the pump lets the move and resize
// reach the server before they are read back.
TEST_F(TXWRootTest, ShowingAShownWidgetAgainMovesAndSizesItsWindow) {
  root->showPopup(&menu, true, false, {400, 300});
  tx::TXWParent* popup = root->findPopup(&menu);
  menu.resize({120, 60});
  root->showPopup(&menu, true, false, {500, 100});
  EXPECT_EQ(root->findPopup(&menu), popup);
  EXPECT_EQ(root->popupCount(), 1);
  pump.run(10);
  EXPECT_EQ(popup->rootPosition(), Point(500, 100));
  EXPECT_EQ(Point(popup->width(), popup->height()), Point(120, 60));
}

// Two popups are open, but only the menu asks for the grab. The click on the main window closes
// both and is swallowed, so neither main nor item logs a press. Presses reach main again only once
// the closed popups are released.
TEST_F(TXWRootTest, PressOutsideAGrabbingPopupClosesEveryPopupAndReachesNothingElse) {
  wvw::WCanvas tip;
  tip.resize({40, 20});
  root->showPopup(&tip, true, false, {700, 700});
  root->showPopup(&menu, true, true, {400, 300});
  ASSERT_TRUE(pump.until([&] { return item.paints > 0; }));
  const Window menuWindow = root->findPopup(&menu)->win();
  log.clear();
  hosttest::click(50, 50);  // on the main window
  pump.run(20);
  EXPECT_EQ(root->popupCount(), 0);
  EXPECT_EQ(root->findPopup(&menu), nullptr);
  EXPECT_FALSE(menu.isAttached());
  EXPECT_FALSE(tip.isAttached());
  EXPECT_FALSE(hosttest::viewable(menuWindow));
  EXPECT_EQ(presses("main"), 0);
  EXPECT_EQ(presses("item"), 0);
  ASSERT_TRUE(pump.until([&] { return root->closedPopupCount() == 0; }));
  // Later presses reach the main window again.
  hosttest::click(60, 60);
  pump.run(20);
  EXPECT_EQ(presses("main"), 1);
}

// (430, 315) is (30, 15) in the menu, inside the item. After the menu shrinks to 40 high, y = 60
// lies beyond the widget, so that press closes the popup.
TEST_F(TXWRootTest, PressInsideAGrabbingPopupReachesItsWidgets) {
  root->showPopup(&menu, true, true, {400, 300});
  ASSERT_TRUE(pump.until([&] { return item.paints > 0; }));
  log.clear();
  hosttest::click(400 + 30, 300 + 15);
  pump.run(20);
  EXPECT_EQ(presses("item"), 1);
  EXPECT_EQ(root->popupCount(), 1);
  // Inside the window but outside its widget counts as outside.
  menu.resize({100, 40});
  hosttest::click(400 + 50, 300 + 60);
  pump.run(20);
  EXPECT_EQ(root->popupCount(), 0);
}

TEST_F(TXWRootTest, PopupWithoutGrabLeavesPressesElsewhereAlone) {
  root->showPopup(&menu, true, false, {400, 300});
  ASSERT_TRUE(pump.until([&] { return item.paints > 0; }));
  log.clear();
  hosttest::click(50, 50);
  pump.run(20);
  EXPECT_EQ(root->popupCount(), 1);
  EXPECT_EQ(presses("main"), 1);
}

// A false second argument hides. For a widget with no popup it leaves the open count at 1 and the
// closed count at 0.
TEST_F(TXWRootTest, HidingAWidgetThatIsNotShownChangesNothing) {
  root->showPopup(&menu, true, false, {400, 300});
  Box stranger("stranger", nullptr, 0);
  root->showPopup(&stranger, false, false, {0, 0});
  EXPECT_EQ(root->popupCount(), 1);
  EXPECT_EQ(root->closedPopupCount(), 0);
}

// A list that closes itself when clicked, as a choice list does: the window
// goes at once, the window object lives until the dispatch has returned.
TEST_F(TXWRootTest, PopupClosingItselfFromItsOwnHandlerLivesUntilTheDispatchReturns) {
  bool closedInside = false;
  OnReport closeOnClick(wvw::WidgetEvent::kClick, [&] {
    root->showPopup(&menu, false, false, {0, 0});
    // Checked inside the handler: the popup has already moved from the open list to the closed
    // list while its own dispatch is still running.
    closedInside = root->closedPopupCount() == 1 && root->popupCount() == 0;
  });
  item.setClickListener(&closeOnClick);
  root->showPopup(&menu, true, true, {400, 300});
  ASSERT_TRUE(pump.until([&] { return item.paints > 0; }));
  const Window window = root->findPopup(&menu)->win();
  hosttest::click(430, 315);
  // XSync makes the synthetic click reach the queue, so processPendingEvents dispatches it before
  // the checks below.
  XSync(tx::display, False);
  tx::processPendingEvents();
  EXPECT_TRUE(closedInside);
  EXPECT_EQ(root->popupCount(), 0);
  EXPECT_EQ(root->closedPopupCount(), 1);
  EXPECT_FALSE(hosttest::viewable(window));
  EXPECT_FALSE(menu.isAttached());
  ASSERT_TRUE(pump.until([&] { return root->closedPopupCount() == 0; }));
  // After the release the window id is no longer registered.
  EXPECT_EQ(tx::findWindow(window), nullptr);
  item.setClickListener(nullptr);

  // The widget can be shown again, in a new window.
  root->showPopup(&menu, true, true, {400, 300});
  ASSERT_NE(root->findPopup(&menu), nullptr);
  EXPECT_NE(root->findPopup(&menu)->win(), window);
}

// Closing every popup from inside a popup's own handler (an item that picks
// and closes the whole menu chain).
TEST_F(TXWRootTest, ClosingEveryPopupFromInsideOneOfThemIsSafe) {
  wvw::WCanvas sub;
  sub.resize({50, 50});
  // The handler fires on the press, while both popups are still open, and closes both from inside
  // one popup's dispatch, so two windows wait as closed.
  OnReport closeAll(wvw::WidgetEvent::kPress, [&] { root->closeAll(); });
  item.setClickListener(&closeAll);
  root->showPopup(&sub, true, false, {600, 300});
  root->showPopup(&menu, true, true, {400, 300});
  ASSERT_TRUE(pump.until([&] { return item.paints > 0; }));
  hosttest::click(430, 315);
  XSync(tx::display, False);
  tx::processPendingEvents();
  EXPECT_EQ(root->popupCount(), 0);
  EXPECT_EQ(root->closedPopupCount(), 2);
  ASSERT_TRUE(pump.until([&] { return root->closedPopupCount() == 0; }));
  item.setClickListener(nullptr);
}

}  // namespace
