/*
 * Tests the layer's window-manager queries against a live X server. A second client (Peer) writes
 * root properties, or a FakeWindowManager plays the window manager, and each test then reads back
 * what tx reports. The tests cover finding the check window, looking up supported atoms, choosing
 * and clamping the work area, state messages sent to the manager, Motif hints, hidden state, and
 * spotting manager-change events. Each property write is followed by XSync, so the server holds
 * the value before the layer reads it on its own connection. Root properties a test sets are
 * deleted again at its end, so later tests on the shared server see none of them.
 */
#include "FakeWindowManager.h"

#include "plat/LogCapture.h"
#include "tx/TXWindow.h"
#include "tx/TXWmQueries.h"

namespace {

using txtest::FakeWindowManager;
using TXWmQueriesTest = txtest::XTest;

// Replaces a root property with format-32 items. Xlib takes format-32 data as an array of long, so
// the vector's storage is passed directly, with its size as the item count.
void setRootLongs(txtest::Peer& peer, const char* name, Atom type, std::vector<long> items) {
  XChangeProperty(peer.display, peer.root, peer.atom(name), type, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(items.data()), static_cast<int>(items.size()));
  XSync(peer.display, False);
}

// Deleting a property that is absent has no effect, so callers can clear unconditionally before
// each case.
void deleteRoot(txtest::Peer& peer, const char* name) {
  XDeleteProperty(peer.display, peer.root, peer.atom(name));
  XSync(peer.display, False);
}

// When no check window is found, the result is 0, and support is denied for every atom.
TEST_F(TXWmQueriesTest, WithoutWindowManagerNothingIsRunningOrSupported) {
  EXPECT_EQ(tx::getWmCheckWindow(), 0u);
  EXPECT_FALSE(tx::isWindowManagerRunning());
  EXPECT_FALSE(tx::wmSupportsAtom(tx::atomNetWmStateAbove()));
}

TEST_F(TXWmQueriesTest, RunningWindowManagerIsFoundThroughItsCheckWindow) {
  // The first option decides whether a check window is published (false yields 0, as in the next
  // test), the second lists supported atom names, and the last two give work-area items and a
  // current desktop, as in the work-area test below.
  FakeWindowManager wm({true, {"_NET_WM_STATE", "_NET_WM_STATE_ABOVE"}, {}, {}});
  EXPECT_EQ(tx::getWmCheckWindow(), wm.checkWindow());
  EXPECT_TRUE(tx::isWindowManagerRunning());
  EXPECT_TRUE(tx::wmSupportsAtom(tx::atomNetWmStateAbove()));
  EXPECT_TRUE(tx::wmSupportsAtom(tx::atomNetWmState()));
  // Only atoms in the published list count; _NET_WM_MOVERESIZE is not listed.
  EXPECT_FALSE(tx::wmSupportsAtom(tx::atomNetWmMoveResize()));
}

TEST_F(TXWmQueriesTest, RedirectingClientWithoutCheckWindowCountsAsRunning) {
  // A client with no check window still makes the manager count as running, but its supported list
  // is then ignored.
  FakeWindowManager wm({false, {"_NET_WM_STATE_ABOVE"}, {}, {}});
  EXPECT_EQ(tx::getWmCheckWindow(), 0u);
  EXPECT_TRUE(tx::isWindowManagerRunning());
  // Without a check window the supported list is not believed.
  EXPECT_FALSE(tx::wmSupportsAtom(tx::atomNetWmStateAbove()));
}

// Querying the destroyed window raises BadWindow. It is expected to be logged under "ErrorCatcher"
// rather than end the process, and the check window comes out as 0.
TEST_F(TXWmQueriesTest, StaleCheckWindowGivesNoWindowManagerAndNoFatalError) {
  plat::LogCapture capture("ErrorCatcher", 100);
  txtest::Peer peer;
  Window gone = XCreateSimpleWindow(peer.display, peer.root, 0, 0, 1, 1, 0, 0, 0);
  XDestroyWindow(peer.display, gone);
  setRootLongs(peer, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, {static_cast<long>(gone)});
  EXPECT_EQ(tx::getWmCheckWindow(), 0u);
  EXPECT_TRUE(capture.contains("BadWindow"));

  // A check window that names another window is not believed either.
  Window a = XCreateSimpleWindow(peer.display, peer.root, 0, 0, 1, 1, 0, 0, 0);
  // The check window's own property must point back to itself. Here it names the root, so the two
  // disagree.
  long other = static_cast<long>(peer.root);
  XChangeProperty(peer.display, a, peer.atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&other), 1);
  setRootLongs(peer, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, {static_cast<long>(a)});
  EXPECT_EQ(tx::getWmCheckWindow(), 0u);
  deleteRoot(peer, "_NET_SUPPORTING_WM_CHECK");
}

