// GoogleTest comes before Xlib (see TxTestUtil.h).
#include "../../../tx/tests/WidgetHostTestUtil.h"

#include "../../../tx/tests/FakeWindowManager.h"

#include <X11/keysym.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WindowUiScope.h"
#include "ZozWvwTestUtil.h"
#include "plat/Exception.h"
#include "tx/TXAtoms.h"
#include "tx/TXWindow.h"
#include "wvw/WButton.h"
#include "wvw/WDialogBorder.h"
#include "wvw/WLabel.h"
#include "wvw/WMenuBar.h"
#include "zoz/MuObserver.h"
#include "zoz/Zoz.h"
#include "zoz/wvw/MuDialogTx.h"
#include "zoz/wvw/MuLayoutWvw.h"
#include "zoz/wvw/ZozWvw.h"
#include "zoz/wvw/testsupport/HeadlessDialog.h"

namespace {

using hosttest::Box;
using hosttest::Log;
using zoz::MuDialog;
using zoz::MuDialogTx;
using zoz::Point;
using zoz::Size;

// A panel: an element over a coloured box of preferred size 20 x 20.
using BoxElement = zoztest::BoundElement<Box>;

// The name doubles as the Box's text, and box events are logged only when a log is given.
BoxElement* addBox(MuDialog* dialog, const char* name, rfb::u32 rgb, Log* log = nullptr) {
  return BoxElement::add(dialog, name, std::string(name), log, rgb);
}

// Records the codes that reach it, with the source's name.
struct Recorder : zoz::MuObserver {
  // A null name prints as empty. onCode runs inside the notification, so a test can act on a code
  // as it arrives.
  void onEvent(zoz::MuElement* source, int code) override {
    codes.push_back(code);
    events.push_back(std::string(source->getName() ? source->getName() : "") + " " +
                     std::to_string(code));
    if (onCode)
      onCode(source, code);
  }
  // The codes without the layout reports (6).
  std::vector<int> activity() const {
    std::vector<int> out;
    for (int c : codes)
      if (c != zoz::kNotifyDialogLaidOut)
        out.push_back(c);
    return out;
  }
  std::vector<int> codes;
  std::vector<std::string> events;
  std::function<void(zoz::MuElement*, int)> onCode;
};

using hosttest::Action;

// Each test runs against an X server with the XTest extension and a window UI scope; dialogs made
// by make() live until TearDown.
class MuDialogTxTest : public txtest::XTest {
protected:
  void SetUp() override {
    txtest::XTest::SetUp();
    hosttest::hasXTest();
    scope_.emplace();
  }
  void TearDown() override {
    // Dialogs are destroyed first, while the UI scope still exists; once both are gone, no window
    // may still be listed as modal.
    dialogs_.clear();
    scope_.reset();
    EXPECT_EQ(tx::getModalWindow(), nullptr);
    txtest::XTest::TearDown();
  }

  // EXPECT_NE is not fatal, so a dialog of another binding yields a null result that the caller
  // must not use.
  MuDialogTx* make(Size size, uint32_t flags = 0, MuDialog* parent = nullptr,
                   const char* title = "Dialog") {
    MuDialog* d = MuDialog::create("dlg", title, size, flags, parent, nullptr);
    dialogs_.emplace_back(d);
    auto* tx = dynamic_cast<MuDialogTx*>(d);
    EXPECT_NE(tx, nullptr);
    return tx;
  }
  bool viewable(MuDialogTx* d) {
    // Pumps events until the server reports the window viewable or the pump gives up.
    return pump.until([&] { return hosttest::viewable(d->win()); });
  }
  void showAndWait(MuDialogTx* d) {
    d->setShown(true);
    // An ASSERT here leaves only this helper; the extra 30 rounds of pumping let mapping and focus
    // reports settle.
    ASSERT_TRUE(viewable(d));
    pump.run(30);
  }

