/*
 * Drives TXWindow against a live X server and checks the outcome from the server's side. Most
 * checks read through a second connection (txtest::Peer) after an XSync on the layer's display, so
 * the layer's buffered requests are visible to that second client. They cover creation and the
 * window registry, top-level properties and WM hints, size hints and geometry, mapping, iconifying
 * and activation, resize bookkeeping, pointer and keyboard grabs, and bevel drawing. The grab
 * tests use a second connection that tries to take the same grab to learn whether the layer really
 * holds it.
 */
#include "TxTestUtil.h"

#include <unistd.h>

#include <memory>

#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"
#include "plat/LogCapture.h"
#include "testsupport/Screenshot.h"
#include "tx/TXWindow.h"

namespace {

using TXWindowTest = txtest::XTest;

struct Sizes : tx::TXWindow {
  using tx::TXWindow::TXWindow;
  // Records the size after each notification, so tests can count notifications and see the size
  // each one reported.
  void resizeNotify() override { resizes.push_back({width(), height()}); }
  std::vector<rfb::Point> resizes;
};

// A callback that does nothing; passing any callback to setupToplevel adds WM_DELETE_WINDOW to the
// advertised protocols.
struct NoClose : tx::TXDeleteWindowCallback {
  void deleteWindow(tx::TXWindow*) override {}
};

XWindowAttributes attributes(Window w) {
  // Flushes and waits so the layer's pending requests are applied before the query. The zeroed
  // struct means a failed query reads as all zeros.
  XSync(tx::display, False);
  XWindowAttributes attr{};
  XGetWindowAttributes(tx::display, w, &attr);
  return attr;
}

XSizeHints normalHints(txtest::Peer& peer, Window w) {
  XSync(tx::display, False);
  XSizeHints hints{};
  long supplied;
  // Only the hint fields are checked; the returned mask of supplied fields is ignored.
  XGetWMNormalHints(peer.display, w, &hints, &supplied);
  return hints;
}

// The icon data of two sizes that windows get by default: 16 and 48 pixels.
std::vector<long> makeIcon() {
  std::vector<long> items;
  // Each icon is width, height, then size * size pixels: (2 + 256) + (2 + 2304) = 2564 items. Each
  // pixel has the top byte set, the size in bits 16 and up, and the index in the low bits. The
  // largest index, 2303, fits below bit 16.
  for (int size : {16, 48}) {
    items.push_back(size);
    items.push_back(size);
    for (int i = 0; i < size * size; i++)
      items.push_back(static_cast<long>(0xFF000000u | static_cast<unsigned>(size << 16 | i)));
  }
  return items;
}

// A top-level window starts unmapped and a child starts mapped. The child reads IsUnviewable
// because its parent is not mapped. Both are registered for findWindow at once.
TEST_F(TXWindowTest, TopLevelWindowsAreUnmappedAndChildrenMappedAtOnce) {
  tx::TXWindow top(30, 20);
  tx::TXWindow child(5, 5, &top);
  EXPECT_FALSE(top.isMapped());
  EXPECT_TRUE(child.isMapped());
  EXPECT_EQ(tx::findWindow(top.win()), &top);
  EXPECT_EQ(tx::findWindow(child.win()), &child);
  XWindowAttributes attr = attributes(top.win());
  EXPECT_EQ(attr.width, 30);
  EXPECT_EQ(attr.height, 20);
  EXPECT_EQ(attr.your_event_mask, FocusChangeMask | PropertyChangeMask);
  EXPECT_FALSE(attr.override_redirect);
  EXPECT_EQ(attributes(child.win()).map_state, IsUnviewable);  // mapped inside an unmapped parent
  Window childRoot, childParent, *children;
  unsigned n;
  XQueryTree(tx::display, child.win(), &childRoot, &childParent, &children, &n);
  EXPECT_EQ(childParent, top.win());
}

// With these arguments no server window exists until createWindow, which here adds a 2-pixel
// border and override-redirect.
TEST_F(TXWindowTest, WindowMadeLaterAndDestroyedLeavesTheMap) {
  Window id;
  {
    tx::TXWindow w(5, 5, nullptr, 0, true, false);
    EXPECT_EQ(w.win(), 0u);
    w.createWindow(nullptr, 2, tx::defaultFgPixel, tx::colormap, CopyFromParent, nullptr);
    id = w.win();
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(attributes(id).override_redirect);
    EXPECT_EQ(attributes(id).border_width, 2);
  }
  EXPECT_EQ(tx::findWindow(id), nullptr);
  XSync(tx::display, False);
  txtest::Peer peer;
  XWindowAttributes attr;
  // The window is gone from the server as well.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  EXPECT_FALSE(XGetWindowAttributes(peer.display, id, &attr));
  XSetErrorHandler(nullptr);
}

// The default icon is set before construction and cleared after setupToplevel, so the window
// carries it. WM_NAME is typed STRING and its bytes differ from the UTF-8 text. WM_ICON_NAME and
// both _NET_ names keep the text's bytes.
TEST_F(TXWindowTest, ToplevelPropertiesReadBackExactly) {
  std::vector<long> icon = makeIcon();
  ASSERT_EQ(icon.size(), 2564u);
  tx::setDefaultWindowIconData(icon.data(), static_cast<int>(icon.size()));
  tx::TXWindow w(100, 80, nullptr, 0, true);
  NoClose callback;
  w.setupToplevel("Grüße €", &callback, "wyl-permissions");
  tx::setDefaultWindowIconData(nullptr, 0);
  txtest::Peer peer;
  // The window may still wait in the layer's output buffer: with its atoms
  // known from earlier tests, nothing above needed a round trip.
  XSync(tx::display, False);

  XClassHint classHint;
  ASSERT_TRUE(XGetClassHint(peer.display, w.win(), &classHint));
  EXPECT_STREQ(classHint.res_name, "Grüße €");
  EXPECT_STREQ(classHint.res_class, "wyl-permissions");
  XFree(classHint.res_name);
  XFree(classHint.res_class);

  txtest::Peer::Property name = peer.property(w.win(), XA_WM_NAME);
  EXPECT_EQ(name.type, XA_STRING);
  // The legacy name is stored as STRING bytes that differ from the UTF-8 source text.
  EXPECT_EQ(name.bytes, "Gr\xfc\xdf" "e \x80");
  txtest::Peer::Property iconName = peer.property(w.win(), XA_WM_ICON_NAME);
  EXPECT_EQ(iconName.bytes, "Grüße €");
  for (const char* prop : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"}) {
    txtest::Peer::Property p = peer.property(w.win(), prop);
    EXPECT_EQ(p.type, peer.atom("UTF8_STRING")) << prop;
    EXPECT_EQ(p.format, 8) << prop;
    EXPECT_EQ(p.bytes, "Grüße €") << prop;
  }

  txtest::Peer::Property protocols = peer.property(w.win(), "WM_PROTOCOLS");
  EXPECT_EQ(protocols.longs,
            (std::vector<long>{static_cast<long>(peer.atom("WM_TAKE_FOCUS")),
                               static_cast<long>(peer.atom("WM_DELETE_WINDOW"))}));

  XWMHints* hints = XGetWMHints(peer.display, w.win());
  ASSERT_NE(hints, nullptr);
  EXPECT_EQ(hints->flags, InputHint | StateHint);
  EXPECT_TRUE(hints->input);
  EXPECT_EQ(hints->initial_state, NormalState);
  XFree(hints);

  txtest::Peer::Property pid = peer.property(w.win(), "_NET_WM_PID");
  EXPECT_EQ(pid.type, XA_CARDINAL);
  EXPECT_EQ(pid.longs, std::vector<long>{getpid()});

  txtest::Peer::Property iconProperty = peer.property(w.win(), "_NET_WM_ICON");
  EXPECT_EQ(iconProperty.type, XA_CARDINAL);
  EXPECT_EQ(iconProperty.format, 32);
  // Items come back sign-extended from their 32 bits.
  ASSERT_EQ(iconProperty.longs.size(), icon.size());
  for (size_t i = 0; i < icon.size(); i++)
    ASSERT_EQ(iconProperty.longs[i] & 0xFFFFFFFF, icon[i]) << i;

  XWindowAttributes attr = attributes(w.win());
  EXPECT_FALSE(attr.override_redirect);
  EXPECT_FALSE(w.isOverrideRedirect());
  EXPECT_TRUE(w.isToplevel());
  // setupToplevel adds StructureNotifyMask to the two bits every window starts with.
  EXPECT_EQ(attr.your_event_mask, FocusChangeMask | PropertyChangeMask | StructureNotifyMask);
}

// With no callback, WM_DELETE_WINDOW is not advertised. The class falls back to defaultWmClass().
// No icon is written because no default icon data is set.
TEST_F(TXWindowTest, WithoutCallbackOnlyTakeFocusIsAdvertisedAndTheClassIsTheDefault) {
  tx::TXWindow w(10, 10);
  w.setupToplevel("main");
  txtest::Peer peer;
  EXPECT_EQ(peer.property(w.win(), "WM_PROTOCOLS").longs,
            std::vector<long>{static_cast<long>(peer.atom("WM_TAKE_FOCUS"))});
  XClassHint classHint;
  ASSERT_TRUE(XGetClassHint(peer.display, w.win(), &classHint));
  EXPECT_STREQ(classHint.res_name, "main");
  EXPECT_STREQ(classHint.res_class, "acme-WylTool");
  EXPECT_STREQ(tx::defaultWmClass(), "acme-WylTool");
  XFree(classHint.res_name);
  XFree(classHint.res_class);
  EXPECT_FALSE(peer.property(w.win(), "_NET_WM_ICON").exists());
}

// A zero in either dimension clears the matching hint: setMaxSize(0, 300) drops PMaxSize and
// setMinSize(100, 0) drops PMinSize. A fixed size pins both hints to the current 120 x 90.
// setPosition with false writes only the USPosition hint; with true it also moves the window.
TEST_F(TXWindowTest, SizeHintsFollowEveryChange) {
  tx::TXWindow w(120, 90);
  w.setupToplevel("hints");
  txtest::Peer peer;
  w.setMinSize(100, 50);
  XSizeHints h = normalHints(peer, w.win());
  EXPECT_TRUE(h.flags & PMinSize);
  EXPECT_EQ(h.min_width, 100);
  EXPECT_EQ(h.min_height, 50);
  w.setMaxSize(400, 300);
  h = normalHints(peer, w.win());
  EXPECT_TRUE(h.flags & PMaxSize);
  EXPECT_EQ(h.max_width, 400);
  w.setMaxSize(0, 300);
  h = normalHints(peer, w.win());
  EXPECT_FALSE(h.flags & PMaxSize);
  EXPECT_TRUE(h.flags & PMinSize);
  w.setMinSize(100, 0);
  EXPECT_FALSE(normalHints(peer, w.win()).flags & PMinSize);

  w.setFixedSize(true);
  h = normalHints(peer, w.win());
  EXPECT_EQ(h.flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
  EXPECT_EQ(h.min_width, 120);
  EXPECT_EQ(h.max_height, 90);
  EXPECT_TRUE(w.isFixedSize());
  w.setFixedSize(false);
  EXPECT_EQ(normalHints(peer, w.win()).flags & (PMinSize | PMaxSize), 0);

  w.setPosition({30, 40}, false);
  h = normalHints(peer, w.win());
  EXPECT_TRUE(h.flags & USPosition);
  EXPECT_EQ(h.x, 30);
  EXPECT_EQ(h.y, 40);
  EXPECT_EQ(attributes(w.win()).x, 0);
  w.setPosition({31, 41}, true);
  EXPECT_EQ(attributes(w.win()).x, 31);
  EXPECT_EQ(attributes(w.win()).y, 41);
}

// The exact centre of 400 x 300 on 1920 x 1080 is (760, 390). The window lands 5 pixels left and
// 15 pixels above that, and the hint and the real position agree.
TEST_F(TXWindowTest, CentredWindowLeavesRoomForTheDecoration) {
  tx::TXWindow w(400, 300);
  w.centreOnScreen();
  txtest::Peer peer;
  XSizeHints h = normalHints(peer, w.win());
  EXPECT_EQ(h.x, 755);
  EXPECT_EQ(h.y, 375);
  EXPECT_EQ(attributes(w.win()).x, 755);
  EXPECT_EQ(attributes(w.win()).y, 375);
}

// The default rectangle is given by corners, so (5, 6, 55, 46) is 50 x 40 at (5, 6). An empty
// string takes it whole. "-0-0" anchors to the bottom-right with SouthEastGravity, so x = 1920 -
// 50 = 1870.
TEST_F(TXWindowTest, GeometryFromTheUserWinsOverTheDefault) {
  Sizes w(10, 10);
  w.setGeometry("200x100+10+20", rfb::Rect(5, 6, 55, 46));
  XWindowAttributes attr = attributes(w.win());
  EXPECT_EQ(attr.x, 10);
  EXPECT_EQ(attr.y, 20);
  EXPECT_EQ(attr.width, 200);
  EXPECT_EQ(attr.height, 100);
  txtest::Peer peer;
  XSizeHints h = normalHints(peer, w.win());
  EXPECT_EQ(h.flags & (USPosition | PWinGravity), USPosition | PWinGravity);
  EXPECT_EQ(h.win_gravity, NorthWestGravity);

  w.setGeometry("", rfb::Rect(5, 6, 55, 46));
  attr = attributes(w.win());
  EXPECT_EQ(attr.x, 5);
  EXPECT_EQ(attr.y, 6);
  EXPECT_EQ(attr.width, 50);
  EXPECT_EQ(attr.height, 40);

  w.setGeometry("-0-0", rfb::Rect(0, 0, 50, 40));
  EXPECT_EQ(normalHints(peer, w.win()).win_gravity, SouthEastGravity);
  EXPECT_EQ(attributes(w.win()).x, 1920 - 50);
}

TEST_F(TXWindowTest, TransientForIsSetAndDeleted) {
  tx::TXWindow owner(10, 10), w(10, 10);
  txtest::Peer peer;
  w.setTransientFor(owner.win());
  EXPECT_EQ(peer.property(w.win(), XA_WM_TRANSIENT_FOR).longs, std::vector<long>{static_cast<long>(owner.win())});
  EXPECT_EQ(w.getTransientFor(), owner.win());
  // Passing 0 deletes the property instead of writing a zero window.
  w.setTransientFor(0);
  EXPECT_FALSE(peer.property(w.win(), XA_WM_TRANSIENT_FOR).exists());
}

// Without setupToplevel no WM_HINTS property exists, and these edits do not create one. After
// setupToplevel each edit rewrites the hints while keeping InputHint in the flags.
TEST_F(TXWindowTest, WmHintEditsNeedExistingHints) {
  tx::TXWindow bare(10, 10);
  bare.setInputHint(false);
  bare.setUrgent(true);
  bare.setInitialIconic(true);
  txtest::Peer peer;
  XSync(tx::display, False);
  EXPECT_EQ(XGetWMHints(peer.display, bare.win()), nullptr);

  tx::TXWindow w(10, 10);
  w.setupToplevel("hints");
  auto hints = [&] {
    XSync(tx::display, False);
    XWMHints* h = XGetWMHints(peer.display, w.win());
    // The hints are copied and the Xlib allocation freed at once, so each check reads a fresh
    // copy.
    XWMHints copy = *h;
    XFree(h);
    return copy;
  };
  w.setInputHint(false);
  EXPECT_FALSE(hints().input);
  w.setUrgent(true);
  EXPECT_TRUE(hints().flags & XUrgencyHint);
  w.setUrgent(false);
  EXPECT_FALSE(hints().flags & XUrgencyHint);
  w.setInitialIconic(true);
  EXPECT_EQ(hints().initial_state, IconicState);
  w.setInitialIconic(false);
  EXPECT_EQ(hints().initial_state, NormalState);
  EXPECT_TRUE(hints().flags & InputHint);
}

TEST_F(TXWindowTest, AttributesAndEventMask) {
  tx::TXWindow w(10, 10);
  w.setOverrideRedirect(true);
  EXPECT_TRUE(attributes(w.win()).override_redirect);
  EXPECT_TRUE(w.isOverrideRedirect());
  w.setBorderWidth(3);
  EXPECT_EQ(attributes(w.win()).border_width, 3);
  w.addEventMask(ButtonPressMask | ExposureMask);
  EXPECT_EQ(attributes(w.win()).your_event_mask, FocusChangeMask | PropertyChangeMask | ButtonPressMask | ExposureMask);
  w.removeEventMask(ButtonPressMask | FocusChangeMask);
  EXPECT_EQ(attributes(w.win()).your_event_mask, PropertyChangeMask | ExposureMask);
  EXPECT_EQ(w.getEventMask(), PropertyChangeMask | ExposureMask);
}

// Unmapping a managed top-level window also sends the synthetic UnmapNotify to the root that ICCCM
// asks for on withdrawal, and drops the window from the modal list. An override-redirect window
// gets no such event within 50 ms.
TEST_F(TXWindowTest, UnmappingATopLevelWindowTellsTheWindowManager) {
  tx::TXWindow w(10, 10);
  w.setupToplevel("withdrawn");
  w.map();
  txtest::sync();
  txtest::Peer peer;
  XSelectInput(peer.display, peer.root, SubstructureNotifyMask);
  XSync(peer.display, False);
  tx::addModalWindow(&w);
  w.unmap();
  EXPECT_FALSE(w.isMapped());
  EXPECT_EQ(tx::getModalWindow(), nullptr);
  XEvent e;
  ASSERT_TRUE(peer.waitFor(&e, [](const XEvent& ev) { return ev.type == UnmapNotify && ev.xunmap.send_event; }));
  EXPECT_EQ(e.xunmap.window, w.win());
  EXPECT_EQ(e.xunmap.event, peer.root);
  EXPECT_FALSE(e.xunmap.from_configure);

  // An override-redirect window is not the window manager's business.
  tx::TXWindow popup(10, 10, nullptr, 0, true);
  popup.map();
  popup.unmap();
  XSync(tx::display, False);
  XSync(peer.display, False);
  EXPECT_FALSE(peer.waitFor(&e, [](const XEvent& ev) { return ev.type == UnmapNotify && ev.xunmap.send_event; }, 50));
}

// iconify on an unmapped window writes IconicState into the hints and maps the window. remapNormal
// writes NormalState. Once the window is viewable, iconify sends WM_CHANGE_STATE to the root
// instead.
TEST_F(TXWindowTest, RemapNormalAndIconifyWriteTheInitialState) {
  tx::TXWindow w(10, 10);
  w.setupToplevel("states");
  txtest::Peer peer;
  auto initialState = [&] {
    XSync(tx::display, False);
    XWMHints* h = XGetWMHints(peer.display, w.win());
    int state = h->initial_state;
    XFree(h);
    return state;
  };
  w.iconify();  // unmapped: start iconic
  EXPECT_EQ(initialState(), IconicState);
  EXPECT_TRUE(w.isMapped());
  w.remapNormal();
  EXPECT_EQ(initialState(), NormalState);
  EXPECT_TRUE(w.isMapped());
  EXPECT_EQ(attributes(w.win()).map_state, IsViewable);

  XSelectInput(peer.display, peer.root, SubstructureNotifyMask);
  XSync(peer.display, False);
  w.iconify();  // mapped: ask the window manager
  XFlush(tx::display);
  XEvent e;
  ASSERT_TRUE(peer.waitFor(&e, [](const XEvent& ev) { return ev.type == ClientMessage; }));
  EXPECT_EQ(e.xclient.message_type, peer.atom("WM_CHANGE_STATE"));
  EXPECT_EQ(e.xclient.window, w.win());
  EXPECT_EQ(e.xclient.data.l[0], IconicState);
}

// activate sends _NET_ACTIVE_WINDOW with source indication 1, a normal application in EWMH, and
// timestamp 0. After the raise, a sorts to the front of the list that sortByStacking returns.
TEST_F(TXWindowTest, ActivateRaisesAndAsksForActivation) {
  tx::TXWindow a(10, 10), b(10, 10);
  a.map();
  b.map();
  txtest::Peer peer;
  XSelectInput(peer.display, peer.root, SubstructureNotifyMask);
  XSync(tx::display, False);
  XSync(peer.display, False);
  a.activate();
  XFlush(tx::display);
  XEvent e;
  ASSERT_TRUE(peer.waitFor(&e, [](const XEvent& ev) { return ev.type == ClientMessage; }));
  EXPECT_EQ(e.xclient.message_type, peer.atom("_NET_ACTIVE_WINDOW"));
  EXPECT_EQ(e.xclient.window, a.win());
  EXPECT_EQ(e.xclient.data.l[0], 1);
  EXPECT_EQ(e.xclient.data.l[1], 0);
  std::vector<Window> order = {a.win(), b.win()};
  tx::sortByStacking(order);
  EXPECT_EQ(order.front(), a.win());
}

TEST_F(TXWindowTest, InputFocusToAVanishedViewIsTrapped) {
  plat::LogCapture capture("ErrorCatcher", 100);
  tx::TXWindow w(10, 10);
  // An unmapped window sends no focus request, so nothing is logged.
  w.takeInputFocus(CurrentTime);  // unmapped: nothing asked
  XSync(tx::display, False);
  EXPECT_TRUE(capture.lines().empty());
  w.map();
  w.takeInputFocus(CurrentTime);
  Window focus;
  int revert;
  XGetInputFocus(tx::display, &focus, &revert);
  EXPECT_EQ(focus, w.win());
  // Unmapped behind the layer's back: the request fails with BadMatch.
  txtest::Peer peer;
  XUnmapWindow(peer.display, w.win());
  XSync(peer.display, False);
  w.takeInputFocus(CurrentTime);
  EXPECT_TRUE(capture.contains("BadMatch"));
}

// Sizes below 1 clamp to 1, and a request equal to the current size is skipped. 10 x 10 to 0 x 0
// gives 1 x 1 and one notification; {1, 1} and {-5, 1} both land on 1 x 1 and add none.
TEST_F(TXWindowTest, ResizeClampsSkipsEqualSizesAndNotifies) {
  Sizes w(10, 10);
  w.resize({0, 0});
  EXPECT_EQ(w.width(), 1);
  EXPECT_EQ(w.height(), 1);
  EXPECT_EQ(attributes(w.win()).width, 1);
  w.resize({1, 1});
  w.resize({-5, 1});
  EXPECT_EQ(w.resizes.size(), 1u);
  w.resize({40, 30});
  EXPECT_EQ(w.resizes.back(), rfb::Point(40, 30));
  EXPECT_EQ(attributes(w.win()).height, 30);
}

// The peer's resize is already in the queue. resize consumes that ConfigureNotify, finds the size
// already matches, sends no request, and notifies once. No further ConfigureNotify is left queued.
TEST_F(TXWindowTest, ResizeTakesTheQueuedConfigureNotifyFirst) {
  Sizes w(10, 10);
  w.addEventMask(StructureNotifyMask);
  txtest::sync();
  txtest::Peer peer;
  XResizeWindow(peer.display, w.win(), 50, 60);  // the layer has not heard of it yet
  XSync(peer.display, False);
  w.resize({50, 60});
  // The queued change reached the size asked for: no second resize request,
  // but the new size is announced once.
  EXPECT_EQ(w.resizes, std::vector<rfb::Point>{rfb::Point(50, 60)});
  EXPECT_EQ(w.width(), 50);
  XSync(tx::display, False);
  XEvent e;
  EXPECT_FALSE(XCheckTypedWindowEvent(tx::display, w.win(), ConfigureNotify, &e));
}

// recordSize clamps {120, 0} to 120 x 1 and notifies without sending a request. A ConfigureNotify
// from a move still reports 1 x 1, but the recorded size stands. The next resize to the same size
// must still reach the server, and it notifies again. Only after that is an equal size a no-op.
TEST_F(TXWindowTest, RecordedSizeReachesTheServerWithTheNextResizeEvenWhenEqual) {
  Sizes w(1, 1);
  w.addEventMask(StructureNotifyMask);
  w.recordSize({120, 0});
  EXPECT_EQ(w.resizes, std::vector<rfb::Point>{rfb::Point(120, 1)});
  EXPECT_TRUE(w.isSizeOnlyRecorded());
  EXPECT_EQ(attributes(w.win()).width, 1);  // no request went out
  // A move reports the server's 1 x 1; the recorded size stands.
  XMoveWindow(tx::display, w.win(), 30, 40);
  txtest::sync();
  EXPECT_EQ(w.width(), 120);
  EXPECT_EQ(w.resizes.size(), 1u);
  w.resize({120, 1});
  EXPECT_FALSE(w.isSizeOnlyRecorded());
  EXPECT_EQ(attributes(w.win()).width, 120);
  EXPECT_EQ(w.resizes, (std::vector<rfb::Point>{{120, 1}, {120, 1}}));
  w.resize({120, 1});  // known to the server now: nothing to do
  txtest::sync();
  EXPECT_EQ(w.width(), 120);
  EXPECT_EQ(w.resizes.size(), 2u);
}

// Resizing a fixed-size window moves both min and max hints to the new 200 x 150 instead of
// holding the old size.
TEST_F(TXWindowTest, FixedSizeWindowStaysFixedAtItsNewSize) {
  Sizes w(100, 100);
  w.setupToplevel("fixed");
  w.setFixedSize(true);
  w.resize({200, 150});
  EXPECT_EQ(w.resizes, std::vector<rfb::Point>{rfb::Point(200, 150)});
  txtest::Peer peer;
  XSizeHints h = normalHints(peer, w.win());
  EXPECT_EQ(h.flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
  EXPECT_EQ(h.min_width, 200);
  EXPECT_EQ(h.max_width, 200);
  EXPECT_EQ(h.min_height, 150);
  EXPECT_EQ(h.max_height, 150);
  EXPECT_TRUE(w.isFixedSize());
}

TEST_F(TXWindowTest, RootPositionIsTheOriginOnTheScreen) {
  tx::TXWindow top(100, 100);
  tx::TXWindow child(10, 10, &top);
  XMoveWindow(tx::display, top.win(), 300, 200);
  XMoveWindow(tx::display, child.win(), 7, 9);
  EXPECT_EQ(top.rootPosition(), rfb::Point(300, 200));
  // The child's root position adds its offset to its parent's: (300 + 7, 200 + 9).
  EXPECT_EQ(child.rootPosition(), rfb::Point(307, 209));
}

// Grabs are checked against the server: another client cannot take a grab
// that the layer holds.
class TXWindowGrab : public txtest::XTest {
protected:
  // Each grab test gets its own second connection, which probes whether a grab is free.
  void SetUp() override {
    txtest::XTest::SetUp();
    peerConnection_ = std::make_unique<txtest::Peer>();
  }
  // Whether the second client could take the grab now (it lets go at once).
  bool peerCanGrab(bool pointer) {
    // Syncs the layer first, so its grab or ungrab has reached the server before the second client
    // tries.
    XSync(tx::display, False);
    Display* d = peer().display;
    int r = pointer ? XGrabPointer(d, peer().root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                                   CurrentTime)
                    : XGrabKeyboard(d, peer().root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (r == GrabSuccess) {
      if (pointer)
        XUngrabPointer(d, CurrentTime);
      else
        XUngrabKeyboard(d, CurrentTime);
    }
    XSync(d, False);
    return r == GrabSuccess;
  }
  bool peerCanGrabPointer() { return peerCanGrab(true); }
  bool peerCanGrabKeyboard() { return peerCanGrab(false); }
  txtest::Peer& peer() { return *peerConnection_; }
  std::unique_ptr<txtest::Peer> peerConnection_;
};

// Arguments are pointer, then keyboard. The dialog holds only the keyboard. The newer popup takes
// both. Releasing the popup hands the keyboard back to the dialog, and the pointer goes free.
TEST_F(TXWindowGrab, NewerPopupHoldsBothAndTheKeyboardGoesBackToTheDialog) {
  tx::TXWindow dialog(50, 50), popup(20, 20, nullptr, 0, true);
  dialog.map();
  popup.map();
  XSync(tx::display, False);
  dialog.setGrab(false, true, None, true);
  EXPECT_EQ(tx::getKeyboardGrabWindow(), &dialog);
  EXPECT_FALSE(peerCanGrabKeyboard());
  EXPECT_TRUE(peerCanGrabPointer());

  popup.setGrab(true, true, None, true);
  EXPECT_EQ(tx::getKeyboardGrabWindow(), &popup);
  EXPECT_EQ(tx::getPointerGrabWindow(), &popup);
  EXPECT_FALSE(peerCanGrabPointer());

  popup.setGrab(false, false, None, true);
  EXPECT_EQ(tx::getKeyboardGrabWindow(), &dialog);
  EXPECT_EQ(tx::getPointerGrabWindow(), nullptr);
  EXPECT_TRUE(peerCanGrabPointer());
  EXPECT_FALSE(peerCanGrabKeyboard());
  dialog.setGrab(false, false, None, true);
  EXPECT_TRUE(peerCanGrabKeyboard());
}

// An unmapped window's grab is neither recorded nor taken. Destroying a mapped window that holds
// the pointer frees it on the server and in the layer.
TEST_F(TXWindowGrab, OnlyMappedWindowsHoldGrabsAndDestructionReleasesThem) {
  tx::TXWindow hidden(10, 10);
  hidden.setGrab(true, true, None, true);
  EXPECT_EQ(tx::getPointerGrabWindow(), nullptr);
  EXPECT_TRUE(peerCanGrabPointer());
  {
    tx::TXWindow shown(10, 10);
    shown.map();
    XSync(tx::display, False);
    shown.setGrab(true, false, None, true);
    EXPECT_FALSE(peerCanGrabPointer());
  }
  EXPECT_EQ(tx::getPointerGrabWindow(), nullptr);
  EXPECT_TRUE(peerCanGrabPointer());
  hidden.setGrab(false, false, None, true);
}

// With _NoGrab set, the layer's list still names the popup as holder of both grabs, but the server
// stays free for other clients.
TEST_F(TXWindowGrab, NoGrabKeepsTheServerOutButTheListStillDecides) {
  plat::ConfigTestGuard guard;
  plat::Configuration::global().setParam("_NoGrab", "1", 10);
  tx::TXWindow popup(10, 10);
  popup.map();
  XSync(tx::display, False);
  popup.setGrab(true, true, None, true);
  EXPECT_EQ(tx::getPointerGrabWindow(), &popup);
  EXPECT_EQ(tx::getKeyboardGrabWindow(), &popup);
  EXPECT_TRUE(peerCanGrabPointer());
  EXPECT_TRUE(peerCanGrabKeyboard());
  popup.setGrab(false, false, None, true);
}

// The peer holds the pointer, so the layer's XGrabPointer returns 1 (AlreadyGrabbed). That is
// logged, and the window stays recorded as the pointer holder.
TEST_F(TXWindowGrab, FailedGrabIsLoggedAndTheWishKept) {
  plat::LogCapture capture("TXWindow", 0);
  XGrabPointer(peer().display, peer().root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
               CurrentTime);
  XSync(peer().display, False);
  tx::TXWindow popup(10, 10);
  popup.map();
  XSync(tx::display, False);
  popup.setGrab(true, false, None, true);
  EXPECT_TRUE(capture.contains("XGrabPointer failed: 1"));
  EXPECT_EQ(tx::getPointerGrabWindow(), &popup);
  XUngrabPointer(peer().display, CurrentTime);
  XSync(peer().display, False);
  popup.setGrab(false, false, None, true);
}

// The active window is read from the root's _NET_ACTIVE_WINDOW; 0 when the property is absent. The
// property is deleted afterwards so other tests start without it.
TEST_F(TXWindowTest, ActiveWindowIsReadFromTheRoot) {
  txtest::Peer peer;
  Atom active = peer.atom("_NET_ACTIVE_WINDOW");
  XDeleteProperty(peer.display, peer.root, active);
  XSync(peer.display, False);
  EXPECT_EQ(tx::getActiveWindow(), 0u);
  long id = 0x123456;
  XChangeProperty(peer.display, peer.root, active, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&id), 1);
  XSync(peer.display, False);
  EXPECT_EQ(tx::getActiveWindow(), 0x123456u);
  XDeleteProperty(peer.display, peer.root, active);
  XSync(peer.display, False);
}

TEST_F(TXWindowTest, BevelHasItsFillEdgesAndStaircase) {
  tx::TXWindow w(20, 12);
  w.addEventMask(ExposureMask);
  w.map();
  XEvent e;
  // Waits for the first Expose, so the drawing is not painted over by the window's initial clear.
  XWindowEvent(tx::display, w.win(), ExposureMask, &e);
  GC gc = XCreateGC(tx::display, w.win(), 0, nullptr);
  XColor red{}, white{};
  red.red = 0xffff;
  white.red = white.green = white.blue = 0xffff;
  tx::allocColours(&red, 1);
  tx::allocColours(&white, 1);
  w.drawBevel(gc, 0, 0, 20, 12, 2, red.pixel, white.pixel, tx::defaultFgPixel);
  XFreeGC(tx::display, gc);
  testsupport::Screenshot shot = testsupport::grabWindow(tx::display, w.win());
  testsupport::savePng(shot, "TXWindow-bevel");
  const uint32_t R = 0xff0000, W = 0xffffff, K = 0x000000;
  // Row by row; the bottom-right staircase is drawn last.
  const uint32_t expected[12][20] = {
      {W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W},
      {W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, K},
      {W, W, R, R, R, R, R, R, R, R, R, R, R, R, R, R, R, R, K, K},
      {W, W, R, R, R, R, R, R, R, R, R, R, R, R, R, R, R, R, K, K},
      {W, W, R, R, R, R, R, R, R, R, R, R, R, R, R, R, R, R, K, K},
      {W, W, R, R, R, R, R, R, R, R, R, R, R, R, R, R, R, R, K, K},
      {W, W, R, R, R, R, R, R, R, R, R, R, R, R, R, R, R, R, K, K},
      {W, W, R, R, R, R, R, R, R, R, R, R, R, R, R, R, R, R, K, K},
      {W, W, R, R, R, R, R, R, R, R, R, R, R, R, R, R, R, R, K, K},
      {W, W, R, R, R, R, R, R, R, R, R, R, R, R, R, R, R, R, K, K},
      {W, K, K, K, K, K, K, K, K, K, K, K, K, K, K, K, K, K, K, K},
      {K, K, K, K, K, K, K, K, K, K, K, K, K, K, K, K, K, K, K, K},
  };
  for (int y = 0; y < 12; y++) {
    for (int x = 0; x < 20; x++)
      EXPECT_EQ(shot.at(x, y), expected[y][x]) << x << "," << y;
  }
}

using TXWindowDeathTest = txtest::XTest;

// A second createWindow on a window that already has a server window aborts with the "!win_"
// check. The threadsafe style runs the statement in a freshly started child process.
TEST_F(TXWindowDeathTest, CreatingTheWindowTwiceIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        tx::TXWindow w(10, 10);
        w.createWindow(nullptr, 0, 0, tx::colormap, CopyFromParent, nullptr);
      },
      "!win_");
}

}  // namespace