// items are raw _NET_WORKAREA longs, four per desktop (x, y, width, height). desktop is
// _NET_CURRENT_DESKTOP, left unset when empty. expected holds corners, so 0,24,1920,1000 becomes
// Rect 0,24,1920,1024.
struct WorkAreaCase {
  const char* what;
  std::vector<long> items;
  std::optional<long> desktop;
  rfb::Rect expected;
};

// Every fallback is the whole 1920x1080 screen. For example, "second desktop" picks items four to
// seven (10,0,1800,1080), giving Rect 10,0,1810,1080. "desktop without its items" asks for desktop
// 1 when only one set of four exists.
TEST_F(TXWmQueriesTest, WorkAreaOfTheCurrentDesktopOrTheWholeScreen) {
  const WorkAreaCase cases[] = {
      {"no property", {}, {}, {0, 0, 1920, 1080}},
      {"one desktop", {0, 24, 1920, 1000}, {}, {0, 24, 1920, 1024}},
      {"second desktop", {0, 24, 1920, 1000, 10, 0, 1800, 1080}, 1, {10, 0, 1810, 1080}},
      {"desktop without its items", {0, 24, 1920, 1000}, 1, {0, 0, 1920, 1080}},
      {"short list", {0, 24, 1920}, {}, {0, 0, 1920, 1080}},
      // Set by another client to what no window fits in, or beyond the screen.
      {"one pixel", {0, 0, 1, 1}, {}, {0, 0, 1920, 1080}},
      {"far off the screen", {4000000000, 4000000000, 100, 100}, {}, {0, 0, 1920, 1080}},
      {"largest signed values", {2147483647, 2147483647, 2147483647, 2147483647}, {}, {0, 0, 1920, 1080}},
  };
  txtest::Peer peer;
  for (const WorkAreaCase& c : cases) {
    // Both properties are cleared per case so a previous case's values cannot leak into the next.
    deleteRoot(peer, "_NET_WORKAREA");
    deleteRoot(peer, "_NET_CURRENT_DESKTOP");
    if (!c.items.empty())
      setRootLongs(peer, "_NET_WORKAREA", XA_CARDINAL, c.items);
    if (c.desktop)
      setRootLongs(peer, "_NET_CURRENT_DESKTOP", XA_CARDINAL, {*c.desktop});
    EXPECT_EQ(tx::getWorkArea(), c.expected) << c.what;
  }
  deleteRoot(peer, "_NET_WORKAREA");
  deleteRoot(peer, "_NET_CURRENT_DESKTOP");
}

TEST_F(TXWmQueriesTest, WorkAreaFromTheWindowManager) {
  FakeWindowManager wm({true, {}, {0, 0, 100, 100, 5, 6, 1800, 1000}, 1});
  EXPECT_EQ(tx::getWorkArea(), rfb::Rect(5, 6, 1805, 1006));
}

// The values are uint32_t because CARDINAL items can carry values beyond the signed range, as the
// cases below do.
struct WorkAreaOnScreenCase {
  const char* what;
  rfb::Rect screen;
  uint32_t x, y, width, height;
  rfb::Rect expected;
};