  hosttest::Pump pump;
  Log log;

private:
  std::optional<zoztest::WindowUiScope> scope_;
  std::vector<std::unique_ptr<MuDialog>> dialogs_;
};

// ---- Construction

TEST_F(MuDialogTxTest, CreatorMakesAHiddenWindowNamedAfterTheTitle) {
  MuDialogTx* d = make({300, 200}, MuDialog::RunModal, nullptr, "Hello");
  // Creation with RunModal does not show the window; the dump still reports modal 1.
  EXPECT_FALSE(d->isShown());
  EXPECT_EQ(d->getWindow(), static_cast<tx::TXWindow*>(d));
  EXPECT_EQ(d->dump(),
            "shown 0\nenabled 1\nlocked 0\npos 0,0\nsize 300,200\nelement Dialog\nfixedsize 0\n"
            "disableclose 0\nnohide 0\nmodal 1\nabsfixedsize 0\n");
  txtest::Peer peer;
  // The title reaches the server as _NET_WM_NAME, and setTitle replaces it.
  EXPECT_EQ(peer.property(d->win(), "_NET_WM_NAME").bytes, "Hello");
  d->setTitle("Bye");
  EXPECT_EQ(peer.property(d->win(), "_NET_WM_NAME").bytes, "Bye");
  EXPECT_EQ(d->content()->getStyle(), d->style());
  // Without the Border flag there is no border widget.
  EXPECT_EQ(d->border(), nullptr);
  EXPECT_EQ(d->menuBarElement(), nullptr);  // no menu bar until getMenuBar makes one
}

// Motif hints and the outer size for each flag set, with a window manager
// that can move windows (_NET_WM_MOVERESIZE) and with one that cannot.
TEST_F(MuDialogTxTest, WindowManagerHintsAndOuterSizeFollowTheFlags) {
  struct Case {
    uint32_t flags;
    bool moveResize;
    long functions;
    long decorations;
    bool noDecorationsKept;
  };
  // NoDecorations is kept, with decorations 0 and no growth in outer size, only when the window
  // manager offers _NET_WM_MOVERESIZE. Otherwise the flag is dropped, and the outer size grows
  // from 200x100 to 206x124.
  const Case cases[] = {
      {0, true, 0x3E, 1, false},
      {MuDialog::DisableClose, true, 0x1E, 1, false},
      {MuDialog::FixedSize, true, 0x2C, 1, false},
      {MuDialog::NoHide, true, 0x36, 1, false},
      {MuDialog::FixedSize | MuDialog::NoHide | MuDialog::DisableClose, true, 0x04, 1, false},
      {MuDialog::NoDecorations, true, 0x3E, 0, true},
      {MuDialog::NoDecorations, false, 0x3E, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " moveresize " << c.moveResize);
    txtest::FakeWindowManager::Options options;
    if (c.moveResize)
      options.supported = {"_NET_WM_MOVERESIZE"};
    // Each row gets a new window manager, made before the dialog, so each dialog reads that row's
    // options.
    txtest::FakeWindowManager wm(options);
    MuDialogTx* d = make({200, 100}, c.flags);
    txtest::Peer peer;
    txtest::Peer::Property hints = peer.property(d->win(), "_MOTIF_WM_HINTS");
    ASSERT_EQ(hints.longs.size(), 5u);
    EXPECT_EQ(hints.longs, (std::vector<long>{3, c.functions, c.decorations, 0, 0}));
    EXPECT_EQ((d->getDialogFlags() & MuDialog::NoDecorations) != 0, c.noDecorationsKept);
    EXPECT_EQ(d->getOuterSize(), c.noDecorationsKept ? Size(200, 100) : Size(206, 124));
  }
}

TEST_F(MuDialogTxTest, OverrideRedirectWindowsHaveNoDecorationInTheirOuterSize) {
  // Popup dialogs are override-redirect as well, and such windows have an outer size equal to
  // their size.
  for (uint32_t flags : {MuDialog::OverrideRedirect, MuDialog::Popup}) {
    MuDialogTx* d = make({50, 40}, flags);
    EXPECT_TRUE(d->isOverrideRedirect());
    EXPECT_EQ(d->getOuterSize(), Size(50, 40));
  }
}

// ---- Placement

TEST_F(MuDialogTxTest, WithoutAMappedOwnerTheDialogIsCentredOnTheScreen) {
  MuDialogTx* owner = make({400, 300});
  MuDialogTx* d = make({200, 100}, 0, owner);
  EXPECT_EQ(d->getOwnerWindow(), static_cast<tx::TXWindow*>(owner));
  showAndWait(d);  // the owner is not mapped
  // With the owner unmapped: x = (1920 - 200 - 10) / 2 = 855 and y = (1080 - 100 - 30) / 2 = 475.
  EXPECT_EQ(d->getPos(), Point((1920 - 200 - 10) / 2, (1080 - 100 - 30) / 2));
  // Showing a mapped dialog again does not move it.
  XMoveWindow(tx::display, d->win(), 15, 25);
  pump.run(20);
  d->setShown(true);
  pump.run(20);
  EXPECT_EQ(d->getPos(), Point(15, 25));
}

TEST_F(MuDialogTxTest, WithAMappedOwnerTheDialogIsCentredOnIt) {
  MuDialogTx* owner = make({401, 300});
  owner->setPos({100, 50});
  showAndWait(owner);
  EXPECT_EQ(owner->getPos(), Point(100, 50));  // placed by setPos: not centred
  MuDialogTx* d = make({200, 101}, 0, owner);
  showAndWait(d);
  // Centred on the owner with integer halves: x = 100 + 201 / 2 = 200 and y = 50 + 199 / 2 = 149.
  EXPECT_EQ(d->getPos(), Point(100 + (401 - 200) / 2, 50 + (300 - 101) / 2));
  txtest::Peer peer;
  // The owner is also named in WM_TRANSIENT_FOR.
  EXPECT_EQ(peer.property(d->win(), XA_WM_TRANSIENT_FOR).longs,
            std::vector<long>{long(owner->win())});
  // Once hidden and shown again it is placed anew; setPos makes that stop.
  d->setShown(false);
  owner->setPos({300, 60});
  pump.run(20);
  showAndWait(d);
  // With the owner now at 300,60, the same halves give 400,159.
  EXPECT_EQ(d->getPos(), Point(300 + (401 - 200) / 2, 60 + (300 - 101) / 2));
  d->setShown(false);
  d->setPos({7, 8});
  // setPos on the hidden dialog marks the position as set, so the next show keeps 7,8 instead of
  // centring.
  EXPECT_TRUE(d->isPositionSet());
  showAndWait(d);
  EXPECT_EQ(d->getPos(), Point(7, 8));
  // A top-level dialog's absolute position equals its own position.
  EXPECT_EQ(d->getAbsolutePos(), Point(7, 8));
}

TEST_F(MuDialogTxTest, AutoHeightSizesTheWindowOnlyWhenShown) {
  MuDialogTx* d = make({240, 500}, MuDialog::AutoHeight);
  addBox(d, "box", hosttest::kBlue);
  EXPECT_EQ(d->getSize(), Size(240, 500));
  XWindowAttributes attr{};
  XSync(tx::display, False);
  XGetWindowAttributes(tx::display, d->win(), &attr);
  // Creation leaves the server window 1 pixel wide; the size is sent only on showing.
  EXPECT_EQ(attr.width, 1);  // nothing asked of the server yet
  showAndWait(d);
  const int margin = zoz::Zoz::metric(zoz::Zoz::DialogMargin);
  // On show, the height becomes the 20-pixel box plus the margin above and below it, while the
  // width stays 240.
  EXPECT_EQ(d->getSize(), Size(240, 20 + 2 * margin));
  XGetWindowAttributes(tx::display, d->win(), &attr);
  EXPECT_EQ(attr.width, 240);
  EXPECT_EQ(attr.height, 20 + 2 * margin);
}

TEST_F(MuDialogTxTest, AutoHeightWithAbsFixedSizeStillSizesTheWindow) {
  MuDialogTx* d = make({120, 90}, MuDialog::AutoHeight | MuDialog::AbsFixedSize);
  showAndWait(d);
  XWindowAttributes attr{};
  XGetWindowAttributes(tx::display, d->win(), &attr);
  // AbsFixedSize keeps the requested 120x90, even with AutoHeight set and no children.
  EXPECT_EQ(Size(attr.width, attr.height), Size(120, 90));
}

// ---- Modal run

TEST_F(MuDialogTxTest, ModalRunEndsThroughEscapeAndKeepsEarlierTimersWaitingAndDropsItsOwn) {
  // The timer `before` is started ahead of the run and must wait through it.
  std::vector<std::string> order;
  Action before([&] { order.push_back("before"); });
  before.timer.start(1);
  Action left([&] { order.push_back("left"); });
  MuDialogTx* d = make({200, 120}, MuDialog::RunModal);
  BoxElement* cancel = addBox(d, "cancel", hosttest::kRed);
  d->setKeyElement(MuDialog::KeyEscape, cancel);
  Recorder recorder;
  // Clicking the Escape element hides the dialog, which is what ends the modal run.
  recorder.onCode = [&](zoz::MuElement* source, int code) {
    if (source == cancel && code == zoz::kNotifyClicked) {
      order.push_back("cancel");
      d->setShown(false);
    }
  };
  d->setObserver(&recorder, true);
  // Focuses the dialog, puts the pointer 50,50 inside it and types Escape; the key element turns
  // that into a click on cancel.
  Action press([&] {
    order.push_back("press");
    d->takeInputFocus(CurrentTime);
    XSync(tx::display, False);
    const Point o = d->getPos();
    hosttest::moveTo(o.x + 50, o.y + 50);
    hosttest::key(XK_Escape, true);
    hosttest::key(XK_Escape, false);
  });
  // Runs only once the modal run is under way, so both timers are started during the run, and
  // press is due long before left.
  Action start([&] {
    left.timer.start(60000);  // still queued when the run ends
    press.timer.start(50);
  });
  struct Starter : zoz::MuObserver {
    void onEvent(zoz::MuElement*, int code) override {
      // The flag lets only the first inactive report start the chain.
      if (code == zoz::kNotifyDialogInactive && !started) {
        started = true;
        action->timer.start(1);
      }
    }
    Action* action;
    bool started = false;
  } starter;
  starter.action = &start;
  // Both observers need codes during the run: the starter to begin the chain, and the recorder to
  // hide the dialog on cancel.
  d->setObserver(&starter, true);
  d->setShown(true);  // returns when the run is over
  EXPECT_EQ(order, (std::vector<std::string>{"press", "cancel"}));
  EXPECT_FALSE(d->isShown());
  // The timer started during the run is stopped as the run ends, while the one started before it
  // keeps waiting and fires on the next pump.
  EXPECT_FALSE(left.timer.isStarted());
  EXPECT_TRUE(before.timer.isStarted());
  pump.run(10);
  EXPECT_EQ(order, (std::vector<std::string>{"press", "cancel", "before"}));
  // The dropped timer never fired.
  EXPECT_EQ(left.fired, 0);
}

TEST_F(MuDialogTxTest, AnErrorInTheModalRunLeavesTheWindowHiddenAndUnlisted) {
  MuDialogTx* d = make({100, 60}, MuDialog::RunModal);
  Action fail([] { throw plat::Exception("observer failed"); });
  Recorder recorder;
  recorder.onCode = [&](zoz::MuElement*, int code) {
    // Both checks allow only a single start of the timer, so the exception is thrown once even if
    // inactive is reported again.
    if (code == zoz::kNotifyDialogInactive && !fail.timer.isStarted() && fail.fired == 0)
      fail.timer.start(1);
  };
  d->setObserver(&recorder, true);
  // The exception thrown from the timer leaves setShown, and the window is still hidden and not
  // left as the modal window.
  EXPECT_THROW(d->setShown(true), plat::Exception);
  EXPECT_FALSE(d->isShown());
  EXPECT_EQ(tx::getModalWindow(), nullptr);
}

TEST_F(MuDialogTxTest, ModalFlagListsTheWindowWhileShownAndShowingReturnsAtOnce) {
  MuDialogTx* d = make({100, 60}, MuDialog::Modal);
  // Modal without RunModal: setShown returns straight away, and the window counts as modal only
  // while shown.
  d->setShown(true);
  EXPECT_EQ(tx::getModalWindow(), d);
  d->setShown(false);
  EXPECT_EQ(tx::getModalWindow(), nullptr);
}

// ---- Window state, keys and close requests

TEST_F(MuDialogTxTest, ActivityCodesFollowMappingAndFocus) {
  MuDialogTx* d = make({100, 60});
  Recorder recorder;
  d->setObserver(&recorder, true);
  showAndWait(d);
  EXPECT_EQ(recorder.activity(), std::vector<int>{5});  // mapped without focus
  // Every focus change tells the state again; the last report counts.
  d->takeInputFocus(CurrentTime);
  // After focusing, the latest activity code must become 4; earlier reports may differ.
  ASSERT_TRUE(pump.until([&] { return recorder.activity().back() == 4; }));
  EXPECT_TRUE(d->isFocused());
  const size_t before = recorder.activity().size();
  d->setShown(false);
  // Waits for at least one new report, then pumps more so that late reports are checked too; each
  // must be 5.
  ASSERT_TRUE(pump.until([&] { return recorder.activity().size() > before; }));
  pump.run(20);
  const std::vector<int> all = recorder.activity();
  for (size_t i = before; i < all.size(); i++)
    EXPECT_EQ(all[i], 5);
}

class MuDialogTxKeys : public MuDialogTxTest {
protected:
  void SetUp() override {
    MuDialogTxTest::SetUp();
    // Each key test has a shown, focused dialog with "ok" as the Return element, the pointer in
    // the middle of the window and an empty event list.
    d = make({200, 100});
    ok = addBox(d, "ok", hosttest::kGreen, &log);
    d->setKeyElement(MuDialog::KeyReturn, ok);
    d->setObserver(&recorder, true);
    showAndWait(d);
    d->takeInputFocus(CurrentTime);
    const Point o = d->getPos();
    hosttest::moveTo(o.x + 100, o.y + 50);
    pump.run(20);
    recorder.events.clear();
  }
  void type(KeySym keysym) {
    hosttest::key(keysym, true);
    hosttest::key(keysym, false);
    // Press and release, then 30 rounds of pumping so the resulting notification arrives before
    // the test checks.
    pump.run(30);
  }
  MuDialogTx* d = nullptr;
  BoxElement* ok = nullptr;
  Recorder recorder;
};

TEST_F(MuDialogTxKeys, ReturnAndKeypadEnterClickTheDefaultElement) {
  type(XK_Return);
  // A click on ok is logged as "ok 1".
  EXPECT_EQ(recorder.events, std::vector<std::string>{"ok 1"});
  type(XK_KP_Enter);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"ok 1", "ok 1"}));
  // No cancel element: Escape does nothing; a disabled default neither.
  type(XK_Escape);
  ok->setEnabled(false);
  type(XK_Return);
  ok->setLocked(true);
  ok->setEnabled(true);
  type(XK_Return);
  // Escape with no cancel element, Return on a disabled ok and Return on a locked ok all add
  // nothing to the two clicks.
  EXPECT_EQ(recorder.events.size(), 2u);
}

