/*
 * Tests how tx::handleXEvent routes X events to handlers, both with hand-built events and with
 * real input. The synthetic cases build XEvents with the helpers below and feed them straight to
 * the dispatcher. They check handler order, root-window routing, the modal-window filter, grab
 * redirection, close requests, coalescing of ConfigureNotify, focus and map state, retargeting,
 * the root event mask, cut-buffer tracking and trace lines. TXEventInput instead injects real
 * pointer and key input through the XTest extension. Those grabs reach the server, and a second
 * client connection confirms them.
 */
#include "TxTestUtil.h"

#include <X11/extensions/XTest.h>
#include <cstdio>
#include <regex>

#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"
#include "plat/tests/LogTestUtil.h"
#include "tx/TXWindow.h"

namespace {

using txtest::RecordingHandler;

// A window that counts its notification hooks.
struct HookWindow : tx::TXWindow {
  using tx::TXWindow::TXWindow;
  // Each hook only bumps its counter, so a test can check how many times the dispatcher invoked it
  // without changing the base behaviour it observes.
  void resizeNotify() override { resizes++; }
  void configureNotify() override { configures++; }
  void mapNotify() override { maps++; }
  void focusNotify() override { focuses++; }
  // Keeps every timestamp passed in, so a test can check both that the call happened and which
  // time came from the client message.
  void takeFocus(Time t) override { tookFocus.push_back(t); }
  int resizes = 0, configures = 0, maps = 0, focuses = 0;
  std::vector<Time> tookFocus;
};

// Zero-initialises the event, so every field a test leaves unset reads as 0. Only type, display
// and window are filled in.
XEvent makeEvent(int type, Window w) {
  XEvent e{};
  e.type = type;
  e.xany.display = tx::display;
  e.xany.window = w;
  return e;
}

// Motion events carry their coordinates in the xmotion member and button events in xbutton, so the
// type picks which union member to fill. Button events always report button 1.
XEvent pointerEvent(int type, Window w, int xRoot, int yRoot, unsigned state = 0) {
  XEvent e = makeEvent(type, w);
  if (type == MotionNotify) {
    e.xmotion.x_root = xRoot;
    e.xmotion.y_root = yRoot;
    e.xmotion.state = state;
  } else {
    e.xbutton.x_root = xRoot;
    e.xbutton.y_root = yRoot;
    e.xbutton.state = state;
    e.xbutton.button = 1;
  }
  return e;
}

// Format 32 makes the payload a set of longs. l0 goes in data.l[0] (for example a protocol atom)
// and l1 in data.l[1] (for example a timestamp).
XEvent clientMessage(Window w, Atom type, long l0, long l1 = 0) {
  XEvent e = makeEvent(ClientMessage, w);
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = l0;
  e.xclient.data.l[1] = l1;
  return e;
}

// The synthetic tests ask for no real grabs, so the server stays untouched.
class TXEventTest : public txtest::XTest {
protected:
  void SetUp() override {
    txtest::XTest::SetUp();
    // The setting is made after the base SetUp, so it applies to every test built on this fixture.
    plat::Configuration::global().setParam("_NoGrab", "1", 10);
  }
  plat::ConfigTestGuard guard_;
};

// RecordingHandler's third argument is true for g1 and w2. g2 still runs after g1, so the expected
// order shows that global handlers all run. Window handlers go newest first (w3, then w2), and w1
// is never reached after w2.
TEST_F(TXEventTest, GlobalHandlersComeFirstThenWindowHandlersNewestFirstUntilOneConsumes) {
  std::vector<std::string> order;
  RecordingHandler g1(&order, "g1", true), g2(&order, "g2");
  RecordingHandler w1(&order, "w1"), w2(&order, "w2", true), w3(&order, "w3");
  tx::setGlobalEventHandler(&g1, true);
  tx::setGlobalEventHandler(&g2, true);
  tx::TXWindow w(10, 10);
  w.setEventHandler(&w1, true);
  w.setEventHandler(&w2, true);
  w.setEventHandler(&w3, true);
  XEvent e = clientMessage(w.win(), XA_STRING, 0);
  tx::handleXEvent(&e);
  EXPECT_EQ(order, (std::vector<std::string>{"g1", "g2", "w3", "w2"}));
  tx::setGlobalEventHandler(&g1, false);
  tx::setGlobalEventHandler(&g2, false);
}

// The root handlers run in registration order (r1 before r2), after the global handler. The window
// handler w1 sees only the event aimed at its own window.
TEST_F(TXEventTest, RootEventsReachOnlyTheRootHandlers) {
  std::vector<std::string> order;
  RecordingHandler g(&order, "g"), r1(&order, "r1", true), r2(&order, "r2", true), w1(&order, "w1");
  tx::setGlobalEventHandler(&g, true);
  tx::setRootEventHandler(&r1, true, 0);
  tx::setRootEventHandler(&r2, true, 0);
  tx::TXWindow w(10, 10);
  w.setEventHandler(&w1, true);
  XEvent e = makeEvent(PropertyNotify, tx::root);
  tx::handleXEvent(&e);
  EXPECT_EQ(order, (std::vector<std::string>{"g", "r1", "r2"}));

  order.clear();
  XEvent other = makeEvent(PropertyNotify, w.win());
  tx::handleXEvent(&other);
  EXPECT_EQ(order, (std::vector<std::string>{"g", "w1"}));
  tx::setGlobalEventHandler(&g, false);
  tx::setRootEventHandler(&r1, false, 0);
  tx::setRootEventHandler(&r2, false, 0);
}

TEST_F(TXEventTest, EventOfAForeignWindowReachesOnlyGlobalHandlers) {
  RecordingHandler g;
  tx::setGlobalEventHandler(&g, true);
  // The window id is not one created by tx, so only the global handler gets to see the event.
  XEvent e = makeEvent(ButtonPress, 0x123456);
  tx::handleXEvent(&e);
  EXPECT_EQ(g.events.size(), 1u);
  tx::setGlobalEventHandler(&g, false);
}

TEST_F(TXEventTest, HandlerRemovedDuringDispatchIsNotCalledAnyMore) {
  std::vector<std::string> order;
  tx::TXWindow w(10, 10);
  RecordingHandler w1(&order, "w1"), w2(&order, "w2");
  w.setEventHandler(&w1, true);
  w.setEventHandler(&w2, true);
  // w2 is newer, so it runs first and unregisters w1 before the dispatcher reaches it. Likewise g1
  // unregisters g2 before its turn, which gives the order g1, w2.
  w2.onEvent = [&](XEvent*) { w.setEventHandler(&w1, false); };
  RecordingHandler g1(&order, "g1"), g2(&order, "g2");
  g1.onEvent = [&](XEvent*) { tx::setGlobalEventHandler(&g2, false); };
  tx::setGlobalEventHandler(&g1, true);
  tx::setGlobalEventHandler(&g2, true);
  XEvent e = makeEvent(PropertyNotify, w.win());
  tx::handleXEvent(&e);
  EXPECT_EQ(order, (std::vector<std::string>{"g1", "w2"}));
  tx::setGlobalEventHandler(&g1, false);
}

TEST_F(TXEventTest, NestedDispatchLeavesTheOuterDispatchIntact) {
  std::vector<std::string> order;
  tx::TXWindow w(10, 10);
  RecordingHandler w1(&order, "w1"), w2(&order, "w2"), w3(&order, "w3");
  w.setEventHandler(&w1, true);
  w.setEventHandler(&w2, true);
  w.setEventHandler(&w3, true);
  bool nested = false;
  // The inner dispatch runs its full chain w3, w2, w1, with w3 returning early the second time.
  // After that the outer dispatch resumes at w2 and w1, which yields the six-entry order below.
  w3.onEvent = [&](XEvent*) {
    if (nested)
      return;
    nested = true;  // a modal loop run from inside a handler
    XEvent inner = makeEvent(PropertyNotify, w.win());
    tx::handleXEvent(&inner);
  };
  XEvent e = makeEvent(PropertyNotify, w.win());
  tx::handleXEvent(&e);
  EXPECT_EQ(order, (std::vector<std::string>{"w3", "w3", "w2", "w1", "w2", "w1"}));
}

// Registering the same pointer twice keeps one entry, so a single unregister leaves the handler
// with no registration at all.
TEST_F(TXEventTest, SameHandlerRegisteredTwiceIsAskedOnce) {
  tx::TXWindow w(10, 10);
  RecordingHandler h;
  w.setEventHandler(&h, true);
  w.setEventHandler(&h, true);
  XEvent e = makeEvent(PropertyNotify, w.win());
  tx::handleXEvent(&e);
  EXPECT_EQ(h.events.size(), 1u);
  w.setEventHandler(&h, false);
  tx::handleXEvent(&e);
  EXPECT_EQ(h.events.size(), 1u);
}

// The what field labels any failed expectation with the case name.
struct FilterCase {
  const char* what;
  XEvent event;
  bool delivered;
};

TEST_F(TXEventTest, InputBehindAModalWindowIsDroppedButPlainMotionPasses) {
  tx::TXWindow behind(10, 10), modal(10, 10);
  RecordingHandler onBehind, onModal;
  behind.setEventHandler(&onBehind, true);
  modal.setEventHandler(&onModal, true);
  tx::addModalWindow(&modal);
  EXPECT_EQ(tx::getModalWindow(), &modal);
  Window b = behind.win();
  // Only motion with no button mask passes: a Button1Mask or Button5Mask motion counts as a drag
  // and is dropped. WM_DELETE_WINDOW is dropped while WM_TAKE_FOCUS passes, and enter, leave and
  // expose always get through.
  const FilterCase cases[] = {
      {"key press", makeEvent(KeyPress, b), false},
      {"key release", makeEvent(KeyRelease, b), false},
      {"button press", pointerEvent(ButtonPress, b, 1, 1), false},
      {"button release", pointerEvent(ButtonRelease, b, 1, 1), false},
      {"drag", pointerEvent(MotionNotify, b, 1, 1, Button1Mask), false},
      {"wheel drag", pointerEvent(MotionNotify, b, 1, 1, Button5Mask), false},
      {"motion", pointerEvent(MotionNotify, b, 1, 1, ShiftMask), true},
      {"enter", makeEvent(EnterNotify, b), true},
      {"leave", makeEvent(LeaveNotify, b), true},
      {"expose", makeEvent(Expose, b), true},
      {"close", clientMessage(b, tx::atomWmProtocols(), static_cast<long>(tx::atomWmDeleteWindow())), false},
      {"take focus", clientMessage(b, tx::atomWmProtocols(), static_cast<long>(tx::atomWmTakeFocus())), true},
  };
  for (const FilterCase& c : cases) {
    onBehind.events.clear();
    // The table is const, so each event is copied before dispatch.
    XEvent e = c.event;
    tx::handleXEvent(&e);
    EXPECT_EQ(onBehind.events.size(), c.delivered ? 1u : 0u) << c.what;
    // The modal window itself gets everything.
    onModal.events.clear();
    XEvent own = c.event;
    // The same event retargeted at the modal window must reach it in every case, dropped ones
    // included.
    own.xany.window = modal.win();
    tx::handleXEvent(&own);
    EXPECT_EQ(onModal.events.size(), 1u) << c.what;
  }
  // Unmapping the modal window takes it off the modal list, so keys reach the window behind again.
  modal.unmap();
  EXPECT_EQ(tx::getModalWindow(), nullptr);
  onBehind.events.clear();
  XEvent key = makeEvent(KeyPress, b);
  tx::handleXEvent(&key);
  EXPECT_EQ(onBehind.events.size(), 1u);
}

// The modal list behaves like a stack whose top is getModalWindow. Destroying the top entry
// exposes the one below, and destroying the last entry empties the list.
TEST_F(TXEventTest, ModalListEndsWhenItsWindowIsDestroyed) {
  tx::TXWindow base(10, 10);
  {
    tx::TXWindow first(10, 10);
    auto second = std::make_unique<tx::TXWindow>(10, 10);
    tx::addModalWindow(&first);
    tx::addModalWindow(second.get());
    EXPECT_EQ(tx::getModalWindow(), second.get());
    second.reset();
    EXPECT_EQ(tx::getModalWindow(), &first);
  }
  EXPECT_EQ(tx::getModalWindow(), nullptr);
}

TEST_F(TXEventTest, KeyboardGrabWindowGetsKeysOfOtherWindowsRelativeToItself) {
  tx::TXWindow dialog(100, 100), popup(50, 50, nullptr, 0, true);
  dialog.map();
  popup.map();
  // The popup sits at root 200,300, so a key at root 210,320 should be reported at 10,20 relative
  // to the popup.
  XMoveWindow(tx::display, popup.win(), 200, 300);
  XSync(tx::display, False);
  RecordingHandler onDialog, onPopup;
  dialog.setEventHandler(&onDialog, true);
  popup.setEventHandler(&onPopup, true);
  tx::addModalWindow(&dialog);
  // The second argument asks for the keyboard only, so the pointer grab stays empty. The dialog's
  // own key event is then redirected to the popup even though the dialog is modal.
  popup.setGrab(false, true, None, true);
  EXPECT_EQ(tx::getKeyboardGrabWindow(), &popup);
  EXPECT_EQ(tx::getPointerGrabWindow(), nullptr);

  XEvent key = makeEvent(KeyPress, dialog.win());
  key.xkey.x_root = 210;
  key.xkey.y_root = 320;
  tx::handleXEvent(&key);
  EXPECT_TRUE(onDialog.events.empty());
  ASSERT_EQ(onPopup.events.size(), 1u);
  EXPECT_EQ(onPopup.events[0].xkey.window, popup.win());
  EXPECT_EQ(onPopup.events[0].xkey.x, 10);
  EXPECT_EQ(onPopup.events[0].xkey.y, 20);

  // No pointer grab: a press on the dialog is the modal dialog's.
  XEvent press = pointerEvent(ButtonPress, dialog.win(), 5, 5);
  tx::handleXEvent(&press);
  EXPECT_EQ(onDialog.events.size(), 1u);
  // The grab is released before the windows are destroyed.
  popup.setGrab(false, false, None, true);
}

// The press on the popup stays with the popup although b holds the newer pointer grab. A press on
// a, which does not grab, is redirected to b.
TEST_F(TXEventTest, PointerGrabRedirectsUnlessTheTargetWantsTheGrabItself) {
  tx::TXWindow a(100, 100), b(100, 100), popup(50, 50, nullptr, 0, true);
  a.map();
  b.map();
  popup.map();
  RecordingHandler onA, onB, onPopup;
  a.setEventHandler(&onA, true);
  b.setEventHandler(&onB, true);
  popup.setEventHandler(&onPopup, true);
  popup.setGrab(true, false, None, true);
  b.setGrab(true, false, None, true);  // newer: b holds the pointer grab
  EXPECT_EQ(tx::getPointerGrabWindow(), &b);

  XEvent onPopupPress = pointerEvent(ButtonPress, popup.win(), 1, 1);
  tx::handleXEvent(&onPopupPress);
  EXPECT_EQ(onPopup.events.size(), 1u);  // wants the grab itself
  XEvent onAPress = pointerEvent(ButtonPress, a.win(), 1, 1);
  tx::handleXEvent(&onAPress);
  EXPECT_TRUE(onA.events.empty());
  EXPECT_EQ(onB.events.size(), 1u);

  // A close request for a grabbing window passes the modal filter.
  tx::addModalWindow(&a);
  XEvent close = clientMessage(popup.win(), tx::atomWmProtocols(), static_cast<long>(tx::atomWmDeleteWindow()));
  tx::handleXEvent(&close);
  // The second event the popup has seen is the close request, even though a is modal and the popup
  // is not.
  EXPECT_EQ(onPopup.events.size(), 2u);
  b.setGrab(false, false, None, true);
  popup.setGrab(false, false, None, true);
}

// Records which window was asked to close, instead of destroying it.
struct CloseCallback : tx::TXDeleteWindowCallback {
  void deleteWindow(tx::TXWindow* w) override { closed.push_back(w); }
  std::vector<tx::TXWindow*> closed;
};

TEST_F(TXEventTest, CloseRequestGoesToTheCallbackOnly) {
  tx::TXWindow w(10, 10);
  CloseCallback callback;
  // Registering a delete callback makes a close request go to the callback. The window's handlers
  // never see it.
  w.setupToplevel("closable", &callback);
  RecordingHandler h;
  w.setEventHandler(&h, true);
  XEvent close = clientMessage(w.win(), tx::atomWmProtocols(), static_cast<long>(tx::atomWmDeleteWindow()));
  EXPECT_TRUE(tx::isDeleteWindowEvent(&close));
  tx::handleXEvent(&close);
  EXPECT_EQ(callback.closed, std::vector<tx::TXWindow*>{&w});
  EXPECT_TRUE(h.events.empty());

  tx::TXWindow plain(10, 10);
  plain.setupToplevel("plain");
  plain.setEventHandler(&h, true);
  // The copy keeps the WM_DELETE_WINDOW payload. The plain window has no callback, so the request
  // falls through to its handler.
  XEvent closePlain = close;
  closePlain.xclient.window = plain.win();
  tx::handleXEvent(&closePlain);
  EXPECT_EQ(h.events.size(), 1u);
}

// The event must be a ClientMessage, use the WM_PROTOCOLS message type, and carry WM_DELETE_WINDOW
// in data.l[0]. Changing any one of these makes the check false.
TEST_F(TXEventTest, DeleteWindowEventIsRecognisedExactly) {
  XEvent good = clientMessage(1, tx::atomWmProtocols(), static_cast<long>(tx::atomWmDeleteWindow()));
  EXPECT_TRUE(tx::isDeleteWindowEvent(&good));
  XEvent takeFocus = clientMessage(1, tx::atomWmProtocols(), static_cast<long>(tx::atomWmTakeFocus()));
  EXPECT_FALSE(tx::isDeleteWindowEvent(&takeFocus));
  XEvent otherType = clientMessage(1, XA_STRING, static_cast<long>(tx::atomWmDeleteWindow()));
  EXPECT_FALSE(tx::isDeleteWindowEvent(&otherType));
  XEvent notAMessage = makeEvent(PropertyNotify, 1);
  EXPECT_FALSE(tx::isDeleteWindowEvent(&notAMessage));
}

TEST_F(TXEventTest, BurstOfConfigureNotifyGivesOneSizeUpdate) {
  HookWindow w(10, 10);
  w.addEventMask(StructureNotifyMask);
  // Pending events are drained first, so the counters only reflect the three resizes below.
  txtest::sync();
  // A separate connection makes the resizes, so they arrive as real ConfigureNotify events rather
  // than as local calls.
  txtest::Peer peer;
  XResizeWindow(peer.display, w.win(), 20, 30);
  XResizeWindow(peer.display, w.win(), 40, 50);
  XResizeWindow(peer.display, w.win(), 60, 70);
  XSync(peer.display, False);
  txtest::sync();
  // All three resizes are queued before dispatch, and the test expects them folded into one
  // configure and one resize at the final size, 60x70.
  EXPECT_EQ(w.configures, 1);
  EXPECT_EQ(w.resizes, 1);
  EXPECT_EQ(w.width(), 60);
  EXPECT_EQ(w.height(), 70);

  // A move alone configures but does not resize.
  XMoveWindow(peer.display, w.win(), 5, 5);
  XSync(peer.display, False);
  txtest::sync();
  EXPECT_EQ(w.configures, 2);
  EXPECT_EQ(w.resizes, 1);
}

TEST_F(TXEventTest, ConfigureNotifyAboutAChildIsNotTakenForTheWindowsOwn) {
  HookWindow w(10, 10);
  tx::TXWindow child(5, 5, &w);
  // SubstructureNotifyMask makes the server report the child's configure on w's connection too.
  // Its xconfigure.window then names the child, not w.
  w.addEventMask(StructureNotifyMask | SubstructureNotifyMask);
  txtest::RecordingHandler handler;
  w.setEventHandler(&handler, true);
  txtest::sync();
  txtest::Peer peer;
  XResizeWindow(peer.display, w.win(), 20, 30);
  XResizeWindow(peer.display, child.win(), 7, 8);
  XResizeWindow(peer.display, w.win(), 40, 50);
  XSync(peer.display, False);
  txtest::sync();
  EXPECT_EQ(w.width(), 40);
  EXPECT_EQ(w.height(), 50);
  // The two resizes of w still fold into one update at 40x50. The child's 7x8 change must neither
  // alter w's size nor be swallowed by that folding, which is why it reaches the handler exactly
  // once.
  EXPECT_EQ(w.resizes, 1);
  int aboutChild = 0;
  for (const XEvent& e : handler.events)
    aboutChild += e.type == ConfigureNotify && e.xconfigure.window == child.win();
  EXPECT_EQ(aboutChild, 1);

  // resize() too leaves the child's notification queued.
  XResizeWindow(peer.display, child.win(), 9, 9);
  XSync(peer.display, False);
  // resize() is given w's current size, and the child's queued 9x9 notification must still be
  // delivered by processPendingEvents afterwards.
  w.resize({40, 50});
  tx::processPendingEvents();
  EXPECT_EQ(handler.events.back().xconfigure.window, child.win());
  EXPECT_EQ(handler.events.back().xconfigure.width, 9);
}

TEST_F(TXEventTest, FocusAndMappingFollowTheirEvents) {
  HookWindow w(10, 10);
  XEvent in = makeEvent(FocusIn, w.win());
  tx::handleXEvent(&in);
  // Focus is tracked both per window and globally through hasFocus. Each FocusIn or FocusOut also
  // calls focusNotify, which gives the count of 2.
  EXPECT_TRUE(w.isFocused());
  EXPECT_TRUE(tx::hasFocus());
  XEvent out = makeEvent(FocusOut, w.win());
  tx::handleXEvent(&out);
  EXPECT_FALSE(w.isFocused());
  EXPECT_FALSE(tx::hasFocus());
  EXPECT_EQ(w.focuses, 2);

  XEvent map = makeEvent(MapNotify, w.win());
  // The mapped state follows xmap.window, not xany.window. The child unmap below shares w's
  // xany.window but names another window, so w stays mapped.
  map.xmap.window = w.win();
  tx::handleXEvent(&map);
  EXPECT_TRUE(w.isMapped());
  XEvent childUnmap = makeEvent(UnmapNotify, w.win());
  childUnmap.xunmap.window = 0x4242;  // about a child, seen through SubstructureNotify
  tx::handleXEvent(&childUnmap);
  EXPECT_TRUE(w.isMapped());
  XEvent unmap = makeEvent(UnmapNotify, w.win());
  unmap.xunmap.window = w.win();
  tx::handleXEvent(&unmap);
  EXPECT_FALSE(w.isMapped());
  EXPECT_EQ(w.maps, 2);
}

TEST_F(TXEventTest, TakeFocusIsPassedOnOnlyWhileMapped) {
  HookWindow w(10, 10);
  // data.l[1] carries 1234 as the timestamp. The first dispatch, while w is unmapped, must not
  // call takeFocus.
  XEvent msg = clientMessage(w.win(), tx::atomWmProtocols(), static_cast<long>(tx::atomWmTakeFocus()), 1234);
  tx::handleXEvent(&msg);
  EXPECT_TRUE(w.tookFocus.empty());
  w.map();
  tx::handleXEvent(&msg);
  EXPECT_EQ(w.tookFocus, std::vector<Time>{1234});
}

// The window is at 100,50 and each event is at root 130,70. For each type the event should become
// relative to w at 130-100=30 and 70-50=20, with its window field switched to w.
TEST_F(TXEventTest, RetargetedEventIsRelativeToTheNewWindow) {
  tx::TXWindow w(10, 10);
  XMoveWindow(tx::display, w.win(), 100, 50);
  XSync(tx::display, False);
  for (int type : {ButtonPress, ButtonRelease, MotionNotify, KeyPress}) {
    XEvent e = type == KeyPress ? makeEvent(KeyPress, 1) : pointerEvent(type, 1, 130, 70);
    if (type == KeyPress) {
      e.xkey.x_root = 130;
      e.xkey.y_root = 70;
    }
    tx::retargetEvent(&e, &w);
    EXPECT_EQ(e.xany.window, w.win()) << type;
    int x = type == KeyPress ? e.xkey.x : type == MotionNotify ? e.xmotion.x : e.xbutton.x;
    int y = type == KeyPress ? e.xkey.y : type == MotionNotify ? e.xmotion.y : e.xbutton.y;
    EXPECT_EQ(x, 30) << type;
    EXPECT_EQ(y, 20) << type;
  }
}

TEST_F(TXEventTest, RootSelectsTheUnionOfTheRootHandlersMasks) {
  auto rootMask = [] {
    XWindowAttributes attr;
    XGetWindowAttributes(tx::display, tx::root, &attr);
    return attr.your_event_mask;
  };
  RecordingHandler a, b;
  tx::setRootEventHandler(&a, true, SubstructureNotifyMask);
  tx::setRootEventHandler(&b, true, StructureNotifyMask);
  // The root event mask is the union of all root handlers' masks plus PropertyChangeMask, which
  // the test expects to stay selected even when no root handler is left.
  EXPECT_EQ(rootMask(), PropertyChangeMask | SubstructureNotifyMask | StructureNotifyMask);
  tx::setRootEventHandler(&a, true, ColormapChangeMask);  // replaces a's mask
  EXPECT_EQ(rootMask(), PropertyChangeMask | ColormapChangeMask | StructureNotifyMask);
  tx::setRootEventHandler(&a, false, 0);
  tx::setRootEventHandler(&b, false, 0);
  EXPECT_EQ(rootMask(), PropertyChangeMask);
}

TEST_F(TXEventTest, CutBufferChangesAreNoted) {
  txtest::sync();
  // The value is read after a sync, so a change seen later must come from the peer's store.
  Time before = tx::CutBufferEventHandler::lastChange();
  txtest::Peer peer;
  // XStoreBytes writes cut buffer 0 on the root window. That change should move lastChange to a
  // nonzero time different from the earlier one.
  XStoreBytes(peer.display, "cut", 3);
  XSync(peer.display, False);
  txtest::sync();
  Time first = tx::CutBufferEventHandler::lastChange();
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, before);
  // A PropertyNotify for another cut buffer atom, even with a later time, must leave lastChange
  // where it was.
  XEvent other = makeEvent(PropertyNotify, tx::root);
  other.xproperty.atom = XA_CUT_BUFFER1;
  other.xproperty.time = first + 1000;
  tx::handleXEvent(&other);
  EXPECT_EQ(tx::CutBufferEventHandler::lastChange(), first);
}

