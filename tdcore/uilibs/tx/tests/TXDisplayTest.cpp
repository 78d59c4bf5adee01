/*
 * Tests the display layer of tx on a shared virtual X server. It covers the display, colormap,
 * font and GC set up on opening, and opening twice or failing to open. It also covers the atom
 * accessors and their name cache, reading and writing window properties within a size limit, and
 * client messages. Further tests exercise helpers for the pointer, decoration size, display
 * number, GCs, window tree walks, stacking order, pixel formats, server time and colour
 * allocation. TXDisplayParameters reopens the display after setting configuration parameters,
 * while the depth-8 and depth-16 tests switch servers and switch back. A second connection,
 * txtest::Peer, checks what the server itself holds.
 */
#include "TxTestUtil.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"
#include "plat/LogCapture.h"
#include "tx/TXWindow.h"

namespace {

using TXDisplayTest = txtest::XTest;

TEST_F(TXDisplayTest, OpenDisplayHoldsTheScreensRootColormapAndGC) {
  ASSERT_NE(tx::display, nullptr);
  EXPECT_EQ(tx::root, DefaultRootWindow(tx::display));
  EXPECT_EQ(tx::colormap, DefaultColormap(tx::display, DefaultScreen(tx::display)));
  ASSERT_NE(tx::defaultFontStruct, nullptr);
  // The default font id comes from the loaded font structure, and the default GC uses it together
  // with the default pixels.
  EXPECT_EQ(tx::defaultFont, tx::defaultFontStruct->fid);
  XGCValues values;
  ASSERT_TRUE(XGetGCValues(tx::display, tx::defaultGC, GCForeground | GCBackground | GCFont, &values));
  EXPECT_EQ(values.foreground, tx::defaultFgPixel);
  EXPECT_EQ(values.background, tx::defaultBgPixel);
  EXPECT_EQ(values.font, tx::defaultFont);
}

TEST_F(TXDisplayTest, DefaultPixelsAreBlackAndGreyBBBB) {
  XColor colours[2];
  colours[0].pixel = tx::defaultFgPixel;
  colours[1].pixel = tx::defaultBgPixel;
  XQueryColors(tx::display, tx::colormap, colours, 2);
  // Black means all three channels are zero, so their OR is zero.
  EXPECT_EQ(colours[0].red | colours[0].green | colours[0].blue, 0);
  // The grey is 0xBBBB in each 16-bit channel.
  EXPECT_EQ(colours[1].red, 0xBBBB);
  EXPECT_EQ(colours[1].green, 0xBBBB);
  EXPECT_EQ(colours[1].blue, 0xBBBB);
}

TEST_F(TXDisplayTest, RootSelectsPropertyChangesForTheCutBufferWatcher) {
  XWindowAttributes attr;
  ASSERT_TRUE(XGetWindowAttributes(tx::display, tx::root, &attr));
  // The layer's own connection has PropertyChangeMask selected on the root.
  EXPECT_TRUE(attr.your_event_mask & PropertyChangeMask);
}

TEST_F(TXDisplayTest, SecondInitChangesNothingEvenWithAnotherName) {
  Display* before = tx::display;
  std::string env = getenv("DISPLAY");
  // Once a display is open, initDisplay returns without opening :4711 or changing DISPLAY.
  tx::initDisplay(":4711");
  EXPECT_EQ(tx::display, before);
  EXPECT_EQ(std::string(getenv("DISPLAY")), env);
}

TEST(TXDisplayOpen, FailureAfterTheRetryNamesTheDisplay) {
  txtest::useServer();
  // Drops the open display so that initDisplay really tries to connect.
  tx::resetDisplayForTests();
  std::string saved = getenv("DISPLAY");
  // Cleared so that the check below shows the failed attempt set it.
  unsetenv("XAUTHLOCALHOSTNAME");
  try {
    tx::initDisplay(":65000");
    FAIL() << "opened";
  } catch (const plat::Exception& e) {
    // The message quotes the name that was asked for.
    EXPECT_STREQ(e.message(), "unable to open display \":65000\"");
  }
  // After the first failure the retry has set XAUTHLOCALHOSTNAME to localhost, and it stays set
  // when the retry fails too.
  ASSERT_NE(getenv("XAUTHLOCALHOSTNAME"), nullptr);
  EXPECT_STREQ(getenv("XAUTHLOCALHOSTNAME"), "localhost");

  unsetenv("DISPLAY");
  try {
    tx::initDisplay(nullptr);
    FAIL() << "opened";
  } catch (const plat::Exception& e) {
    // With no name and no DISPLAY, the message shows empty quotes, and tx::display stays null.
    EXPECT_STREQ(e.message(), "unable to open display \"\"");
  }
  EXPECT_EQ(tx::display, nullptr);
  // Restores the environment and reopens the shared server for the tests that follow.
  unsetenv("XAUTHLOCALHOSTNAME");
  setenv("DISPLAY", saved.c_str(), 1);
  txtest::useServer();
  EXPECT_NE(tx::display, nullptr);
}

// Pairs an atom accessor with the name it must intern.
struct AtomCase {
  Atom (*accessor)();
  const char* name;
};

TEST_F(TXDisplayTest, EveryAtomAccessorInternsItsName) {
  const AtomCase cases[] = {
      {tx::atomWmProtocols, "WM_PROTOCOLS"},
      {tx::atomWmDeleteWindow, "WM_DELETE_WINDOW"},
      {tx::atomWmTakeFocus, "WM_TAKE_FOCUS"},
      {tx::atomWmChangeState, "WM_CHANGE_STATE"},
      {tx::atomWmState, "WM_STATE"},
      {tx::atomTimestamp, "TIMESTAMP"},
      {tx::atomTargets, "TARGETS"},
      {tx::atomSelectionString, "SELECTION_STRING"},
      {tx::atomClipboard, "CLIPBOARD"},
      {tx::atomIncr, "INCR"},
      {tx::atomUtf8String, "UTF8_STRING"},
      {tx::atomNetWmName, "_NET_WM_NAME"},
      {tx::atomNetWmIcon, "_NET_WM_ICON"},
      {tx::atomNetWmIconName, "_NET_WM_ICON_NAME"},
      {tx::atomNetWmPid, "_NET_WM_PID"},
      {tx::atomNetWmState, "_NET_WM_STATE"},
      {tx::atomNetWmStateAbove, "_NET_WM_STATE_ABOVE"},
      {tx::atomNetWmStateHidden, "_NET_WM_STATE_HIDDEN"},
      {tx::atomNetWmStateFullscreen, "_NET_WM_STATE_FULLSCREEN"},
      {tx::atomNetWmMoveResize, "_NET_WM_MOVERESIZE"},
      {tx::atomNetActiveWindow, "_NET_ACTIVE_WINDOW"},
      {tx::atomNetCurrentDesktop, "_NET_CURRENT_DESKTOP"},
      {tx::atomNetSupportingWmCheck, "_NET_SUPPORTING_WM_CHECK"},
      {tx::atomNetSupported, "_NET_SUPPORTED"},
      {tx::atomNetWorkarea, "_NET_WORKAREA"},
      {tx::atomMotifWmHints, "_MOTIF_WM_HINTS"},
      {tx::atomMitPriorityColors, "_MIT_PRIORITY_COLORS"},
      {tx::atomMotifWmInfo, "_MOTIF_WM_INFO"},
  };
  txtest::Peer peer;
  std::set<Atom> seen;
  for (const AtomCase& c : cases) {
    Atom a = c.accessor();
    // The peer interns the name on its own connection, so equality shows that the accessor's atom
    // is the server's.
    EXPECT_EQ(a, peer.atom(c.name)) << c.name;
    // A second call returns the same atom, and atomName maps the atom back to its name.
    EXPECT_EQ(c.accessor(), a) << c.name;
    EXPECT_STREQ(tx::atomName(a), c.name);
    seen.insert(a);
  }
  // All 28 accessors give distinct atoms.
  EXPECT_EQ(seen.size(), 28u);
}

TEST_F(TXDisplayTest, AtomNamesAreAskedOnceAndUnknownAtomsAreHarmless) {
  const char* first = tx::atomName(XA_PRIMARY);
  EXPECT_STREQ(first, "PRIMARY");
  // NextRequest is the serial of the next request. It does not move, so the second lookup is
  // answered from the cache without a request.
  unsigned long before = NextRequest(tx::display);
  EXPECT_EQ(tx::atomName(XA_PRIMARY), first);
  EXPECT_EQ(NextRequest(tx::display), before);
  // An atom the server does not know gives a placeholder with its number in decimal (0x7ffffff0 is
  // 2147483632) rather than an error.
  EXPECT_STREQ(tx::atomName(0x7ffffff0), "<unknown atom 2147483632>");
}

TEST_F(TXDisplayTest, PropertiesRoundTripAndReadsCheckTheType) {
  tx::TXWindow w(10, 10);
  Atom prop = XInternAtom(tx::display, "TD_TEST_PROP", False);
  // Format 32 data goes to Xlib as an array of long, one per item.
  long values[3] = {7, -1, 0x12345678};
  tx::setProperty(w.win(), prop, XA_CARDINAL, 32, values, 3);

  // AnyPropertyType accepts the property whatever its type and reports the type and format found.
  tx::WindowProperty any(w.win(), prop, AnyPropertyType, false);
  ASSERT_TRUE(any.ok);
  EXPECT_EQ(any.type, XA_CARDINAL);
  EXPECT_EQ(any.format, 32);
  ASSERT_EQ(any.nItems, 3u);
  EXPECT_EQ(any.longs()[0], 7);
  EXPECT_EQ(any.longs()[2], 0x12345678);

  tx::WindowProperty wrongType(w.win(), prop, XA_STRING, false);
  // Asking for a type that does not match leaves ok false.
  EXPECT_FALSE(wrongType.ok);

  uint32_t first = 0;
  // getCardinalProperty returns the first item, and only when the type matches.
  EXPECT_TRUE(tx::getCardinalProperty(w.win(), prop, XA_CARDINAL, &first));
  EXPECT_EQ(first, 7u);
  EXPECT_FALSE(tx::getCardinalProperty(w.win(), prop, XA_WINDOW, &first));

  // A read with delete set still succeeds, and it removes the property.
  tx::WindowProperty deleting(w.win(), prop, XA_CARDINAL, true);
  EXPECT_TRUE(deleting.ok);
  tx::WindowProperty gone(w.win(), prop, AnyPropertyType, false);
  // A missing property reads as ok, with type None and no items, but getCardinalProperty fails on
  // it.
  EXPECT_TRUE(gone.ok);
  EXPECT_EQ(gone.type, static_cast<Atom>(None));
  EXPECT_EQ(gone.nItems, 0u);
  EXPECT_FALSE(tx::getCardinalProperty(w.win(), prop, XA_CARDINAL, &first));
}

// A property is read to its end however long it is (the first request asks
// for 256 KiB), or, beyond the reader's limit, not at all.
TEST_F(TXDisplayTest, PropertiesAreReadToTheirEndOrNotAtAll) {
  struct Case {
    const char* name;
    int format;
    int items;
    unsigned long maxBytes;
    bool deleteAfterRead;
    bool whole;
  };
  // Sizes in bytes: 1 MiB + 3 = 1048579, 300000 longs are 1200000 and 200000 shorts are 400000,
  // all read whole under kMaxBytes. The limit cases are 1000 bytes against 1000, 1001 and 300000
  // bytes one over, and 70000 longs = 280000 bytes against 279999.
  const Case cases[] = {
      {"1 MiB of bytes, deleted", 8, (1 << 20) + 3, tx::WindowProperty::kMaxBytes, true, true},
      {"300,000 longs", 32, 300000, tx::WindowProperty::kMaxBytes, false, true},
      {"200,000 shorts, deleted", 16, 200000, tx::WindowProperty::kMaxBytes, true, true},
      {"exactly the limit", 8, 1000, 1000, true, true},
      {"one byte over the limit, deleted", 8, 1001, 1000, true, false},
      {"long and over the limit, kept", 8, 300000, 299999, false, false},
      {"longs over the limit", 32, 70000, 279999, false, false},
  };
  tx::TXWindow w(10, 10);
  const Atom prop = XInternAtom(tx::display, "TD_LONG_PROP", False);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<unsigned char> bytes;
    std::vector<short> shorts;
    std::vector<long> longs;
    for (int i = 0; i < c.items; i++) {
      // Each format gets values that change with the index, so a chunk read from the wrong offset
      // would not compare equal.
      bytes.push_back(static_cast<unsigned char>(i * 7 % 251));
      shorts.push_back(static_cast<short>(i % 30011));
      longs.push_back(i ^ 0x5a5a5a);
    }
    const void* data = c.format == 8 ? static_cast<const void*>(bytes.data())
                       : c.format == 16 ? static_cast<const void*>(shorts.data())
                                        : static_cast<const void*>(longs.data());
    // setProperty takes a count of items, not of bytes.
    tx::setProperty(w.win(), prop, XA_INTEGER, c.format, data, c.items);

    // maxBytes caps the total size of the property, and beyond it nothing is returned.
    tx::WindowProperty p(w.win(), prop, XA_INTEGER, c.deleteAfterRead, c.maxBytes);
    EXPECT_EQ(p.ok, c.whole);
    EXPECT_EQ(p.tooLarge, !c.whole);
    EXPECT_EQ(p.type, static_cast<Atom>(XA_INTEGER));
    EXPECT_EQ(p.format, c.format);
    if (c.whole) {
      ASSERT_EQ(p.nItems, static_cast<unsigned long>(c.items));
      EXPECT_EQ(p.bytesAfter, 0u);
      if (c.format == 8)
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), p.data));
      else if (c.format == 16)
        EXPECT_TRUE(std::equal(shorts.begin(), shorts.end(), reinterpret_cast<const short*>(p.data)));
      else
        EXPECT_TRUE(std::equal(longs.begin(), longs.end(), p.longs()));
    } else {
      // A property over the limit gives no data and no items, but bytesAfter holds its whole size,
      // items times bytes per item: 70000 x 4 = 280000.
      EXPECT_EQ(p.data, nullptr);
      EXPECT_EQ(p.nItems, 0u);
      EXPECT_EQ(p.bytesAfter, static_cast<unsigned long>(c.items) * (c.format / 8));
    }
    Atom left = None;
    int format = 0;
    unsigned long n = 0, rest = 0;
    unsigned char* none = nullptr;
    // A zero-length read only shows whether the property still exists, with type None when it does
    // not.
    XGetWindowProperty(tx::display, w.win(), prop, 0, 0, False, AnyPropertyType, &left, &format, &n, &rest, &none);
    if (none)
      XFree(none);
    // The property is deleted as deleteAfterRead asks, even when it was too large to read.
    EXPECT_EQ(left != None, !c.deleteAfterRead) << "the property is deleted as asked";
    // Removed so that the next case starts without the property.
    XDeleteProperty(tx::display, w.win(), prop);
  }
}