TEST_F(MuDialogTxKeys, TheKeyListenerHearsPressesWithTheirModifiers) {
  struct Listener : MuDialog::KeyListener {
    void keyPressed(uint32_t key) override { keys.push_back(key); }
    std::vector<uint32_t> keys;
  } listener;
  d->setKeyListener(&listener);
  hosttest::key(XK_Shift_L, true);
  type(XK_a);
  hosttest::key(XK_Shift_L, false);
  pump.run(20);
  ASSERT_FALSE(listener.keys.empty());
  // Holding Shift while typing a sets kShiftBit in the reported key.
  EXPECT_EQ(listener.keys.back() & MuDialogTx::kShiftBit, MuDialogTx::kShiftBit);
  listener.keys.clear();
  type(XK_Return);
  EXPECT_EQ(listener.keys, std::vector<uint32_t>{XK_Return});  // the release is not told
  // The listener only hears the key; Return still clicks ok.
  EXPECT_EQ(recorder.events, std::vector<std::string>{"ok 1"});
  // The key callback comes first and may take the key.
  struct Take : MuDialog::KeyCallback {
    bool handleKey(int key, MuDialog*) override {
      keys.push_back(key);
      return true;
    }
    std::vector<int> keys;
  } take;
  d->setKeyCallback(&take);
  type(XK_Return);
  type(XK_Escape);
  // The callback received Return as 0 and Escape as 1. Because it returned true, the Return key
  // element was not clicked again.
  EXPECT_EQ(take.keys, (std::vector<int>{0, 1}));
  EXPECT_EQ(recorder.events.size(), 1u);
}