TEST(TXEventTrace, LinesGiveTimeNameWindowAndDetail) {
  // 2024-01-02 01:02:03.456 UTC in ticks since 1601.
  int64_t ticks = (int64_t{1704157323} * 1000 + 456) * 10000 + int64_t{116444736000000000};
  struct Case {
    XEvent event;
    const char* line;
  };
  // Every case uses window 0x1a2b, which the trace prints in hex without a prefix.
  auto make = [](int type) {
    XEvent e{};
    e.type = type;
    e.xany.window = 0x1a2b;
    return e;
  };
  XEvent expose = make(Expose);
  expose.xexpose.x = 5;
  expose.xexpose.y = 6;
  expose.xexpose.width = 10;
  expose.xexpose.height = 20;
  XEvent configure = make(ConfigureNotify);
  configure.xconfigure.x = -3;
  configure.xconfigure.y = 4;
  configure.xconfigure.width = 100;
  configure.xconfigure.height = 1;
  XEvent press = make(ButtonPress);
  press.xbutton.x = 7;
  press.xbutton.y = 8;
  XEvent motion = make(MotionNotify);
  motion.xmotion.x = -1;
  motion.xmotion.y = 2;
  XEvent leave = make(LeaveNotify);
  leave.xcrossing.x = 3;
  leave.xcrossing.y = 4;
  // Every expected line begins with the time of day taken from ticks. Expose and ConfigureNotify
  // print the corner and the far corner, so 5,6 with width 10 and height 20 gives 15,26, and -3,4
  // with 100x1 gives 97,5. Pointer and crossing events print x,y, other known types print an empty
  // detail after a trailing space, an unknown type prints its number, and type 0 prints Error.
  const Case cases[] = {
      {expose, "01:02:03.456 Expose window 1a2b 5,6 to 15,26"},
      {configure, "01:02:03.456 ConfigureNotify window 1a2b -3,4 to 97,5"},
      {press, "01:02:03.456 ButtonPress window 1a2b 7,8"},
      {motion, "01:02:03.456 MotionNotify window 1a2b -1,2"},
      {leave, "01:02:03.456 LeaveNotify window 1a2b 3,4"},
      {make(KeyPress), "01:02:03.456 KeyPress window 1a2b "},
      {make(MappingNotify), "01:02:03.456 MappingNotify window 1a2b "},
      {make(35), "01:02:03.456 35 window 1a2b "},
      {make(0), "01:02:03.456 Error window 1a2b "},
  };
  for (const Case& c : cases) {
    // 160 bytes is enough for every expected line here.
    char line[160];
    tx::formatEventTrace(line, sizeof line, &c.event, ticks);
    EXPECT_STREQ(line, c.line);
  }
}