TEST_F(TXDisplayTest, CardinalReadNeedsFormat32AndAnItem) {
  tx::TXWindow w(10, 10);
  Atom prop = XInternAtom(tx::display, "TD_TEST_PROP8", False);
  // Format 8 fails even though the type matches.
  tx::setProperty(w.win(), prop, XA_CARDINAL, 8, "ab", 2);
  uint32_t out = 99;
  EXPECT_FALSE(tx::getCardinalProperty(w.win(), prop, XA_CARDINAL, &out));
  // Format 32 with zero items fails as well, and out keeps 99.
  tx::setProperty(w.win(), prop, XA_CARDINAL, 32, nullptr, 0);
  EXPECT_FALSE(tx::getCardinalProperty(w.win(), prop, XA_CARDINAL, &out));
  EXPECT_EQ(out, 99u);
}

TEST_F(TXDisplayTest, RootClientMessageReachesClientsWatchingTheRoot) {
  txtest::Peer peer;
  // The peer selects SubstructureNotify on the root. Receiving the message shows that the layer
  // sent it to the root with a mask that includes it.
  XSelectInput(peer.display, peer.root, SubstructureNotifyMask);
  XSync(peer.display, False);
  tx::TXWindow w(10, 10);
  Atom type = XInternAtom(tx::display, "TD_TEST_MESSAGE", False);
  tx::sendRootClientMessage(w.win(), type, 1, 2, 3, 4, 5);
  XFlush(tx::display);
  XEvent e;
  ASSERT_TRUE(peer.waitFor(&e, [](const XEvent& ev) { return ev.type == ClientMessage; }));
  EXPECT_TRUE(e.xclient.send_event);
  // The event's window is the window the message is about, not the root it was sent to.
  EXPECT_EQ(e.xclient.window, w.win());
  EXPECT_EQ(e.xclient.message_type, type);
  EXPECT_EQ(e.xclient.format, 32);
  // The five data arguments land in data.l[0] to data.l[4] as 1 to 5.
  for (int i = 0; i < 5; i++)
    EXPECT_EQ(e.xclient.data.l[i], i + 1);
}