TEST_F(MuDialogTxTest, DeleteWindowClosesUnlessTheCloseCallbackVetoes) {
  MuDialogTx* d = make({100, 60});
  Recorder recorder;
  d->setObserver(&recorder, true);
  struct Veto : MuDialog::CloseCallback {
    bool allowClose(MuDialog*) override {
      asked++;
      return allow;
    }
    bool allow = false;
    int asked = 0;
  } veto;
  d->setCloseCallback(&veto);
  showAndWait(d);
  auto sendDelete = [&] { hosttest::sendDeleteWindow(d->win()); };
  sendDelete();
  // The delete request only asks the callback; with a veto, the window stays shown and no closed
  // code is sent.
  ASSERT_TRUE(pump.until([&] { return veto.asked == 1; }));
  EXPECT_TRUE(d->isShown());
  d->close();  // the window's own close request takes the same way
  // close() asks at once, with no pumping needed.
  EXPECT_EQ(veto.asked, 2);
  EXPECT_TRUE(d->isShown());
  EXPECT_EQ(std::count(recorder.codes.begin(), recorder.codes.end(), zoz::kNotifyDialogClosed), 0);
  veto.allow = true;
  sendDelete();
  ASSERT_TRUE(pump.until([&] { return veto.asked == 3; }));
  EXPECT_FALSE(d->isShown());
  // Once allowed, the same request hides the window and reports closed exactly once.
  EXPECT_EQ(std::count(recorder.codes.begin(), recorder.codes.end(), zoz::kNotifyDialogClosed), 1);
}

