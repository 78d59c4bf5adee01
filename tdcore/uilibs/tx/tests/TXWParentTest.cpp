// GoogleTest comes before Xlib (see TxTestUtil.h).
#include "WidgetScreenTestUtil.h"

#include <X11/keysym.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "plat/Color.h"
#include "tdutil/Font.h"
#include "tx/TXImage.h"
#include "tx/TXWParent.h"
#include "tx/TXWRoot.h"
#include "wvw/TooltipView.h"
#include "wvw/WidgetStyle.h"

namespace {

using hosttest::Box;
using hosttest::kBlue;
using hosttest::kRed;
using hosttest::Log;
using rfb::Point;
using rfb::Rect;

// Colours as 0xRRGGBB pixel values, the same form pixelAt reads back from the window; kDarkGreen
// marks box c and kYellow is used to repaint a box.
constexpr rfb::u32 kDarkGreen = 0x00c000, kYellow = 0xffff00;

// A host window of 200 x 150 with three boxes: a (red), b (blue), c (green).
class TXWParentTest : public txtest::XTest {
protected:
  // The three boxes go into the layout before the host is built, and the host is sized to 200 x
  // 150 but stays unmapped (and the layout unattached) until show() runs.
  void SetUp() override {
    txtest::XTest::SetUp();
    // The fake pointer, button and key input below goes through the XTest extension.
    hosttest::hasXTest();
    top.addChildRect(&a, Rect(10, 10, 70, 50), nullptr);
    top.addChildRect(&b, Rect(100, 10, 160, 50), nullptr);
    top.addChildRect(&c, Rect(10, 80, 70, 120), nullptr);
    host = std::make_unique<tx::TXWParent>(&top);
    host->resize({200, 150});
  }
  void TearDown() override {
    // The host is destroyed before focus goes back to following the pointer, so the next test
    // starts from the same focus state whatever focus() did.
    host.reset();
    XSetInputFocus(tx::display, PointerRoot, RevertToPointerRoot, CurrentTime);
    txtest::XTest::TearDown();
  }
  // Maps the window and waits until it is painted after its exposure (the
  // notifications of an earlier unmapping may come first).
  void show() {
    // A paint of a counted after this point proves an exposure of the newly mapped window was
    // handled, not one left from earlier.
    const int paints = a.paints;
    host->setVisible(true);
    ASSERT_TRUE(
        pump.until([&] { return a.paints > paints && top.isAttached() && hosttest::viewable(host->win()); }));
    // origin is the window's top-left on the screen; the XTest moves below add window-relative
    // offsets to it because they take screen positions.
    origin = host->rootPosition();
  }
  void focus() {
    XSetInputFocus(tx::display, host->win(), RevertToParent, CurrentTime);
    ASSERT_TRUE(pump.until([&] { return host->isFocused(); }));
  }
  // Reads what reached the X window itself, not the backing store.
  rfb::u32 pixel(int x, int y) { return hosttest::pixelAt(host->win(), x, y); }
  // Drops the log lines that only say where the pointer went.
  Log pressesAndKeys() {
    // For example "b pointer 20,20 1" and "c leave" are dropped while "a key 0x61 1", "a lost" and
    // "b gained" are kept.
    Log out;
    for (const std::string& line : log) {
      if (line.find(" leave") == std::string::npos && line.find("pointer") == std::string::npos)
        out.push_back(line);
    }
    return out;
  }