TEST_F(TXEventTest, DebugEventsTracesEveryEventOnStandardError) {
  tx::TXWindow w(10, 10);
  XEvent expose = makeEvent(Expose, w.win());
  expose.xexpose.x = 5;
  expose.xexpose.y = 6;
  expose.xexpose.width = 10;
  expose.xexpose.height = 20;
  {
    // Without the _DebugEvents setting, dispatch writes nothing to standard error.
    logtest::StderrCapture quiet;
    tx::handleXEvent(&expose);
    EXPECT_EQ(quiet.text(), "");
  }
  plat::Configuration::global().setParam("_DebugEvents", "1", 10);
  logtest::StderrCapture capture;
  tx::handleXEvent(&expose);
  char window[32];
  // The window id is printed with %lx, matching the hex form the trace uses.
  snprintf(window, sizeof window, "%lx", w.win());
  // regex_match must cover the whole capture, so exactly one trace line with a trailing newline is
  // expected.
  std::regex line(std::string(R"(\d\d:\d\d:\d\d\.\d\d\d Expose window )") + window + " 5,6 to 15,26\n");
  std::string text = capture.text();
  EXPECT_TRUE(std::regex_match(text, line)) << text;
}

// Real input through the XTest extension, with real grabs.
class TXEventInput : public txtest::XTest {
protected:
  void SetUp() override {
    txtest::XTest::SetUp();
    int major, minor, eventBase, errorBase;
    // Every test on this fixture depends on the XTest extension, so SetUp stops if it is missing.
    ASSERT_TRUE(XTestQueryExtension(tx::display, &eventBase, &errorBase, &major, &minor));
  }
  // Input masks are selected before mapping, and the sync makes the move and map take effect
  // before any fake input is sent.
  static void place(tx::TXWindow& w, int x, int y) {
    w.addEventMask(ButtonPressMask | ButtonReleaseMask | KeyPressMask | KeyReleaseMask | PointerMotionMask);
    XMoveWindow(tx::display, w.win(), x, y);
    w.map();
    XSync(tx::display, False);
  }
  // Moves the pointer on screen 0 to the root coordinates, then presses and releases button 1.
  // txtest::sync lets the resulting events be dispatched before the test checks them.
  static void click(int x, int y) {
    XTestFakeMotionEvent(tx::display, 0, x, y, CurrentTime);
    XTestFakeButtonEvent(tx::display, 1, True, CurrentTime);
    XTestFakeButtonEvent(tx::display, 1, False, CurrentTime);
    txtest::sync();
  }
};