// ---- Popups, dragging, focus

TEST_F(MuDialogTxTest, ClickOutsideAPopupHidesItAndReachesNoWidget) {
  MuDialogTx* d = make({100, 80}, MuDialog::Popup);
  // With no margin the box fills the whole popup, so a click at 340,340 lands 40,40 inside it.
  d->setMargin(0);
  addBox(d, "box", hosttest::kBlue, &log);
  d->setPos({300, 300});
  showAndWait(d);
  // A shown popup holds the pointer grab, which lets it see clicks outside its window.
  EXPECT_EQ(tx::getPointerGrabWindow(), d);
  hosttest::click(340, 340);
  pump.run(30);
  EXPECT_TRUE(d->isShown());
  int pointerLines = 0;
  for (const std::string& line : log)
    pointerLines += line.find("box pointer") == 0;
  // The click inside goes to the box and leaves the popup shown.
  EXPECT_GT(pointerLines, 0);
  log.clear();
  hosttest::click(50, 50);
  // A click outside hides the popup and releases the grab without passing the press on to the box.
  ASSERT_TRUE(pump.until([&] { return !d->isShown(); }));
  for (const std::string& line : log)
    EXPECT_EQ(line.find(" 1"), std::string::npos) << line;  // no press reached the box
  EXPECT_EQ(tx::getPointerGrabWindow(), nullptr);
}

