// GoogleTest comes before Xlib (see TxTestUtil.h).
#include "WidgetHostTestUtil.h"

#include <functional>
#include <memory>

#include "plat/Exception.h"
#include "tx/TXDialog.h"
#include "tx/TXImage.h"
#include "tx/TXWRoot.h"
#include "wvw/WidgetStyle.h"

namespace {

using hosttest::Box;
using hosttest::Log;
using rfb::Point;
using rfb::Rect;

// Records each dialogResult call in order, as the dialog and its code.
struct Results : tx::TXDialog::ResultCallback {
  void dialogResult(tx::TXDialog* dialog, rfb::u8 result) override { calls.push_back({dialog, result}); }
  std::vector<std::pair<tx::TXDialog*, rfb::u8>> calls;
};

// A timer that runs an action; started in preShow it belongs to the modal
// loop's own timer manager.
using hosttest::Action;

// A dialog that starts a timer as it is shown.
class TimedDialog : public tx::TXDialog {
public:
  // A negative ms leaves the timer unstarted, so the dialog only counts its preShow calls.
  TimedDialog(tx::TXWindow* parent, int ms, std::function<void()> action)
      : tx::TXDialog(parent, "TimedDialog", false), ms(ms), action(std::move(action)) {}
  void preShow() override {
    preShows++;
    if (ms >= 0)
      action.timer.start(ms);
  }
  // preShows lets a test check that a modal run showed the dialog exactly once.
  int ms;
  Action action;
  int preShows = 0;
};

// A shown window of 100 x 100 filled by one box.
struct MainWindow {
  // The box fills the host and the host is made visible, so the window gets mapped and painted.
  explicit MainWindow(Log* log) : box("box", log, 0x0000ff, &tree), host(&tree) {
    box.resize({100, 100});
    host.resize({100, 100});
    host.setVisible(true);
  }
  wvw::WLayout tree{true};
  Box box;
  tx::TXWParent host;
};

class TXDialogTest : public txtest::XTest {
protected:
  void SetUp() override {
    txtest::XTest::SetUp();
    hosttest::hasXTest();
  }
  void TearDown() override {
    // Every test must leave no modal window registered, including tests where the modal run ends
    // by an exception.
    EXPECT_EQ(tx::getModalWindow(), nullptr);
    txtest::XTest::TearDown();
  }
  hosttest::Pump pump;
  Log log;
};

// The result is kept as rfb::u8, so 300 comes back as 300 - 256 = 44, both from getResult and in
// the callback. Ending the dialog also unmaps it.
TEST_F(TXDialogTest, EndingWithThreeHundredLeavesFortyFourAndTellsTheCallback) {
  tx::TXDialog d(nullptr, "Result", false);
  Results results;
  d.setResultCallback(&results);
  d.show();
  EXPECT_TRUE(d.isMapped());
  EXPECT_TRUE(d.endDialog(300));
  EXPECT_EQ(d.getResult(), 44);
  EXPECT_TRUE(d.isDone());
  EXPECT_FALSE(d.isMapped());
  ASSERT_EQ(results.calls.size(), 1u);
  EXPECT_EQ(results.calls[0].first, &d);
  EXPECT_EQ(results.calls[0].second, 44);
  d.show();  // showing again clears the result
  EXPECT_FALSE(d.isDone());
  EXPECT_EQ(d.getResult(), 0);
  // Closing a shown dialog that has not ended reports 0 to the callback.
  d.close();
  EXPECT_EQ(results.calls.back().second, 0);
}

TEST_F(TXDialogTest, ShownDialogSitsOverItsParentAndPaintsItsCanvas) {
  tx::TXWindow owner(50, 50);
  tx::TXDialog d(&owner, "Canvas", false);
  Box box("box", &log, 0xc00000, d.getCanvas());
  d.getCanvas()->setChildRect(&box, Rect(20, 20, 80, 50));
  d.setSize({160, 90});
  d.show();
  // Waits until the box has painted and the dialog is viewable before any pixel is read.
  ASSERT_TRUE(pump.until([&] { return box.paints > 0 && hosttest::viewable(d.win()); }));
  txtest::Peer peer;
  txtest::Peer::Property transient = peer.property(d.win(), XA_WM_TRANSIENT_FOR);
  ASSERT_EQ(transient.longs.size(), 1u);
  // With an owner, WM_TRANSIENT_FOR on the dialog names the owner's window.
  EXPECT_EQ(static_cast<Window>(transient.longs[0]), owner.win());
  testsupport::saveWindowPng(tx::display, d.win(), "TXDialog-canvas");
  const plat::Color bg = wvw::getDefaultStyle()->colours[wvw::WidgetStyle::kBackground];
  // Pixel (5, 5) lies outside the box and shows the style's background, packed as 0xRRGGBB to
  // compare with pixelAt. Pixel (30, 30) lies inside the box.
  EXPECT_EQ(hosttest::pixelAt(d.win(), 5, 5), rfb::u32(bg.red) << 16 | rfb::u32(bg.green) << 8 | rfb::u32(bg.blue));
  EXPECT_EQ(hosttest::pixelAt(d.win(), 30, 30), 0xc00000u);
  EXPECT_EQ(d.getCanvas()->getSize(), Point(160, 90));
  d.endDialog(1);
  d.setParentWindow(nullptr);
  d.show();
  // Shown again without a parent, the window carries no WM_TRANSIENT_FOR.
  EXPECT_FALSE(peer.property(d.win(), XA_WM_TRANSIENT_FOR).exists());
  d.endDialog(1);
}

TEST_F(TXDialogTest, SetSizeCentresOnlyWhenTheSizeChanges) {
  tx::TXDialog d(nullptr, "Centred", true);
  d.setSize({200, 100});
  d.show();
  ASSERT_TRUE(pump.until([&] { return hosttest::viewable(d.win()); }));
  // Centred with room for the window manager's frame.
  EXPECT_EQ(d.rootPosition(), Point((1920 - 200 - 10) / 2, (1080 - 100 - 30) / 2));
  XMoveWindow(tx::display, d.win(), 10, 20);
  XSync(tx::display, False);
  // The size is unchanged, so the dialog is not recentred and the position set directly through
  // Xlib survives.
  d.setSize({200, 100});
  pump.run(10);
  EXPECT_EQ(d.rootPosition(), Point(10, 20));
  // A new width recentres the dialog: x becomes (1920 - 300 - 10) / 2 = 805, and y stays 475.
  d.setSize({300, 100});
  pump.run(10);
  EXPECT_EQ(d.rootPosition(), Point((1920 - 300 - 10) / 2, (1080 - 100 - 30) / 2));
  d.endDialog(0);
}

TEST_F(TXDialogTest, ModalRunEndsWithTheCodeGivenByAClickInside) {
  tx::TXDialog* dialog = nullptr;
  Box button("button", &log, 0x00a000);
  // A local struct cannot capture, so the handler reaches the dialog through a pointer to the
  // pointer, which is filled in once the dialog exists.
  struct EndOnClick : tdutil::MouseCallback {
    bool widgetEvent(const wvw::WidgetEvent* e) override {
      if (e->kind == wvw::WidgetEvent::kClick)
        (*dialog)->endDialog(300 + 7);
      return false;
    }
    tx::TXDialog** dialog;
  } endOnClick;
  endOnClick.dialog = &dialog;
  button.setClickListener(&endOnClick);
  TimedDialog d(nullptr, 50, [&] {
    // Offset (30, 30) from the dialog's corner falls on the button placed at Rect(10, 10, 60, 60).
    const Point o = dialog->rootPosition();
    hosttest::click(o.x + 30, o.y + 30);
  });
  dialog = &d;
  d.getCanvas()->addChildRect(&button, Rect(10, 10, 60, 60), nullptr);
  d.setSize({100, 100});
  EXPECT_EQ(d.runModal(), 51);
  EXPECT_EQ(d.preShows, 1);
  EXPECT_EQ(d.action.fired, 1);
  // After the run the dialog is unmapped and its canvas is detached.
  EXPECT_FALSE(d.isMapped());
  EXPECT_FALSE(d.getCanvas()->isAttached());
  d.getCanvas()->removeChild(&button);
}

TEST_F(TXDialogTest, AnErrorLeavingTheModalRunHidesAndUnlistsTheDialog) {
  // The timer's exception escapes runModal. The run must still unmap the dialog, clear the modal
  // window and detach the canvas.
  TimedDialog d(nullptr, 20, [] { throw plat::Exception("boom"); });
  d.setSize({80, 60});
  EXPECT_THROW(d.runModal(), plat::Exception);
  EXPECT_FALSE(d.isMapped());
  EXPECT_EQ(tx::getModalWindow(), nullptr);
  EXPECT_FALSE(d.getCanvas()->isAttached());
  // Another window takes input again.
  MainWindow main(&log);
  ASSERT_TRUE(pump.until([&] { return hosttest::viewable(main.host.win()); }));
  const Point o = main.host.rootPosition();
  log.clear();
  // A click on a new window is logged, so pointer input is no longer held back for the dialog.
  hosttest::click(o.x + 10, o.y + 10);
  EXPECT_TRUE(pump.until([&] { return !log.empty(); }));
}

TEST_F(TXDialogTest, ARecordedSizeIsSentByTheNextSetSizeEvenWhenEqual) {
  tx::TXDialog d(nullptr, "Recorded", false);
  // recordSize sets the canvas size at once and marks the size as only recorded.
  d.recordSize({140, 70});
  EXPECT_EQ(d.getCanvas()->getSize(), Point(140, 70));
  // Although it equals the recorded size, this setSize clears the mark, and the window is really
  // made 140 x 70.
  d.setSize({140, 70});
  EXPECT_FALSE(d.isSizeOnlyRecorded());
  d.show();
  ASSERT_TRUE(pump.until([&] { return hosttest::viewable(d.win()); }));
  XWindowAttributes attr{};
  XGetWindowAttributes(tx::display, d.win(), &attr);
  EXPECT_EQ(attr.width, 140);
  EXPECT_EQ(attr.height, 70);
  d.endDialog(0);
}

TEST_F(TXDialogTest, ClosingThroughTheWindowManagerReturnsZero) {
  Results results;
  TimedDialog* dialog = nullptr;
  // dialog is assigned after construction, and the timer only fires during runModal, by which time
  // it is set.
  TimedDialog d(nullptr, 20, [&] { hosttest::sendDeleteWindow(dialog->win()); });
  dialog = &d;
  d.setResultCallback(&results);
  d.setSize({80, 60});
  // A WM_DELETE_WINDOW close ends the run with 0 and reports 0 to the callback.
  EXPECT_EQ(d.runModal(), 0);
  EXPECT_TRUE(d.isDone());
  ASSERT_EQ(results.calls.size(), 1u);
  EXPECT_EQ(results.calls[0].second, 0);
}

TEST_F(TXDialogTest, TimersOfTheModalRunFireInsideItEarlierOnesWaitUntilItEnds) {
  std::vector<std::string> order;
  Action before([&] { order.push_back("before"); });
  // Started before the modal run, on the outer timer manager, and due after 1 ms.
  before.timer.start(1);
  TimedDialog* dialog = nullptr;
  Action inside([&] {
    order.push_back("inside");
    dialog->endDialog(2);
  });
  TimedDialog d(nullptr, 30, [&] {
    order.push_back("started");
    // Started inside the run, so it belongs to the run's timer manager and fires there 30 ms
    // later, ending the dialog with 2.
    inside.timer.start(30);
  });
  dialog = &d;
  d.setSize({80, 60});
  EXPECT_EQ(d.runModal(), 2);
  EXPECT_EQ(order, (std::vector<std::string>{"started", "inside"}));
  // before stays pending through the whole run and fires in the first pump after it.
  EXPECT_TRUE(before.timer.isStarted());
  pump.run(5);
  EXPECT_EQ(order, (std::vector<std::string>{"started", "inside", "before"}));
}

// Damage raised in another window while the modal loop runs: its repaint
// timer went with the loop's timer manager, yet the area is repainted.
TEST_F(TXDialogTest, DamageLeftWhenTheModalRunEndsIsRepainted) {
  MainWindow main(&log);
  Box& box = main.box;
  ASSERT_TRUE(pump.until([&] { return box.paints > 0; }));
  // Lets the first show's painting settle before the paint count is taken.
  pump.run(20);
  const int paints = box.paints;
  TimedDialog* dialog = nullptr;
  TimedDialog d(nullptr, 20, [&] {
    // The damage is raised inside the modal run, so no paint happens before the run ends.
    box.rgb = 0xff8000;
    box.damageAll();
    dialog->endDialog(0);
  });
  dialog = &d;
  d.setSize({80, 60});
  d.runModal();
  EXPECT_EQ(box.paints, paints);
  // The host still knows that a repaint is due, and the next pump paints the box in the new
  // colour.
  EXPECT_TRUE(main.host.isRepaintPending());
  ASSERT_TRUE(pump.until([&] { return box.paints > paints; }));
  EXPECT_EQ(hosttest::pixelAt(main.host.win(), 50, 50), 0xff8000u);
}

// A popup closed from its own handler during a modal run is released after
// the run, on the outer timer manager.
TEST_F(TXDialogTest, PopupClosedDuringAModalRunIsReleasedAfterIt) {
  wvw::WCanvas list;
  list.resize({40, 40});
  tx::TXWRoot* root = tx::TXWRoot::instance();
  TimedDialog* dialog = nullptr;
  TimedDialog d(nullptr, 20, [&] {
    // The first call opens the popup and the second closes it from within the run, so the closed
    // popup waits on the outer timer manager for release.
    root->showPopup(&list, true, false, {500, 500});
    root->showPopup(&list, false, false, {0, 0});
    dialog->endDialog(0);
  });
  dialog = &d;
  d.setSize({80, 60});
  d.runModal();
  // Right after the run nothing is open, but one closed popup is still held until the outer loop
  // is pumped.
  EXPECT_EQ(root->popupCount(), 0);
  EXPECT_EQ(root->closedPopupCount(), 1);
  ASSERT_TRUE(pump.until([&] { return root->closedPopupCount() == 0; }));
}

TEST_F(TXDialogTest, InputToOtherWindowsIsDroppedWhileTheModalRunLasts) {
  MainWindow main(&log);
  Box& box = main.box;
  ASSERT_TRUE(pump.until([&] { return box.paints > 0; }));
  const Point o = main.host.rootPosition();
  TimedDialog* dialog = nullptr;
  // A value of -1 shows that end never ran.
  int pressesDuringRun = -1;
  Action end([&] {
    pressesDuringRun = 0;
    for (const std::string& line : log)
      pressesDuringRun += line.find("pointer") != std::string::npos && line.back() == '1';
    dialog->endDialog(0);
  });
  TimedDialog d(nullptr, 30, [&] {
    hosttest::click(o.x + 50, o.y + 50);
    end.timer.start(30);
  });
  dialog = &d;
  // Moves the dialog away from the main window's box, so the click cannot land on the dialog.
  XMoveWindow(tx::display, d.win(), 600, 600);
  d.setSize({80, 60});
  log.clear();
  d.runModal();
  EXPECT_EQ(pressesDuringRun, 0);
}

}  // namespace