TEST_F(TXDisplayTest, ClientMessageGoesToTheDestinationWithTheMask) {
  txtest::Peer peer;
  Window target = XCreateSimpleWindow(peer.display, peer.root, 0, 0, 5, 5, 0, 0, 0);
  XSelectInput(peer.display, target, StructureNotifyMask);
  XSync(peer.display, False);
  Atom type = XInternAtom(tx::display, "TD_TEST_MESSAGE", False);
  // Sent to target with StructureNotifyMask, which the peer selected there. The event's window
  // field carries 0x4321 and the first data long carries 9.
  tx::sendClientMessage(target, StructureNotifyMask, 0x4321, type, 9);
  XFlush(tx::display);
  XEvent e;
  ASSERT_TRUE(peer.waitFor(&e, [](const XEvent& ev) { return ev.type == ClientMessage; }));
  EXPECT_EQ(e.xclient.window, 0x4321u);
  EXPECT_EQ(e.xclient.data.l[0], 9);
}

TEST_F(TXDisplayTest, PointerPositionIsInRootCoordinates) {
  // Warping relative to the root puts the pointer at (123, 456) in root coordinates.
  XWarpPointer(tx::display, None, tx::root, 0, 0, 0, 0, 123, 456);
  EXPECT_EQ(tx::queryPointer(), rfb::Point(123, 456));
}