TEST_F(MuDialogTxTest, DraggingWhereTheMoveCallbackAllowsAsksTheWindowManagerToMove) {
  txtest::FakeWindowManager::Options options;
  options.supported = {"_NET_WM_MOVERESIZE"};
  txtest::FakeWindowManager wm(options);
  MuDialogTx* d = make({160, 100});
  addBox(d, "box", hosttest::kGreen);
  struct AllowOver : MuDialog::MoveCallback {
    // Records what lay under the press, with null meaning the background, and the position given,
    // then answers with allow.
    bool canMove(MuDialog*, zoz::MuElement* element, const Point& pos) override {
      asked.push_back(element ? element->getName() : "background");
      positions.push_back(pos);
      return allow;
    }
    bool allow = false;
    std::vector<std::string> asked;
    std::vector<Point> positions;
  } callback;
  d->setMoveCallback(&callback);
  d->setPos({200, 200});
  showAndWait(d);
  const Point o = d->getPos();
  const int margin = d->getMargin();
  hosttest::click(o.x + margin + 5, o.y + margin + 6);  // over the box
  hosttest::click(o.x + 2, o.y + 3);                    // over the margin
  pump.run(30);
  EXPECT_EQ(callback.asked, (std::vector<std::string>{"box", "background"}));
  // The position is relative to the element: a click at margin + 5, margin + 6 inside the window
  // arrives at the box as 5,6.
  EXPECT_EQ(callback.positions.front(), Point(5, 6));
  const Atom moveResize = tx::atomNetWmMoveResize();
  for (const XClientMessageEvent& m : wm.messages())
    EXPECT_NE(m.message_type, moveResize);
  callback.allow = true;
  hosttest::moveTo(o.x + 4, o.y + 5);
  hosttest::press(1, true);
  ASSERT_TRUE(wm.waitForMessage(moveResize));
  hosttest::press(1, false);
  for (const XClientMessageEvent& m : wm.messages()) {
    if (m.message_type != moveResize)
      continue;
    EXPECT_EQ(m.window, d->win());
    // The request carries the pressed screen position, the window origin plus 4,5, followed by 8,
    // 1, 1.
    EXPECT_EQ(std::vector<long>(m.data.l, m.data.l + 5),
              (std::vector<long>{o.x + 4, o.y + 5, 8, 1, 1}));
  }
  // A button-down hook that takes the press stops it first.
  struct Hook : MuDialog::ButtonDownHook {
    // Always returns true, since ++calls is at least 1, so every press counts as taken.
    bool buttonDown(MuDialog*) override { return ++calls > 0; }
    int calls = 0;
  } hook;
  d->setButtonDownHook(&hook);
  const size_t asked = callback.asked.size();
  hosttest::click(o.x + 4, o.y + 5);
  pump.run(30);
  EXPECT_EQ(hook.calls, 1);
  // The taken press never reaches the move callback.
  EXPECT_EQ(callback.asked.size(), asked);
}

TEST_F(MuDialogTxTest, AFocusRequestBeforeShowingTakesEffectOnceAttached) {
  MuDialogTx* d = make({200, 100});
  BoxElement* a = addBox(d, "a", hosttest::kRed);
  BoxElement* b = addBox(d, "b", hosttest::kGreen);
  b->setFocus();
  // Before the window is shown, setFocus is only remembered, and the widget has no focus.
  EXPECT_EQ(d->rememberedFocus(), &b->widget);
  EXPECT_FALSE(b->widget.hasFocus());
  showAndWait(d);
  EXPECT_TRUE(b->widget.hasFocus());
  EXPECT_FALSE(a->widget.hasFocus());
  // Hidden and shown again, the widget takes the focus again.
  a->setFocus();
  d->setShown(false);
  pump.run(20);
  // Hiding keeps the focus most recently given, now a, for the next show.
  EXPECT_EQ(d->rememberedFocus(), &a->widget);
  showAndWait(d);
  EXPECT_TRUE(a->widget.hasFocus());
  // An element deleted while the window is shown is forgotten.
  d->deleteChild(a);
  // Deleting the remembered element clears the memory, so it no longer names a's widget.
  EXPECT_EQ(d->rememberedFocus(), nullptr);
}

// ---- Border, background, window extras

TEST_F(MuDialogTxTest, BorderFramesTheWindowInTheFrameColour) {
  MuDialogTx* d = make({180, 110}, MuDialog::Border);
  ASSERT_NE(d->border(), nullptr);
  // With Border, the border widget is the dialog's top widget and frames content of the same
  // 180x110 size.
  EXPECT_EQ(d->getWidget(), d->border());
  addBox(d, "box", 0x3060c0);
  showAndWait(d);
  EXPECT_EQ(d->border()->getSize(), Size(180, 110));
  EXPECT_EQ(d->content()->getSize(), Size(180, 110));
  const plat::Color frame = d->border()->getStyle()->colours[wvw::WidgetStyle::kFrame];
  const plat::Color bg = d->style()->colours[wvw::WidgetStyle::kBackground];
  // Packs the 8-bit channels as 0xRRGGBB to match screenshot pixels; for example, 0x10, 0x20, 0x30
  // give 0x102030.
  const rfb::u32 framePixel = rfb::u32(frame.red) << 16 | rfb::u32(frame.green) << 8 | frame.blue;
  const rfb::u32 bgPixel = rfb::u32(bg.red) << 16 | rfb::u32(bg.green) << 8 | bg.blue;
  // The edge checks mean something only if the frame and background colours differ.
  ASSERT_NE(framePixel, bgPixel);
  testsupport::Screenshot shot = testsupport::grabWindow(tx::display, d->win());
  testsupport::savePng(shot, "MuDialogTx-border");
  // Every pixel of the outermost row and column on each side has the frame colour, and the pixel
  // just inside has the background colour.
  for (int x = 0; x < 180; x++) {
    ASSERT_EQ(shot.at(x, 0), framePixel) << x;
    ASSERT_EQ(shot.at(x, 109), framePixel) << x;
  }
  for (int y = 0; y < 110; y++) {
    ASSERT_EQ(shot.at(0, y), framePixel) << y;
    ASSERT_EQ(shot.at(179, y), framePixel) << y;
  }
  EXPECT_EQ(shot.at(1, 1), bgPixel);
  EXPECT_EQ(shot.at(178, 108), bgPixel);
  const int m = d->getMargin();
  // The box starts at the margin, and the pixel just left of it is background.
  EXPECT_EQ(shot.at(m, m), 0x3060c0u);
  EXPECT_EQ(shot.at(180 - m - 1, 110 - m - 1), 0x3060c0u);
  EXPECT_EQ(shot.at(m - 1, m), bgPixel);
}