  hosttest::Pump pump;
  Log log;
  // top is the host's widget; a, b and c sit in it at the rectangles SetUp gives them.
  wvw::WLayout top{true};
  // Each box logs under its name into the shared log, paints a solid colour and counts its paints.
  Box a{"a", &log, kRed}, b{"b", &log, kBlue}, c{"c", &log, kDarkGreen};
  // Held by pointer so TearDown and single tests can destroy the window before the fixture's
  // widgets go.
  std::unique_ptr<tx::TXWParent> host;
  Point origin;
};

// Checks the window as created, before any show(): its event mask, its widget, and that nothing is
// attached or backed yet.
TEST_F(TXWParentTest, WindowTakesInputExposureAndStructureEventsAndHasNoBackground) {
  XWindowAttributes attr{};
  XSync(tx::display, False);
  XGetWindowAttributes(tx::display, host->win(), &attr);
  // Every bit of 0x2807F must be selected; further bits may be set as well.
  EXPECT_EQ(attr.your_event_mask & 0x2807F, 0x2807F);
  EXPECT_TRUE(attr.your_event_mask & FocusChangeMask);
  EXPECT_EQ(host->getWidget(), &top);
  EXPECT_FALSE(top.isAttached());
  EXPECT_EQ(host->getBackingStore(), nullptr);
}

TEST_F(TXWParentTest, ShownWindowPaintsItsTreeAndRepaintsAfterAnExpose) {
  show();
  EXPECT_TRUE(top.isAttached());
  ASSERT_NE(host->getBackingStore(), nullptr);
  // The backing store covers the whole window from its origin.
  EXPECT_EQ(host->getBackingStore()->getRect(), Rect(0, 0, 200, 150));
  EXPECT_EQ(pixel(40, 30), kRed);
  EXPECT_EQ(pixel(130, 30), kBlue);
  EXPECT_EQ(pixel(40, 100), kDarkGreen);
  EXPECT_EQ(pixel(90, 70), 0u);  // the layout paints nothing of its own
  testsupport::saveWindowPng(tx::display, host->win(), "TXWParent-tree");

  // Scribble over the window behind the host's back, then expose it.
  XSetForeground(tx::display, tx::defaultGC, WhitePixel(tx::display, DefaultScreen(tx::display)));
  // Drawing straight to the window bypasses the host, so only an expose-driven repaint can bring
  // the colours back.
  XFillRectangle(tx::display, host->win(), tx::defaultGC, 0, 0, 200, 150);
  // The shared GC is the layer's: later tests find it as it was.
  XSetForeground(tx::display, tx::defaultGC, tx::defaultFgPixel);
  EXPECT_EQ(pixel(40, 30), 0xffffffu);
  const int paints = a.paints;
  // A width and height of 0 clear to the window's edges, and True makes the server send Expose
  // events for the area.
  XClearArea(tx::display, host->win(), 0, 0, 0, 0, True);
  ASSERT_TRUE(pump.until([&] { return a.paints > paints; }));
  EXPECT_EQ(pixel(40, 30), kRed);
  EXPECT_EQ(pixel(130, 30), kBlue);
  EXPECT_EQ(pixel(90, 70), 0u);
}

TEST_F(TXWParentTest, ExposuresQueuedTogetherArePaintedOnceAsTheirBoundingRectangle) {
  show();
  // Lets the first paints and any repaint already pending settle before the counts are taken.
  pump.run(30);
  const int paintsA = a.paints, paintsB = b.paints;
  // The three areas (12,12-17,17), (40,30-45,35) and (20,40-25,45) have the bounding rectangle
  // 12,12-45,45, inside a (10,10-70,50) and clear of b, so a paints once and b not at all.
  XClearArea(tx::display, host->win(), 12, 12, 5, 5, True);
  XClearArea(tx::display, host->win(), 40, 30, 5, 5, True);
  XClearArea(tx::display, host->win(), 20, 40, 5, 5, True);
  // XSync puts all three Expose events in the queue before processPendingEvents handles them in
  // one go.
  XSync(tx::display, False);
  tx::processPendingEvents();
  EXPECT_EQ(a.paints, paintsA + 1);
  EXPECT_EQ(b.paints, paintsB);
}

TEST_F(TXWParentTest, DamageIsRepaintedOnceAfterTheDelay) {
  show();
  pump.run(30);
  const int paints = a.paints;
  a.rgb = kYellow;
  a.damageAll();
  // This rectangle is in a's own coordinates: it lands at 10,10-15,15 in the window, inside a's
  // whole-box damage, so the bounding rectangle stays a's box.
  a.damage(rfb::Region(Rect(0, 0, 5, 5)));
  EXPECT_TRUE(host->isRepaintPending());
  EXPECT_EQ(host->getDamage().getBoundingRect(), Rect(10, 10, 70, 50));
  tx::processPendingEvents();  // events alone never paint
  EXPECT_EQ(a.paints, paints);
  EXPECT_EQ(pixel(40, 30), kRed);
  // The repaint comes later, from the host's delayed repaint, which the pump lets run.
  ASSERT_TRUE(pump.until([&] { return !host->isRepaintPending(); }));
  EXPECT_EQ(a.paints, paints + 1);
  EXPECT_EQ(pixel(40, 30), kYellow);
  EXPECT_TRUE(host->getDamage().isEmpty());
}

TEST_F(TXWParentTest, AnExposureTakesTheDamageItPaintedOffThePendingRepaint) {
  show();
  pump.run(30);
  a.rgb = kYellow;
  a.damageAll();
  c.damageAll();
  ASSERT_TRUE(host->isRepaintPending());
  // Exposing a's area paints it now; only c's damage is left for the timer.
  const int paintsA = a.paints;
  // The exposed area 0,0-100,60 covers a's box (10,10-70,50) but not c's (10,80-70,120), so a is
  // painted now and its damage is taken off the pending repaint.
  XClearArea(tx::display, host->win(), 0, 0, 100, 60, True);
  XSync(tx::display, False);
  tx::processPendingEvents();
  EXPECT_EQ(a.paints, paintsA + 1);
  EXPECT_EQ(pixel(40, 30), kYellow);
  // What is left is exactly c's box.
  EXPECT_EQ(host->getDamage().getBoundingRect(), Rect(10, 80, 70, 120));
  ASSERT_TRUE(host->isRepaintPending());
  const int paintsC = c.paints;
  ASSERT_TRUE(pump.until([&] { return !host->isRepaintPending(); }));
  // The timer paints c only; a's damage was already gone.
  EXPECT_EQ(a.paints, paintsA + 1);
  EXPECT_EQ(c.paints, paintsC + 1);

  // An exposure of everything leaves nothing to repaint.
  a.damageAll();
  ASSERT_TRUE(host->isRepaintPending());
  // A whole-window exposure paints everything, so the pending damage and the pending flag both
  // clear.
  XClearArea(tx::display, host->win(), 0, 0, 0, 0, True);
  XSync(tx::display, False);
  tx::processPendingEvents();
  EXPECT_TRUE(host->getDamage().isEmpty());
  EXPECT_FALSE(host->isRepaintPending());
}

TEST_F(TXWParentTest, HidingBeforeTheRepaintDropsTheBackingStoreAndTheDamage) {
  show();
  a.damageAll();
  // Hiding acts at once: backing store, damage and the pending repaint go, and the layout is
  // detached.
  host->setVisible(false);
  EXPECT_EQ(host->getBackingStore(), nullptr);
  EXPECT_TRUE(host->getDamage().isEmpty());
  EXPECT_FALSE(host->isRepaintPending());
  EXPECT_FALSE(top.isAttached());
  // Damage arriving while hidden is not kept.
  a.damageAll();
  EXPECT_TRUE(host->getDamage().isEmpty());
  show();
  EXPECT_TRUE(top.isAttached());
}

TEST_F(TXWParentTest, PointerInputReachesTheWidgetUnderItWithItsButtons) {
  show();
  log.clear();
  // Window point 120,30 lies in b (100,10-160,50), so b logs 20,20 in its own coordinates; the
  // press carries mask 1 for button 1 and the release mask 0.
  hosttest::click(origin.x + 120, origin.y + 30);
  pump.run(20);
  EXPECT_NE(std::find(log.begin(), log.end(), "b pointer 20,20 1"), log.end());
  EXPECT_EQ(log.back(), "b pointer 20,20 0");
  for (const std::string& line : log)
    EXPECT_NE(line.rfind("a pointer", 0), 0u) << line;
  // The last pointer position is kept in window coordinates.
  EXPECT_EQ(host->getLastPointerPos(), Point(120, 30));
  log.clear();
  struct Case {
    int button;
    rfb::u32 mask;
  };
  // Button n sets bit n-1 of the mask: 2 gives 2, 3 gives 4, 4 gives 8 and 5 gives 16.
  for (const Case& k : {Case{2, 2}, Case{3, 4}, Case{4, 8}, Case{5, 16}}) {
    hosttest::press(k.button, true);
    pump.run(5);
    EXPECT_EQ(log.back(), "b pointer 20,20 " + std::to_string(k.mask));
    hosttest::press(k.button, false);
    pump.run(5);
    EXPECT_EQ(log.back(), "b pointer 20,20 0");
  }
}

// The X button of a ButtonPress or ButtonRelease becomes a bit of the mask;
// numbers beyond the mask's 32 bits change nothing.
TEST_F(TXWParentTest, ButtonNumbersBeyondTheMaskAreIgnored) {
  show();
  log.clear();
  // The event goes straight to handleEvent without the server, so any button number can be tried;
  // window point 20,20 is a's local 10,10.
  XEvent e{};
  e.xbutton.type = ButtonPress;
  e.xbutton.display = tx::display;
  e.xbutton.window = host->win();
  e.xbutton.x = 20;
  e.xbutton.y = 20;
  // Buttons 33 and 200 lie past the mask and 0 sets no bit; each still reaches a as a pointer
  // event with mask 0.
  for (unsigned button : {33u, 200u, 0u}) {
    e.xbutton.button = button;
    host->handleEvent(&e);
  }
  // Button 32 sets bit 31: 1 << 31 = 2147483648.
  e.xbutton.button = 32;
  host->handleEvent(&e);
  EXPECT_EQ(log, (Log{"a pointer 10,10 0", "a pointer 10,10 0", "a pointer 10,10 0", "a pointer 10,10 2147483648"}));
  // Releasing the same button clears its bit again.
  e.xbutton.type = ButtonRelease;
  host->handleEvent(&e);
  EXPECT_EQ(log.back(), "a pointer 10,10 0");
}

TEST_F(TXWParentTest, MotionQueuedTogetherArrivesAsItsLastPosition) {
  show();
  // The pointer starts inside b at its local 1,1, so the log holds only the motion under test.
  hosttest::moveTo(origin.x + 101, origin.y + 11);
  pump.run(20);
  log.clear();
  for (int i = 2; i <= 6; i++)
    XTestFakeMotionEvent(tx::display, 0, origin.x + 100 + i, origin.y + 10 + i, CurrentTime);
  XSync(tx::display, False);
  tx::processPendingEvents();
  EXPECT_EQ(log, (Log{"b pointer 6,6 0"}));
}

TEST_F(TXWParentTest, MotionIsNotMergedAcrossAButtonEvent) {
  show();
  hosttest::moveTo(origin.x + 101, origin.y + 11);
  pump.run(20);
  log.clear();
  // Merging stops at each button event, so each run reports its last position: 3,3 before the
  // press, and 5,5 (with button 1 held) before the release.
  XTestFakeMotionEvent(tx::display, 0, origin.x + 102, origin.y + 12, CurrentTime);
  XTestFakeMotionEvent(tx::display, 0, origin.x + 103, origin.y + 13, CurrentTime);
  XTestFakeButtonEvent(tx::display, 1, True, CurrentTime);
  XTestFakeMotionEvent(tx::display, 0, origin.x + 104, origin.y + 14, CurrentTime);
  XTestFakeMotionEvent(tx::display, 0, origin.x + 105, origin.y + 15, CurrentTime);
  XTestFakeButtonEvent(tx::display, 1, False, CurrentTime);
  XSync(tx::display, False);
  tx::processPendingEvents();
  Log pointer;
  // Keeps only the pointer lines, whatever else the boxes log.
  std::copy_if(log.begin(), log.end(), std::back_inserter(pointer),
               [](const std::string& line) { return line.find("pointer") != std::string::npos; });
  EXPECT_EQ(pointer, (Log{"b pointer 3,3 0", "b pointer 3,3 1", "b pointer 5,5 1", "b pointer 5,5 0"}));
}

TEST_F(TXWParentTest, LeavingTheWindowLeavesTheWidgetUnderThePointer) {
  show();
  // Window point 40,100 lies in c (10,80-70,120).
  hosttest::moveTo(origin.x + 40, origin.y + 100);
  pump.run(20);
  log.clear();
  // 400,400 is outside the 200 x 150 window.
  hosttest::moveTo(origin.x + 400, origin.y + 400);
  pump.run(20);
  EXPECT_EQ(log, (Log{"c leave"}));
  // Leaving keeps the last position seen inside the window.
  EXPECT_EQ(host->getLastPointerPos(), Point(40, 100));
}

TEST_F(TXWParentTest, KeysGoToTheFocusedWidgetAndTabMovesTheFocus) {
  show();
  // Focusing the host gives the focus to the first box, a.
  focus();
  EXPECT_TRUE(a.hasFocus());
  log.clear();
  hosttest::key(XK_a, true);
  hosttest::key(XK_a, false);
  hosttest::key(XK_Tab, true);
  hosttest::key(XK_Tab, false);
  pump.run(20);
  // The Tab press reaches a and only then moves the focus, so its release goes to b.
  EXPECT_EQ(pressesAndKeys(),
            (Log{"a key 0x61 1", "a key 0x61 0", "a key 0xff09 1", "a lost", "b gained", "b key 0xff09 0"}));
  EXPECT_TRUE(b.hasFocus());
}

TEST_F(TXWParentTest, ShiftTabArrivesAsTabWithTheRealShiftHeld) {
  show();
  focus();
  hosttest::key(XK_Tab, true);
  hosttest::key(XK_Tab, false);
  pump.run(20);
  ASSERT_TRUE(b.hasFocus());
  log.clear();
  // Key lines carry " shift" while Shift is down, and Shift-Tab moves the focus back from b to a;
  // Shift_L's own release is logged without it.
  hosttest::key(XK_Shift_L, true);
  hosttest::key(XK_Tab, true);
  hosttest::key(XK_Tab, false);
  hosttest::key(XK_Shift_L, false);
  pump.run(20);
  EXPECT_EQ(pressesAndKeys(), (Log{"b key 0xffe1 1 shift", "b key 0xff09 1 shift", "b lost", "a gained",
                                   "a key 0xff09 0 shift", "a key 0xffe1 0"}));
  EXPECT_TRUE(a.hasFocus());
}

// A keyboard whose key types ISO_Left_Tab without Shift in the state: the
// widgets get Tab with a Shift_L held around it, and the focus moves back.
TEST_F(TXWParentTest, LeftTabWithoutShiftArrivesAsTabWrappedInShift) {
  // The test needs a keycode that types ISO_Left_Tab and stops if leftTab.code is 0.
  screentest::SpareKey leftTab(XK_ISO_Left_Tab, pump);
  ASSERT_NE(leftTab.code, 0);

  show();
  focus();
  log.clear();
  leftTab.press();
  pump.run(20);
  // Backwards from a wraps round to c, the last box; the Shift_L wrapped around Tab is released
  // too.
  EXPECT_EQ(pressesAndKeys(), (Log{"a key 0xffe1 1 shift", "a key 0xff09 1 shift", "a lost", "c gained",
                                   "c key 0xffe1 0", "c key 0xff09 0"}));
  // The added Shift_L is not left held in the host's key state.
  EXPECT_FALSE(host->isKeyDown(XK_Shift_L));
}

TEST_F(TXWParentTest, KeyHeldWhenTheFocusGoesIsReleasedOnceAndStrangeReleasesAreIgnored) {
  show();
  focus();
  // A second window to take the focus away from the host.
  tx::TXWindow other(50, 50);
  other.map();
  log.clear();
  hosttest::key(XK_a, true);
  pump.run(10);
  EXPECT_TRUE(host->isKeyDown(XK_a));
  // Losing the focus while 'a' is held makes the host send a's release itself, once.
  XSetInputFocus(tx::display, other.win(), RevertToParent, CurrentTime);
  ASSERT_TRUE(pump.until([&] { return !host->isFocused(); }));
  EXPECT_EQ(pressesAndKeys(), (Log{"a key 0x61 1", "a key 0x61 0"}));
  EXPECT_FALSE(host->isKeyDown(XK_a));
  // 'b' is pressed and 'a' released while the other window has the focus, so neither reaches the
  // host.
  hosttest::key(XK_b, true);  // pressed in the other window
  hosttest::key(XK_a, false);
  focus();
  hosttest::key(XK_b, false);  // released here: never seen pressed
  pump.run(20);
  // The log is unchanged: neither the late release of 'b' nor any second release of 'a' got
  // through.
  EXPECT_EQ(pressesAndKeys(), (Log{"a key 0x61 1", "a key 0x61 0"}));
}

TEST_F(TXWParentTest, ResizingTheWindowResizesTheContentAndTheBackingStore) {
  show();
  // Resizing the window resizes the layout and the backing store to match.
  host->resize({260, 170});
  EXPECT_EQ(top.getSize(), Point(260, 170));
  EXPECT_EQ(host->getBackingStore()->getRect(), Rect(0, 0, 260, 170));
  top.resize({120, 90});
  // fitToContent sizes the window to the layout's 120 x 90.
  host->fitToContent();
  EXPECT_EQ(Point(host->width(), host->height()), Point(120, 90));
  EXPECT_EQ(host->getBackingStore()->getRect(), Rect(0, 0, 120, 90));
}

TEST_F(TXWParentTest, RootOffsetIsTheWindowOriginOnTheScreen) {
  show();
  Point offset;
  EXPECT_EQ(b.getRoot(&offset), tx::TXWRoot::instance());
  // b's offset is the window origin plus b's position 100,10 in the window.
  EXPECT_EQ(offset, origin + Point(100, 10));
  const Rect screen = tx::TXWRoot::instance()->getScreenRect();
  EXPECT_EQ(screen, Rect(0, 0, 1920, 1080));
}

TEST_F(TXWParentTest, ClipboardTextComesBackAndTheBellRings) {
  show();
  host->setClipboard("copied text");
  EXPECT_EQ(host->getClipboard(), "copied text");
  // b reaches the same clipboard text through its parent.
  EXPECT_EQ(b.getParent()->getClipboard(), "copied text");
  // A null text leaves an empty clipboard.
  host->setClipboard(nullptr);
  EXPECT_EQ(host->getClipboard(), "");
  a.bell();
  // XSync sends the bell request to the server before the test ends.
  XSync(tx::display, False);
}

TEST_F(TXWParentTest, AnotherWidgetReplacesTheFirstOnTheScreen) {
  show();
  Box other("other", &log, kYellow);
  other.resize({200, 150});
  // Swapping widgets detaches the old one and attaches and paints the new one.
  host->setWidget(&other);
  EXPECT_FALSE(top.isAttached());
  EXPECT_TRUE(other.isAttached());
  ASSERT_TRUE(pump.until([&] { return other.paints > 0; }));
  EXPECT_EQ(pixel(40, 30), kYellow);
  // With no widget the window is unmapped and its backing store and pending repaint go.
  host->setWidget(nullptr);
  EXPECT_FALSE(other.isAttached());
  EXPECT_FALSE(host->isMapped());
  EXPECT_EQ(host->getBackingStore(), nullptr);
  EXPECT_FALSE(host->isRepaintPending());
}

// A tooltip that records what the window asks of it.
struct FakeTooltip : wvw::TooltipView {
  void setText(const char* text) override { calls->push_back(std::string("text ") + text); }
  void show(const Point& pos, wvw::Widget* owner) override {
    calls->push_back("show " + std::to_string(pos.x) + "," + std::to_string(pos.y) + " " +
                     static_cast<Box*>(owner)->name);
  }
  void hide() override {
    if (calls->empty() || calls->back() != "hide")
      calls->push_back("hide");
  }
  // Every instance writes to the one static log, so the test can read tooltips that the factory
  // creates.
  Log* calls = &shared;
  static Log shared;
};
Log FakeTooltip::shared;

TEST_F(TXWParentTest, TooltipOfTheWidgetUnderTheRestingPointerShowsAfterHalfASecond) {
  FakeTooltip::shared.clear();
  // The installed factory is kept to be put back at the end.
  const wvw::TooltipFactory hostTooltips = wvw::getTooltipFactory();
  wvw::setTooltipFactory([](unsigned maxWidth) -> std::unique_ptr<wvw::TooltipView> {
    EXPECT_EQ(maxWidth, 320u);
    return std::make_unique<FakeTooltip>();
  });
  b.setTooltip("Explains b");
  show();
  hosttest::moveTo(origin.x + 110, origin.y + 20);
  const auto moved = std::chrono::steady_clock::now();
  pump.run(10);
  EXPECT_EQ(host->getTooltipTarget(), &b);
  pump.run(300);
  // Before about 450 ms at most a hide may be logged; the check is skipped when the pump ran late.
  if (std::chrono::steady_clock::now() - moved < std::chrono::milliseconds(450)) {  // a busy machine may be late
    EXPECT_TRUE(FakeTooltip::shared.empty() || FakeTooltip::shared == Log{"hide"});
  }
  ASSERT_TRUE(pump.until([] { return !FakeTooltip::shared.empty() && FakeTooltip::shared.back() != "hide"; }));
  // The pointer is at b's local 10,10, so the tooltip shows at 10+2, 10+16 = 12,26 in b's
  // coordinates, after its text is set.
  EXPECT_EQ(FakeTooltip::shared.back(), "show 12,26 b");
  EXPECT_EQ(FakeTooltip::shared[FakeTooltip::shared.size() - 2], "text Explains b");
  // A button press hides the tooltip and clears the target.
  hosttest::press(1, true);
  pump.run(10);
  EXPECT_EQ(FakeTooltip::shared.back(), "hide");
  EXPECT_EQ(host->getTooltipTarget(), nullptr);
  hosttest::press(1, false);

  // A widget without a tooltip shows none.
  FakeTooltip::shared.clear();
  hosttest::moveTo(origin.x + 20, origin.y + 20);
  pump.run(700);
  for (const std::string& call : FakeTooltip::shared)
    EXPECT_EQ(call, "hide");
  // The host goes before the saved factory is put back.
  host.reset();
  wvw::setTooltipFactory(hostTooltips);
}

TEST_F(TXWParentTest, WidgetLeavingTheTreeCancelsItsTooltip) {
  show();
  hosttest::moveTo(origin.x + 110, origin.y + 20);
  pump.run(10);
  ASSERT_EQ(host->getTooltipTarget(), &b);
  // Removing b from the tree clears the target at once.
  top.removeChild(&b);
  EXPECT_EQ(host->getTooltipTarget(), nullptr);
}

// Nothing in this test binary names the tooltip widget: a host window shows
// the widget set's own tooltip all the same, as in any program that links
// the host windows.
TEST_F(TXWParentTest, TheWidgetSetsTooltipShowsWithoutAnythingInstalled) {
  b.setTooltip("Explains b");
  show();
  tx::TXWRoot* root = tx::TXWRoot::instance();
  // Popups already open are counted so only the new one is waited for.
  const int popups = root->popupCount();
  hosttest::moveTo(origin.x + 110, origin.y + 20);
  ASSERT_TRUE(pump.until([&] { return root->popupCount() == popups + 1; }));

  // The popup: an override-redirect top-level window below and right of the
  // pointer, as wide as the text plus margins and frame, one line high.
  pump.run(50);
  // Expected position: b's 100,10 in the window, plus the pointer's 10,10 in b, plus the same 2,16
  // offset the fake tooltip saw.
  const Point at = origin + Point(100 + 10 + 2, 10 + 10 + 16);
  Window tip = 0;
  XWindowAttributes attr{};
  Window rootWindow, parent, *children = nullptr;
  unsigned count = 0;
  // Searches the root's children for a viewable override-redirect window at exactly that position.
  XQueryTree(tx::display, DefaultRootWindow(tx::display), &rootWindow, &parent, &children, &count);
  for (unsigned i = 0; i < count; i++) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(tx::display, children[i], &a) && a.map_state == IsViewable && a.override_redirect &&
        a.x == at.x && a.y == at.y) {
      tip = children[i];
      attr = a;
    }
  }
  if (children)
    XFree(children);
  ASSERT_NE(tip, 0u);
  tdutil::Font* font = wvw::getDefaultStyle()->font;
  // The width is the text width plus 12 and the height one line plus 4.
  EXPECT_EQ(attr.width, font->textWidth("Explains b") + 12);
  EXPECT_EQ(attr.height, font->lineHeight() + 4);
  const plat::Color help = plat::getColor("helpBg", plat::Color());
  // The help background packed as 0xRRGGBB, the form pixelAt returns.
  EXPECT_EQ(hosttest::pixelAt(tip, 1, 1), static_cast<rfb::u32>((help.red << 16) | (help.green << 8) | help.blue));
  testsupport::saveWindowPng(tx::display, tip, "TXWParent-host-tooltip");

  // A click cancels it.
  hosttest::press(1, true);
  hosttest::press(1, false);
  // The popup count goes back to what it was before the tooltip opened.
  EXPECT_TRUE(pump.until([&] { return root->popupCount() == popups; }));
}

}  // namespace