TEST_F(TXEventInput, ClicksBehindAModalWindowAreDroppedAndMotionStillArrives) {
  tx::TXWindow behind(100, 100), modal(100, 100);
  place(behind, 0, 0);
  place(modal, 300, 0);
  RecordingHandler onBehind, onModal;
  behind.setEventHandler(&onBehind, true);
  modal.setEventHandler(&onModal, true);

  // Before any window is modal, a click at 50,50 inside behind delivers both the press and the
  // release.
  click(50, 50);
  EXPECT_EQ(onBehind.count(ButtonPress), 1);
  EXPECT_EQ(onBehind.count(ButtonRelease), 1);

  tx::addModalWindow(&modal);
  onBehind.events.clear();
  click(60, 60);
  EXPECT_EQ(onBehind.count(ButtonPress), 0);
  EXPECT_EQ(onBehind.count(ButtonRelease), 0);
  // With modal set, the click on behind loses its press and release. The pointer motion that
  // brought it there must still arrive.
  EXPECT_GE(onBehind.count(MotionNotify), 1);
  click(350, 50);
  EXPECT_EQ(onModal.count(ButtonPress), 1);
  modal.unmap();
}

TEST_F(TXEventInput, GrabbingPopupReceivesKeysAndPresses) {
  tx::TXWindow dialog(100, 100), popup(60, 60, nullptr, 0, true);
  place(dialog, 0, 0);
  place(popup, 200, 200);
  RecordingHandler onDialog, onPopup;
  dialog.setEventHandler(&onDialog, true);
  popup.setEventHandler(&onPopup, true);
  XSetInputFocus(tx::display, dialog.win(), RevertToParent, CurrentTime);
  tx::addModalWindow(&dialog);
  popup.setGrab(true, true, None, true);

  txtest::Peer peer;  // another client cannot take the grabs meanwhile
  // AlreadyGrabbed from a second client shows that the popup's keyboard grab was really made on
  // the server.
  EXPECT_EQ(XGrabKeyboard(peer.display, peer.root, False, GrabModeAsync, GrabModeAsync, CurrentTime),
            AlreadyGrabbed);

  KeyCode a = XKeysymToKeycode(tx::display, XK_a);
  XTestFakeKeyEvent(tx::display, a, True, CurrentTime);
  XTestFakeKeyEvent(tx::display, a, False, CurrentTime);
  click(20, 20);  // on the dialog, outside the popup
  EXPECT_EQ(onPopup.count(KeyPress), 1);
  EXPECT_EQ(onPopup.count(KeyRelease), 1);
  EXPECT_EQ(onPopup.count(ButtonPress), 1);
  EXPECT_EQ(onDialog.count(KeyPress), 0);
  EXPECT_EQ(onDialog.count(ButtonPress), 0);
  for (const XEvent& e : onPopup.events) {
    if (e.type == ButtonPress) {
      // The click at root 20,20 is reported relative to the popup placed at 200,200, giving
      // 20-200=-180 on both axes.
      EXPECT_EQ(e.xbutton.x, -180);
      EXPECT_EQ(e.xbutton.y, -180);
    }
  }

  popup.setGrab(false, false, None, true);
  XSync(tx::display, False);
  // Once the popup releases its grabs, the peer can take the keyboard, and it releases it again
  // straight after.
  EXPECT_EQ(XGrabKeyboard(peer.display, peer.root, False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
  XUngrabKeyboard(peer.display, CurrentTime);
  XSync(peer.display, False);
  dialog.unmap();
}

}  // namespace