// A small framed dialog as a user sees it: a message and an OK button.
TEST_F(MuDialogTxTest, FramedDialogScreenshot) {
  // Declared before the dialog, so it is destroyed after the button that shows it.
  wvw::WLabel caption("OK", 1);
  std::unique_ptr<MuDialog> owned(MuDialog::create(
      "framed", "Framed", {260, 110}, MuDialog::Border | MuDialog::FixedSize, nullptr, nullptr));
  auto* d = dynamic_cast<MuDialogTx*>(owned.get());
  ASSERT_NE(d, nullptr);
  zoz::MuLayout* rows = zoz::MuLayout::create(d, "rows", 0);
  auto* text =
      zoztest::BoundElement<wvw::WLabel>::add(rows, "text", "The settings were saved.", 0u);
  auto* ok = zoztest::BoundElement<wvw::WBevelButton>::add(rows, "ok");
  ok->widget.setContent(&caption);
  rows->setChildMode(text, 2, 1);
  rows->setChildMode(ok, 0x30, 0);
  // This test owns the dialog itself, so it is shown here and hidden at the end before owned
  // deletes it.
  d->setShown(true);
  ASSERT_TRUE(viewable(d));
  pump.run(50);
  // saveWindowPng returns the path it wrote, which must not be empty.
  const std::string path = testsupport::saveWindowPng(tx::display, d->win(), "MuDialogTx-framed");
  EXPECT_FALSE(path.empty());
  const plat::Color frame = d->border()->getStyle()->colours[wvw::WidgetStyle::kFrame];
  EXPECT_EQ(hosttest::pixelAt(d->win(), 0, 0),
            rfb::u32(frame.red) << 16 | rfb::u32(frame.green) << 8 | frame.blue);
  d->setShown(false);
}

TEST_F(MuDialogTxTest, ABackgroundColourRecoloursTheWindow) {
  MuDialogTx* d = make({100, 60});
  showAndWait(d);
  d->setBackgroundColor("#102030");
  // The colour string sets the style at once: red 0x10 from "#102030".
  EXPECT_EQ(d->style()->colours[wvw::WidgetStyle::kBackground].red, 0x10);
  // Repainting takes event rounds, so the test pumps until the window's centre shows the new
  // colour.
  ASSERT_TRUE(pump.until([&] { return hosttest::pixelAt(d->win(), 50, 30) == 0x102030u; }));
}

TEST_F(MuDialogTxTest, WindowExtrasReachTheServer) {
  txtest::FakeWindowManager::Options options;
  options.supported = {"_NET_WM_STATE", "_NET_WM_STATE_ABOVE"};
  options.workArea = {0, 0, 1800, 1000};
  options.currentDesktop = 0;
  txtest::FakeWindowManager wm(options);
  MuDialogTx* d = make({100, 60}, MuDialog::StayOnTop);
  // The work area comes from the fake window manager's options, 1800x1000 here, not from the
  // screen size.
  EXPECT_EQ(d->getWorkArea(), Size(1800, 1000));
  d->setMaxSize({300, 200});
  txtest::Peer peer;
  XSync(tx::display, False);
  XSizeHints hints{};
  long supplied = 0;
  XGetWMNormalHints(peer.display, d->win(), &hints, &supplied);
  // setMaxSize reaches the server as a PMaxSize normal hint.
  EXPECT_TRUE(hints.flags & PMaxSize);
  EXPECT_EQ(hints.max_width, 300);
  showAndWait(d);
  ASSERT_TRUE(wm.waitForMessage(tx::atomNetWmState()));
  for (const XClientMessageEvent& m : wm.messages())
    if (m.message_type == tx::atomNetWmState()) {
      // StayOnTop makes the shown window send _NET_WM_STATE with 1 as the first value and
      // _NET_WM_STATE_ABOVE as the second.
      EXPECT_EQ(m.data.l[0], 1);
      EXPECT_EQ(static_cast<Atom>(m.data.l[1]), tx::atomNetWmStateAbove());
    }
  d->setClipboardText("copied");
  XSync(tx::display, False);
  // Setting clipboard text makes the dialog's window own CLIPBOARD, and the dialog keeps the text.
  EXPECT_EQ(XGetSelectionOwner(peer.display, peer.atom("CLIPBOARD")), d->win());
  EXPECT_STREQ(d->selectionText(), "copied");
}