TEST_F(TXDisplayTest, DecorationSizeFollowsItsParameters) {
  // Defaults to 6 wide and 24 high until WMDecorationWidth and WMDecorationHeight are set.
  EXPECT_EQ(tx::getWMDecorationSize(), rfb::Point(6, 24));
  plat::ConfigTestGuard guard;
  plat::Configuration::global().setParam("WMDecorationWidth", "10", 10);
  plat::Configuration::global().setParam("WMDecorationHeight", "31", 10);
  EXPECT_EQ(tx::getWMDecorationSize(), rfb::Point(10, 31));
}

TEST(TXDisplayNumber, ParsesTheNumberBetweenColonAndDot) {
  const struct {
    const char* name;
    int number;
  } cases[] = {
      {":0", 0},         {"host:10.0", 10}, {":x", -1},   {"unix:5.1", 5}, {"decnet::3", 3},
      {":12", 12},       {":1a", -1},       {"", -1},     {":", -1},       {"host", -1},
      {":.0", -1},       {nullptr, -1},     {":7.", 7},   {":-1", -1},     {":99999999999", -1},
  };
  // Digits after the colon, up to a dot or the end, are read: decnet::3 gives 3 and :7. gives 7.
  // Letters, a minus sign, missing digits, a missing colon, a null name or a value too large for
  // int give -1.
  for (const auto& c : cases)
    EXPECT_EQ(tx::parseDisplayNumber(c.name), c.number) << (c.name ? c.name : "(null)");
}