// A work area counts only when it lies within the screen and covers at
// least half its width and half its height; the arithmetic holds for every
// 32-bit value.
TEST(WorkAreaOnScreen, OnlyAnAreaWithinTheScreenAndAtLeastHalfOfItCounts) {
  const rfb::Rect screen{0, 0, 1920, 1080};
  // For 1025x769, half rounded up is 513 by 385, so 512 or 384 falls short and the screen is
  // returned.
  const rfb::Rect odd{0, 0, 1025, 769};
  // 2^32 - 1, the largest 32-bit value.
  const uint32_t most = 4294967295u;
  // For the wrap cases, 1920 + (most - 1919) is 2^32, which is 0 in 32 bits. 100 + most is 99 in
  // 32 bits. Both must still be rejected, since the start lies at or past the screen's edge.
  const WorkAreaOnScreenCase cases[] = {
      {"a panel at the top", screen, 0, 24, 1920, 1056, {0, 24, 1920, 1080}},
      {"panels left and below", screen, 64, 0, 1856, 1040, {64, 0, 1920, 1040}},
      {"the whole screen", screen, 0, 0, 1920, 1080, screen},
      {"exactly half", screen, 0, 0, 960, 540, {0, 0, 960, 540}},
      {"exactly half, at the far corner", screen, 960, 540, 960, 540, {960, 540, 1920, 1080}},
      {"one pixel narrower than half", screen, 0, 0, 959, 1080, screen},
      {"one pixel lower than half", screen, 0, 0, 1920, 539, screen},
      {"half of an odd width, rounded down", odd, 0, 0, 512, 769, odd},
      {"half of an odd height, rounded down", odd, 0, 0, 1025, 384, odd},
      {"half of odd sizes, rounded up", odd, 0, 0, 513, 385, {0, 0, 513, 385}},
      {"one pixel", screen, 0, 0, 1, 1, screen},
      {"empty", screen, 0, 0, 0, 0, screen},
      {"one pixel past the right edge", screen, 1, 0, 1920, 1080, screen},
      {"one pixel past the bottom", screen, 0, 24, 1920, 1057, screen},
      {"far off the screen", screen, 4000000000u, 4000000000u, 100, 100, screen},
      {"largest signed values", screen, 2147483647u, 2147483647u, 2147483647u, 2147483647u, screen},
      {"largest values", screen, most, most, most, most, screen},
      {"an end that wraps to the screen's edge in 32 bits", screen, 1920, 1080, most - 1919, most - 1079, screen},
      {"an end that wraps to within the screen in 32 bits", screen, 100, 100, most, most, screen},
  };
  for (const WorkAreaOnScreenCase& c : cases) {
    const rfb::Rect got = tx::workAreaOnScreen(c.screen, c.x, c.y, c.width, c.height);
    EXPECT_EQ(got, c.expected) << c.what;
    // Whatever came, the answer lies within the screen.
    EXPECT_TRUE(c.screen.encloses(got)) << c.what;
    // Widening to int64_t keeps the doubling from overflowing for any width.
    EXPECT_GE(2 * int64_t{got.width()}, c.screen.width()) << c.what;
    EXPECT_GE(2 * int64_t{got.height()}, c.screen.height()) << c.what;
  }
}

// While unmapped, changeNetWmState sends nothing. The marker sent afterwards acts as a fence: X
// delivers one client's requests in order, so once the manager has the marker, any earlier state
// message would already be there.
TEST_F(TXWmQueriesTest, StateChangesGoToTheWindowManagerOnlyWhileMapped) {
  FakeWindowManager wm({true, {}, {}, {}});
  tx::TXWindow w(50, 50);
  w.setupToplevel("state");
  Atom marker = XInternAtom(tx::display, "TD_TEST_MARKER", False);
  w.changeNetWmState(1, tx::atomNetWmStateAbove(), 0);  // unmapped: nothing
  tx::sendRootClientMessage(w.win(), marker, 0);
  ASSERT_TRUE(wm.waitForMessage(marker));
  for (const XClientMessageEvent& m : wm.messages())
    EXPECT_NE(m.message_type, tx::atomNetWmState());

  w.map();
  ASSERT_TRUE(txtest::pumpUntil([&] { return w.isMapped(); }));
  // EWMH action 2 toggles; the two atoms land in data.l[1] and data.l[2].
  w.changeNetWmState(2, tx::atomNetWmStateAbove(), tx::atomNetWmStateHidden());
  ASSERT_TRUE(wm.waitForMessage(tx::atomNetWmState()));
  for (const XClientMessageEvent& m : wm.messages()) {
    if (m.message_type != tx::atomNetWmState())
      continue;
    EXPECT_EQ(m.window, w.win());
    EXPECT_EQ(m.format, 32);
    EXPECT_EQ(m.data.l[0], 2);
    EXPECT_EQ(static_cast<Atom>(m.data.l[1]), tx::atomNetWmStateAbove());
    EXPECT_EQ(static_cast<Atom>(m.data.l[2]), tx::atomNetWmStateHidden());
  }
}

// Activation sends _NET_ACTIVE_WINDOW with source 1 (an application, in EWMH). Iconifying sends
// WM_CHANGE_STATE with IconicState, as ICCCM defines.
TEST_F(TXWmQueriesTest, WindowManagerHearsActivationAndIconifying) {
  FakeWindowManager wm({true, {}, {}, {}});
  tx::TXWindow w(50, 50);
  w.setupToplevel("managed");
  w.remapNormal();
  ASSERT_TRUE(txtest::pumpUntil([&] { return w.isMapped(); }));
  w.activate();
  ASSERT_TRUE(wm.waitForMessage(tx::atomNetActiveWindow()));
  w.iconify();
  ASSERT_TRUE(wm.waitForMessage(tx::atomWmChangeState()));
  for (const XClientMessageEvent& m : wm.messages()) {
    if (m.message_type == tx::atomNetActiveWindow()) {
      EXPECT_EQ(m.data.l[0], 1);
    }
    if (m.message_type == tx::atomWmChangeState()) {
      EXPECT_EQ(m.data.l[0], IconicState);
    }
    EXPECT_EQ(m.window, w.win());
  }
}