// The menu-bar binding hands its panel over through adoptMenuBar; here a
// stand-in element over a wvw::WMenuBar with one menu, "&File".
class WithBar : public MuDialogTx {
public:
  // Builds the Tx dialog directly, adds the bar element as its child and then hands it over with
  // adoptMenuBar; file is kept for tests that open the menu.
  WithBar() : MuDialogTx("bar", "Bar", {300, 200}, 0, nullptr, nullptr) {
    auto* bar = zoztest::BoundElement<wvw::WMenuBar>::add(this, "menubar");
    file = bar->widget.addMenu("&File", nullptr);
    adoptMenuBar(bar, nullptr);
  }
  wvw::WMenuBar::Menu* file;
};

TEST_F(MuDialogTxTest, AMenuBarIsDockedAtTheTopAcrossTheWindow) {
  WithBar d;
  zoz::MuElement* bar = d.menuBarElement();
  ASSERT_NE(bar, nullptr);
  // An adopted bar becomes a top panel.
  EXPECT_EQ(d.getPanelMode(bar), MuDialog::PanelTop);
  BoxElement* box = addBox(&d, "box", hosttest::kBlue);
  d.relayout();
  const int h = bar->preferredHeight(300);
  EXPECT_GT(h, 0);
  EXPECT_EQ(bar->getSize(), Size(300, h));
  // The bar spans the full width at its preferred height, and the content starts that height plus
  // the margin down.
  EXPECT_EQ(box->getPos(), Point(d.getMargin(), h + d.getMargin()));
  d.setSize({340, 200});
  // Widening the dialog widens the bar, while its height stays the same.
  EXPECT_EQ(bar->getSize(), Size(340, h));
  d.deleteChild(bar);
  // Deleting the bar element clears the dialog's menu bar.
  EXPECT_EQ(d.menuBarElement(), nullptr);
}

TEST_F(MuDialogTxTest, TheMenuBarTakesItsAcceleratorsBeforeReturnAndEscape) {
  WithBar d;
  BoxElement* ok = addBox(&d, "ok", hosttest::kGreen);
  d.setKeyElement(MuDialog::KeyReturn, ok);
  Recorder recorder;
  d.setObserver(&recorder, true);
  showAndWait(&d);
  d.takeInputFocus(CurrentTime);
  const Point o = d.getPos();
  hosttest::moveTo(o.x + 150, o.y + 150);
  pump.run(20);
  recorder.events.clear();
  hosttest::key(XK_Alt_L, true);
  hosttest::key(XK_f, true);
  hosttest::key(XK_f, false);
  hosttest::key(XK_Alt_L, false);
  // Alt+F opens the File menu through its &F accelerator, without clicking the Return element.
  ASSERT_TRUE(pump.until([&] { return d.file->isOpen(); }));
  auto clicks = [&] { return std::count(recorder.events.begin(), recorder.events.end(), "ok 1"); };
  EXPECT_EQ(clicks(), 0);
  // The drop-down is closed first, so that Return then goes to the dialog and clicks ok once.
  d.file->showDropDown(false);
  pump.run(20);
  hosttest::key(XK_Return, true);
  hosttest::key(XK_Return, false);
  pump.run(30);
  EXPECT_EQ(clicks(), 1);
  d.setShown(false);
}

// FixedSize: minimum = maximum = the size; NoFocusOnShow maps without the
// input hint and turns it on again afterwards, unless override-redirect.
TEST_F(MuDialogTxTest, FixedSizeHintsAndTheInputHintAroundShowing) {
  MuDialogTx* fixed = make({150, 90}, MuDialog::FixedSize);
  txtest::Peer peer;
  XSync(tx::display, False);
  XSizeHints hints{};
  long supplied = 0;
  XGetWMNormalHints(peer.display, fixed->win(), &hints, &supplied);
  // FixedSize sets both the minimum and maximum size hints to 150x90.
  EXPECT_EQ(hints.flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
  EXPECT_EQ(Size(hints.min_width, hints.min_height), Size(150, 90));
  EXPECT_EQ(Size(hints.max_width, hints.max_height), Size(150, 90));
  auto inputHint = [&](Window w) {
    // Syncing first makes the client's hints visible to the peer connection.
    XSync(tx::display, False);
    XWMHints* h = XGetWMHints(peer.display, w);
    // XGetWMHints may return null, and the input hint counts only when its flag is set and its
    // value is true.
    const bool input = h && (h->flags & InputHint) && h->input;
    if (h)
      XFree(h);
    return input;
  };
  MuDialogTx* quiet = make({100, 60}, MuDialog::NoFocusOnShow);
  MuDialogTx* quietOverride = make({100, 60}, MuDialog::NoFocusOnShow | MuDialog::OverrideRedirect);
  showAndWait(quiet);
  showAndWait(quietOverride);
  EXPECT_TRUE(inputHint(quiet->win()));
  EXPECT_FALSE(inputHint(quietOverride->win()));
}

}  // namespace