TEST_F(TXDisplayTest, DisplayNumberIsTheServers) {
  // Agrees with the number of the display the shared server was started on.
  EXPECT_EQ(tx::getDisplayNumber(), testsupport::XvfbServer::shared().displayNumber());
}

TEST_F(TXDisplayTest, CreatedGCDrawsIntoInferiorsWithoutExposures) {
  // IncludeInferiors lets drawing through this GC cover child windows, and graphics exposures are
  // off.
  GC gc = tx::createGC(tx::root);
  XGCValues values;
  ASSERT_TRUE(XGetGCValues(tx::display, gc, GCSubwindowMode | GCGraphicsExposures, &values));
  EXPECT_EQ(values.subwindow_mode, IncludeInferiors);
  EXPECT_FALSE(values.graphics_exposures);
  XFreeGC(tx::display, gc);
}

struct Collect : tx::WindowVisitor {
  // Returning false stops the walk, and a stopAt of 0 lets it run to the end.
  bool visit(Window w) override {
    seen.push_back(w);
    return w != stopAt;
  }
  std::vector<Window> seen;
  Window stopAt = 0;
};

TEST_F(TXDisplayTest, WalksVisitChildrenBottomFirstAndStopOnFalse) {
  tx::TXWindow top(50, 50);
  // Each new sibling is stacked above the earlier ones, so bottom first the order is a, b, c.
  tx::TXWindow a(5, 5, &top), b(5, 5, &top), c(5, 5, &top);
  tx::TXWindow a1(2, 2, &a);

  Collect flat;
  EXPECT_TRUE(tx::walkWindowTree(flat, top.win(), false));
  // Without recursion, only the direct children are visited.
  EXPECT_EQ(flat.seen, (std::vector<Window>{a.win(), b.win(), c.win()}));

  Collect deep;
  EXPECT_TRUE(tx::walkWindows(deep, top.win(), true));
  // A recursive walk goes depth first, so a1 comes right after its parent a.
  EXPECT_EQ(deep.seen, (std::vector<Window>{a.win(), a1.win(), b.win(), c.win()}));

  Collect stopping;
  stopping.stopAt = a1.win();
  // Stopping at a1 makes the walk return false, with nothing visited after it.
  EXPECT_FALSE(tx::walkWindowTree(stopping, top.win(), true));
  EXPECT_EQ(stopping.seen, (std::vector<Window>{a.win(), a1.win()}));

  Collect leaf;
  EXPECT_TRUE(tx::walkWindowTree(leaf, c.win(), true));
  // A window with no children visits nothing and returns true.
  EXPECT_TRUE(leaf.seen.empty());

  Collect fromRoot;  // window 0 stands for the root
  EXPECT_TRUE(tx::walkWindows(fromRoot, 0, false));
  EXPECT_NE(std::find(fromRoot.seen.begin(), fromRoot.seen.end(), top.win()), fromRoot.seen.end());
  // From the root without recursion, top is visited but its child a is not.
  EXPECT_EQ(std::find(fromRoot.seen.begin(), fromRoot.seen.end(), a.win()), fromRoot.seen.end());
}