// The property's type is the _MOTIF_WM_HINTS atom itself, and the five arguments are stored in
// order as format-32 items.
TEST_F(TXWmQueriesTest, MotifHintsAreFiveLongsOfTheirOwnType) {
  tx::TXWindow w(10, 10);
  w.setMotifWmHints(2, 0, 1, 0, 0);
  txtest::Peer peer;
  txtest::Peer::Property p = peer.property(w.win(), "_MOTIF_WM_HINTS");
  EXPECT_EQ(p.type, peer.atom("_MOTIF_WM_HINTS"));
  EXPECT_EQ(p.format, 32);
  EXPECT_EQ(p.longs, (std::vector<long>{2, 0, 1, 0, 0}));
}

// isHidden returns false and leaves *hidden untouched when neither property exists. WM_STATE's
// first item IconicState means hidden. Once _NET_WM_STATE exists, even empty, it alone decides,
// and only _NET_WM_STATE_HIDDEN in it means hidden.
TEST_F(TXWmQueriesTest, HiddenStateComesFromNetWmStateThenWmState) {
  tx::TXWindow w(10, 10);
  // The window must exist on the server before the peer writes properties on it.
  XSync(tx::display, False);
  txtest::Peer peer;
  auto setLongs = [&](const char* name, Atom type, std::vector<long> items) {
    XChangeProperty(peer.display, w.win(), peer.atom(name), type, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(items.data()), static_cast<int>(items.size()));
    XSync(peer.display, False);
  };
  bool hidden = true;
  EXPECT_FALSE(w.isHidden(&hidden));
  EXPECT_TRUE(hidden);  // unchanged

  Atom wmState = peer.atom("WM_STATE");
  setLongs("WM_STATE", wmState, {IconicState, 0});
  EXPECT_TRUE(w.isHidden(&hidden));
  EXPECT_TRUE(hidden);
  setLongs("WM_STATE", wmState, {NormalState, 0});
  EXPECT_TRUE(w.isHidden(&hidden));
  EXPECT_FALSE(hidden);

  // _NET_WM_STATE, when present, decides.
  setLongs("_NET_WM_STATE", XA_ATOM, {});
  setLongs("WM_STATE", wmState, {IconicState, 0});
  EXPECT_TRUE(w.isHidden(&hidden));
  EXPECT_FALSE(hidden);
  setLongs("_NET_WM_STATE", XA_ATOM,
           {static_cast<long>(peer.atom("_NET_WM_STATE_ABOVE")), static_cast<long>(peer.atom("_NET_WM_STATE_HIDDEN"))});
  EXPECT_TRUE(w.isHidden(&hidden));
  EXPECT_TRUE(hidden);
}

// Only PropertyNotify on the root for the manager-related atoms counts. _NET_WORKAREA and cut
// buffers do not count, nor does the same atom on another window, nor any other event type.
TEST_F(TXWmQueriesTest, WindowManagerChangesAreRecognisedOnTheRootOnly) {
  struct Case {
    Window window;
    Atom atom;
    bool change;
  };
  tx::TXWindow w(10, 10);
  const Case cases[] = {
      {tx::root, tx::atomNetSupported(), true},
      {tx::root, tx::atomNetSupportingWmCheck(), true},
      {tx::root, tx::atomMitPriorityColors(), true},
      {tx::root, tx::atomMotifWmInfo(), true},
      {tx::root, XA_RESOURCE_MANAGER, true},
      {tx::root, tx::atomNetWorkarea(), false},
      {tx::root, XA_CUT_BUFFER0, false},
      {w.win(), tx::atomNetSupported(), false},
  };
  for (const Case& c : cases) {
    XEvent e{};
    e.type = PropertyNotify;
    e.xproperty.window = c.window;
    e.xproperty.atom = c.atom;
    EXPECT_EQ(tx::isWmChangeEvent(&e), c.change) << tx::atomName(c.atom);
  }
  XEvent notProperty{};
  notProperty.type = ClientMessage;
  notProperty.xclient.window = tx::root;
  EXPECT_FALSE(tx::isWmChangeEvent(&notProperty));
}

}  // namespace