TEST_F(TXDisplayTest, WalkOfAVanishedWindowIsHarmlessInsideTheTrap) {
  plat::LogCapture capture("ErrorCatcher", 100);
  Window gone;
  {
    tx::TXWindow w(5, 5);
    gone = w.win();
  }
  Collect visitor;
  // The walk of a destroyed window returns true and visits nothing. Its BadWindow is caught and
  // logged by an ErrorCatcher rather than ending the test.
  EXPECT_TRUE(tx::walkWindows(visitor, gone, true));
  EXPECT_TRUE(visitor.seen.empty());
  EXPECT_TRUE(capture.contains("BadWindow"));
}

TEST_F(TXDisplayTest, StackingOrderIsTopmostFirstAndSkipsWindowsInsideUnmappedOnes) {
  tx::TXWindow a(5, 5), b(5, 5), c(5, 5), unmapped(5, 5);
  a.map();
  b.map();
  c.map();
  XRaiseWindow(tx::display, a.win());  // bottom to top: b, c, unmapped, a
  std::vector<Window> windows = {b.win(), a.win(), unmapped.win(), c.win()};
  // Sorted topmost first, the order is a, unmapped, c, b. Top-level windows keep their place
  // whether mapped or not.
  tx::sortByStacking(windows);
  EXPECT_EQ(windows, (std::vector<Window>{a.win(), unmapped.win(), c.win(), b.win()}));

  // The walk descends into viewable windows only.
  tx::TXWindow inner(2, 2, &b);
  tx::TXWindow hiddenInner(2, 2, &unmapped);
  // inner sits in the mapped b and hiddenInner in the unmapped window. Only inner is kept, placed
  // by b's position below c.
  windows = {inner.win(), c.win(), hiddenInner.win()};
  tx::sortByStacking(windows);
  EXPECT_EQ(windows, (std::vector<Window>{c.win(), inner.win()}));

  windows.clear();
  tx::sortByStacking(windows);
  // An empty list stays empty.
  EXPECT_TRUE(windows.empty());
}

TEST_F(TXDisplayTest, PixmapFormatOfTheScreenDepth) {
  int pad = 0;
  // For depth 24, the pixmap format is 32 bits per pixel with 32-bit scanline padding. The pad
  // pointer may be null.
  EXPECT_EQ(tx::getPixmapBitsPerPixel(24, &pad), 32);
  EXPECT_EQ(pad, 32);
  EXPECT_EQ(tx::getPixmapBitsPerPixel(24, nullptr), 32);
  for (int depth : {1, 7}) {
    try {
      // Depths 1 and 7 find no suitable pixmap format, so the call throws.
      tx::getPixmapBitsPerPixel(depth, &pad);
      FAIL() << depth;
    } catch (const plat::Exception& e) {
      EXPECT_STREQ(e.message(), "Error: couldn't find suitable pixmap format");
    }
  }
}

TEST_F(TXDisplayTest, NativeFormatOfTheTrueColourScreen) {
  int pad = 0;
  int screen = DefaultScreen(tx::display);
  rfb::PixelFormat pf = tx::getNativePixelFormat(DefaultVisual(tx::display, screen), 24, &pad);
  // A 24-bit TrueColor visual gives 32 bits per pixel, depth 24, channel maxima of 255 and shifts
  // of 16, 8 and 0.
  EXPECT_TRUE(pf.equal(rfb::PixelFormat(32, 24, false, true, 255, 255, 255, 16, 8, 0)));
  EXPECT_EQ(pad, 32);
}

TEST_F(TXDisplayTest, ColourMappedVisualsOtherThan8BitsAreRefused) {
  Visual fake = *DefaultVisual(tx::display, DefaultScreen(tx::display));
  // A copy of the default visual with its class changed to PseudoColor.
  fake.c_class = PseudoColor;
  try {
    tx::getNativePixelFormat(&fake, 24, nullptr);
    FAIL();
  } catch (const plat::Exception& e) {
    // A colour-mapped visual at depth 24 is refused, with the depth named in the message.
    EXPECT_STREQ(e.message(), "Unsupported palettized visual depth 24");
  }
}

TEST_F(TXDisplayTest, ServerTimeMovesForward) {
  Time t1 = tx::getServerTime();
  EXPECT_NE(t1, 0u);
  txtest::Peer peer;
  // The peer's property change happens after t1, so the time read next is not earlier.
  XChangeProperty(peer.display, peer.root, peer.atom("TD_TEST_TICK"), XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>("x"), 1);
  XSync(peer.display, False);
  Time t2 = tx::getServerTime();
  EXPECT_GE(t2, t1);
}

TEST_F(TXDisplayTest, AllocatedColoursOnTrueColourAreExact) {
  XColor c[2] = {};
  c[0].red = 0xffff;
  c[1].blue = 0xffff;
  // On TrueColor, full 16-bit channels give exact pixels: red 0xffff becomes 0xff0000 and blue
  // 0xffff becomes 0x0000ff.
  tx::allocColours(c, 2);
  EXPECT_EQ(c[0].pixel, 0xff0000u);
  EXPECT_EQ(c[1].pixel, 0x0000ffu);
}

// The parameters that take effect when the display opens.
class TXDisplayParameters : public ::testing::Test {
protected:
  // TearDown drops the configuration guard, then the display, then reopens the shared server for
  // later tests.
  void TearDown() override {
    guard_.reset();
    tx::resetDisplayForTests();
    txtest::useServer();
  }
  // Resets the display after useServer, so that initDisplay opens it again and reads the
  // parameters set so far.
  void reopen() {
    txtest::useServer();
    tx::resetDisplayForTests();
    tx::initDisplay(testsupport::XvfbServer::shared().displayName().c_str());
  }
  std::unique_ptr<plat::ConfigTestGuard> guard_ = std::make_unique<plat::ConfigTestGuard>();
};

TEST_F(TXDisplayParameters, OwnColormapHoldsTheGreysAndIsGivenToWindows) {
  // owncmap gives the display its own colormap. That colormap still holds the grey background
  // pixel and is set on new windows.
  plat::Configuration::global().setParam("owncmap", "1", 10);
  reopen();
  EXPECT_NE(tx::colormap, DefaultColormap(tx::display, DefaultScreen(tx::display)));
  XColor grey;
  grey.pixel = tx::defaultBgPixel;
  XQueryColor(tx::display, tx::colormap, &grey);
  EXPECT_EQ(grey.red, 0xBBBB);
  tx::TXWindow w(5, 5);
  XWindowAttributes attr;
  ASSERT_TRUE(XGetWindowAttributes(tx::display, w.win(), &attr));
  EXPECT_EQ(attr.colormap, tx::colormap);
}

TEST_F(TXDisplayParameters, XsyncMakesTheConnectionSynchronous) {
  reopen();
  // Removing the after function returns the old one, and a normal connection has none.
  EXPECT_EQ(XSetAfterFunction(tx::display, nullptr), nullptr);
  plat::Configuration::global().setParam("xsync", "1", 10);
  reopen();
  // With xsync set, the connection is synchronous, which Xlib carries out through an after
  // function. The function is put back at once.
  auto after = XSetAfterFunction(tx::display, nullptr);
  EXPECT_NE(after, nullptr);
  XSetAfterFunction(tx::display, after);
}

// An 8-bit screen whose colormap another client has filled: only its
// read-only cells can be shared.
class TXDisplayFullColormap : public ::testing::Test {
protected:
  // Each test runs on a depth-8 server and switches back to the default server afterwards.
  void SetUp() override { txtest::useServer(testsupport::XvfbOptions::depth8()); }
  void TearDown() override { txtest::useServer(); }
};

TEST_F(TXDisplayFullColormap, NearestSharedCellIsChosenAndTheOthersAreFreedAgain) {
  txtest::Peer peer;
  Colormap cmap = DefaultColormap(peer.display, 0);
  // Three shared cells of colours the server's own preset cells do not
  // hold, dark red, light grey and blue; every other free cell taken
  // read-write, so that no new colour can be had.
  auto rgb = [](int r, int g, int b) {
    // Scales 8-bit channel values to 16 bits, for example 0xFF x 257 = 0xFFFF.
    XColor c{};
    c.red = static_cast<unsigned short>(r * 257);
    c.green = static_cast<unsigned short>(g * 257);
    c.blue = static_cast<unsigned short>(b * 257);
    return c;
  };
  XColor darkRed = rgb(0x88, 0x10, 0x10), lightGrey = rgb(0xC8, 0xC8, 0xC8), blue = rgb(0x10, 0x20, 0xF0);
  // Read-only cells that any client can share.
  ASSERT_TRUE(XAllocColor(peer.display, cmap, &darkRed));
  ASSERT_TRUE(XAllocColor(peer.display, cmap, &lightGrey));
  ASSERT_TRUE(XAllocColor(peer.display, cmap, &blue));
  std::vector<unsigned long> taken;
  unsigned long pixel;
  // Takes every remaining free cell read-write, one per call, until allocation fails.
  while (XAllocColorCells(peer.display, cmap, False, nullptr, 0, &pixel, 1))
    taken.push_back(pixel);
  XSync(peer.display, False);

  // Each wanted colour lies near one shared cell. 0xCA, 0xC9, 0xC9 is 2, 1 and 1 steps from the
  // light grey, and 0x8A, 0x12, 0x10 is 2, 2 and 0 from the dark red.
  XColor want[2] = {rgb(0xCA, 0xC9, 0xC9), rgb(0x8A, 0x12, 0x10)};
  tx::allocColours(want, 2);
  // With no free cells left, the nearest read-only cell is shared instead.
  EXPECT_EQ(want[0].pixel, lightGrey.pixel);
  EXPECT_EQ(want[1].pixel, darkRed.pixel);

  // Once the peer lets go of them, the blue cell (tested, not chosen) is
  // free again, while the dark red one stays held by the layer.
  XSync(tx::display, False);
  unsigned long peerCells[2] = {blue.pixel, darkRed.pixel};
  XFreeColors(peer.display, cmap, peerCells, 2, 0);
  XSync(peer.display, False);
  std::set<unsigned long> freed;
  // Collects the cells that became free after the peer's free, and adds them to taken for the
  // cleanup.
  while (XAllocColorCells(peer.display, cmap, False, nullptr, 0, &pixel, 1)) {
    freed.insert(pixel);
    taken.push_back(pixel);
  }
  // blue was examined but not kept, so it is free again. Dark red was kept, so it stays allocated.
  EXPECT_TRUE(freed.count(blue.pixel));
  EXPECT_FALSE(freed.count(darkRed.pixel));
  // Frees the layer's two shared cells, then the peer's read-write cells and its light grey cell.
  XFreeColors(tx::display, tx::colormap, &want[0].pixel, 1, 0);
  XFreeColors(tx::display, tx::colormap, &want[1].pixel, 1, 0);
  XFreeColors(peer.display, cmap, taken.data(), static_cast<int>(taken.size()), 0);
  XFreeColors(peer.display, cmap, &lightGrey.pixel, 1, 0);
}

TEST_F(TXDisplayFullColormap, NativeFormatIsColourMapped8Bit) {
  int pad = 0;
  // On the 8-bit visual the format is 8 bits per pixel at depth 8 and colour mapped.
  rfb::PixelFormat pf = tx::getNativePixelFormat(DefaultVisual(tx::display, 0), 8, &pad);
  EXPECT_EQ(pf.bpp, 8);
  EXPECT_EQ(pf.depth, 8);
  EXPECT_FALSE(pf.trueColour);
}

TEST(TXDisplayDepth16, NativeFormatIsRgb565) {
  // A plain TEST, so it switches to a depth-16 server itself and back to the default at the end.
  txtest::useServer(testsupport::XvfbOptions::depth16());
  int pad = 0;
  rfb::PixelFormat pf = tx::getNativePixelFormat(DefaultVisual(tx::display, 0), 16, &pad);
  // 16-bit TrueColor gives RGB565: maxima of 31, 63 and 31 at shifts 11, 5 and 0.
  EXPECT_TRUE(pf.equal(rfb::PixelFormat(16, 16, false, true, 31, 63, 31, 11, 5, 0)));
  txtest::useServer();
}

}  // namespace
