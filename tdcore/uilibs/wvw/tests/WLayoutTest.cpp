/*
 * Tests of wvw::WLayout driven through a FakeHost. Each fixture builds a layout with Probe
 * children and attaches it to the host, then resets the host's damage and both logs, so every test
 * sees only its own effects. Pointer, focus and drag calls go into the layout. The tests compare
 * the ordered strings that probes and LoggingLayout append against expected logs, with positions
 * translated into each receiver's own coordinates. Damage and painting are read back from the
 * host's region and pixel buffer, and the host's keysDown set supplies the modifier state for key
 * handling.
 */
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "WvwTestUtil.h"
#include "plat/Exception.h"
#include "wvw/WLayout.h"

namespace {

using rfb::Point;
using rfb::Rect;
using wvwtest::FakeHost;
using wvwtest::LoggingLayout;
using wvwtest::Probe;
using wvwtest::regionString;

using Log = std::vector<std::string>;

// A window-sized layout with two children, attached to a fake host.
class TwoChildren : public ::testing::Test {
protected:
  // a is red at 10,10-60,60 and b is blue at 40,40-100,100, so they overlap in 40,40-60,60. b is
  // added second and lies on top there. The resets after attach() discard whatever attaching
  // logged or damaged.
  TwoChildren() : a("a", &log, 0xff0000), b("b", &log, 0x0000ff) {
    top.resize({200, 150});
    top.addChildRect(&a, Rect(10, 10, 60, 60), nullptr);
    top.addChildRect(&b, Rect(40, 40, 100, 100), nullptr);
    host.attach(&top);
    host.damaged = rfb::Region();
    host.damageCalls = 0;
    log.clear();
    host.log.clear();
  }
  // Detaching in the destructor body runs while every member still exists; members are then
  // destroyed in reverse order, host first and timers last.
  ~TwoChildren() override { host.detach(); }

  wvwtest::FakeClockManager timers;
  Log log;
  // Declared before the probes and the host, so the layout is destroyed after them.
  LoggingLayout top{"top", &log};
  Probe a, b;
  FakeHost host;
};

// ---- Pointer routing

TEST_F(TwoChildren, LaterChildTakesThePointerOverTheOverlapAndPaintsOverTheEarlier) {
  // (50,50) is inside both children; b, added later, takes it at 50-40 = 10,10 in its own
  // coordinates.
  top.pointerEvent({50, 50}, 0);
  // The layout itself was under the old position.
  EXPECT_EQ(log, (Log{"top leave", "b pointer 10,10 0"}));
  host.paintAll();
  host.savePng("WLayout-overlap");
  EXPECT_EQ(host.pixel(50, 50), 0x0000ffu);
  EXPECT_EQ(host.pixel(20, 20), 0xff0000u);
  EXPECT_EQ(host.pixel(5, 5), 0u);  // the layout paints nothing of its own
  // Rects are half-open: (59,39) is a's last row above b, (99,99) is b's last pixel, and (100,100)
  // lies outside both.
  EXPECT_EQ(host.pixel(59, 39), 0xff0000u);
  EXPECT_EQ(host.pixel(99, 99), 0x0000ffu);
  EXPECT_EQ(host.pixel(100, 100), 0u);
}

TEST_F(TwoChildren, PressedChildKeepsThePointerUntilEveryButtonIsReleased) {
  top.pointerEvent({20, 20}, 0);
  // Pressing button 1 over a makes a the grab child.
  top.pointerEvent({20, 20}, 1);
  EXPECT_EQ(top.getGrabChild(), &a);
  log.clear();
  // While a holds the grab, every position is translated by a's origin 10,10: 70,70 reaches a as
  // 60,60 and 5,5 as -5,-5, even though neither point is inside a.
  top.pointerEvent({70, 70}, 1);  // over b now
  top.pointerEvent({5, 5}, 5);    // over nothing, second button
  top.pointerEvent({80, 80}, 4);
  top.pointerEvent({80, 80}, 0);  // released over b: a still gets it
  // a hears that the pointer left it, but keeps getting the events.
  EXPECT_EQ(log, (Log{"a leave", "a pointer 60,60 1", "a pointer -5,-5 5", "a pointer 70,70 4", "a pointer 70,70 0"}));
  // Once the mask falls back to 0 the grab ends, so the next move is routed by position again:
  // 81,80 reaches b as 41,40.
  EXPECT_EQ(top.getGrabChild(), nullptr);
  log.clear();
  top.pointerEvent({81, 80}, 0);
  EXPECT_EQ(log, (Log{"b pointer 41,40 0"}));
}

TEST_F(TwoChildren, MovingFromOneChildToAnotherLeavesTheFirstBeforeTheSecondHearsOfIt) {
  top.pointerEvent({20, 20}, 0);
  log.clear();
  // (90,90) is in b alone, so a hears its leave before b gets 90-40 = 50,50.
  top.pointerEvent({90, 90}, 0);
  EXPECT_EQ(log, (Log{"a leave", "b pointer 50,50 0"}));
  log.clear();
  // (150,120) is beyond b's right edge at 100, so only b's leave is logged while the layout still
  // records the raw position.
  top.pointerEvent({150, 120}, 0);
  EXPECT_EQ(log, (Log{"b leave"}));
  EXPECT_EQ(top.getPointerPos(), Point(150, 120));
}

TEST_F(TwoChildren, HiddenChildrenNeverGetThePointerDisabledOnesOnlyWithoutButtons) {
  b.setVisible(false);
  top.pointerEvent({50, 50}, 0);
  // With b hidden, (50,50) falls through to a at 50-10 = 40,40.
  EXPECT_EQ(log.back(), "a pointer 40,40 0");
  b.setVisible(true);
  b.setEnabled(false);
  log.clear();
  top.pointerEvent({51, 50}, 0);
  // A disabled but visible b still takes a move without buttons, at 51-40 = 11,10.
  EXPECT_EQ(log, (Log{"b pointer 11,10 0"}));
  log.clear();
  // The press skips the disabled b, and a takes it at 41,40, gains the focus and becomes the grab
  // child.
  top.pointerEvent({51, 50}, 1);  // a button: b is skipped, a is under it
  EXPECT_EQ(log, (Log{"a pointer 41,40 1", "a gained"}));
  EXPECT_EQ(top.getGrabChild(), &a);
}

TEST_F(TwoChildren, PressOverEmptySpaceGrabsTheLayoutItself) {
  wvwtest::ClickRecorder rec;
  top.setClickListener(&rec);
  // (150,10) is outside both children, so the press grabs the layout and its click listener
  // records the events.
  top.pointerEvent({150, 10}, 1);
  EXPECT_EQ(top.getGrabChild(), &top);
  top.pointerEvent({20, 20}, 1);  // over a, but the layout keeps it
  top.pointerEvent({20, 20}, 0);
  // Moving onto a while the layout holds the pointer: the layout hears that
  // it left (it is the old widget and the grab widget).
  EXPECT_EQ(log, (Log{"top leave"}));
  EXPECT_EQ(rec.kinds(), (std::vector<rfb::u32>{4, 0, 5, 4, 1}));
}

TEST(WLayoutPointer, LayoutWithoutDispatchTakesPointerEventsItself) {
  Log log;
  // Built with false, the layout keeps pointer events to itself: the child under the point logs
  // nothing, while the layout records the position and mask and sets no grab child.
  wvw::WLayout plain(false);
  // Passing the layout as the last argument makes the probe its child.
  Probe a("a", &log, 0, &plain);
  a.resize({50, 50});
  plain.resize({100, 100});
  FakeHost host;
  host.attach(&plain);
  plain.pointerEvent({10, 10}, 1);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(plain.getPointerPos(), Point(10, 10));
  EXPECT_EQ(plain.getButtonMask(), 1);
  EXPECT_EQ(plain.getGrabChild(), nullptr);
  host.detach();
}

TEST_F(TwoChildren, PointerLeavingTheLayoutLeavesTheChildUnderIt) {
  top.pointerEvent({20, 20}, 0);
  log.clear();
  host.log.clear();
  // The pointer was over a, so leaving the layout logs the layout's leave and then a's.
  top.pointerLeave();
  EXPECT_EQ(log, (Log{"top leave", "a leave"}));
  // a's notice climbs through the layout, then the layout's own.
  EXPECT_EQ(host.log, (Log{"host left ?", "host left ?"}));
}

TEST_F(TwoChildren, PointerCallsOfAChildClimbThroughTheLayoutToTheHost) {
  // The host names its target "a" only for calls that carry a as the widget, so the log shows
  // which calls came from the child.
  host.targetName = [this](wvw::Widget* t) { return t == &a ? std::string("a") : std::string("?"); };
  top.pointerEvent({20, 20}, 0);
  top.pointerEvent({20, 20}, 1);
  // The move reaches the host in a's coordinates, 20-10 = 10,10, and the press also reports a
  // focus change for a.
  EXPECT_EQ(host.log, (Log{"host left ?", "host move 10,10 a", "host focusChanged 0 a", "host down 0 a"}));
}

TEST_F(TwoChildren, RemovedGrabChildNoLongerGetsThePointer) {
  top.pointerEvent({20, 20}, 1);
  // a is removed while button 1 is still down.
  top.removeChild(&a);
  log.clear();
  // With the grab child gone, the held button is routed by position: b takes it at 70-40 = 30,30
  // and becomes the new grab child.
  top.pointerEvent({70, 70}, 1);
  EXPECT_EQ(log, (Log{"top leave", "b pointer 30,30 1"}));
  EXPECT_EQ(top.getGrabChild(), &b);
}

// ---- Children and damage

TEST_F(TwoChildren, MovingAChildDamagesItsOldAndNewRectangle) {
  // Moving a child to where it already is damages nothing.
  top.moveChild(&a, {10, 10});
  EXPECT_TRUE(host.damaged.isEmpty());
  // The damage is the union of the old rect 10,10-60,60 and the new one 100,10-150,60, which is
  // a's 50×50 size placed at 100,10.
  top.moveChild(&a, {100, 10});
  EXPECT_EQ(regionString(host.damaged), "10,10-60,60 100,10-150,60");
  host.damaged = rfb::Region();
  top.moveChild(&a, {100, 100});
  EXPECT_EQ(regionString(host.damaged), "100,10-150,60 100,100-150,150");
  EXPECT_EQ(top.childRect(&a), Rect(100, 100, 150, 150));
}

TEST_F(TwoChildren, ChildDamageIsTranslatedByItsPosition) {
  // a's local 1,2-3,4 is shifted by its origin 10,10 into 11,12-13,14 in host coordinates.
  a.damage(rfb::Region(Rect(1, 2, 3, 4)));
  EXPECT_EQ(regionString(host.damaged), "11,12-13,14");
}

TEST_F(TwoChildren, DamageOfAStrangerOrOfADetachedLayoutGoesNowhere) {
  Probe stranger("s", nullptr);
  // A widget that is not a child of the layout produces no damage call.
  top.damageChild(&stranger, rfb::Region(Rect(0, 0, 5, 5)));
  EXPECT_EQ(host.damageCalls, 0);
  wvw::WLayout loose(true);
  Probe c("c", nullptr, 0, &loose);
  c.resize({5, 5});
  // loose was never attached to a host, so its child's damage goes nowhere.
  loose.damageChild(&c, rfb::Region(Rect(0, 0, 5, 5)));
  EXPECT_EQ(host.damageCalls, 0);
}

TEST_F(TwoChildren, InsertingBelowAnotherChildOrderstheList) {
  Probe c("c", &log), d("d", &log);
  // Passing b as the third argument inserts c just before b in the list, which places it below b.
  top.addChildAt(&c, {0, 0}, &b);
  Probe stranger("s", nullptr);
  // A reference child that is not in the list leaves d appended at the end.
  top.addChildAt(&d, {0, 0}, &stranger);
  ASSERT_EQ(top.childCount(), 4);
  EXPECT_EQ(top.childAt(0), &a);
  EXPECT_EQ(top.childAt(1), &c);
  EXPECT_EQ(top.childAt(2), &b);
  EXPECT_EQ(top.childAt(3), &d);
  // c and d are locals that die before the fixture's layout, so they are taken out of it first.
  top.removeChild(&c);
  top.removeChild(&d);
}

TEST_F(TwoChildren, ChildAddedToAnAttachedLayoutIsAttachedAndRepaintedRemovedOneIsDetached) {
  Probe c("c", &log);
  c.resize({10, 10});
  // The new child's 10×10 size placed at 150,100 is damaged as soon as it is added, and removing
  // it damages the same rect.
  top.addChildAt(&c, {150, 100}, nullptr);
  EXPECT_TRUE(c.isAttached());
  EXPECT_TRUE(top.isRegistered(&c));
  EXPECT_EQ(c.getParent(), &top);
  EXPECT_EQ(regionString(host.damaged), "150,100-160,110");
  host.damaged = rfb::Region();
  top.removeChild(&c);
  EXPECT_FALSE(c.isAttached());
  EXPECT_EQ(c.getParentLayout(), nullptr);
  EXPECT_FALSE(top.isRegistered(&c));
  EXPECT_EQ(regionString(host.damaged), "150,100-160,110");
}

TEST_F(TwoChildren, HidingAChildDamagesWhatItCovered) {
  // Hiding b damages the whole area it covered.
  b.setVisible(false);
  EXPECT_EQ(regionString(host.damaged), "40,40-100,100");
  host.damaged = rfb::Region();
  host.repaint();
  top.setVisible(false);
  host.damaged = rfb::Region();
  a.setVisible(false);  // inside a hidden layout: nothing to repaint
  EXPECT_TRUE(host.damaged.isEmpty());
}

TEST_F(TwoChildren, DetachingTheLayoutDetachesEveryChild) {
  // Detaching drops the registration of every child but keeps its parent link, so attaching again
  // re-registers the children.
  host.detach();
  EXPECT_FALSE(a.isAttached());
  EXPECT_FALSE(b.isAttached());
  EXPECT_FALSE(top.isRegistered(&a));
  EXPECT_EQ(a.getParentLayout(), &top);
  host.attach(&top);
  EXPECT_TRUE(a.isAttached());
  EXPECT_TRUE(top.isRegistered(&b));
}

TEST(WLayoutChildren, PositionsOfStrangersAreThrownAssertions) {
  wvw::WLayout l(true);
  Probe s("s", nullptr);
  // Each query on a widget that is not a child throws plat::AssertionFail.
  EXPECT_THROW(l.moveChild(&s, {1, 1}), plat::AssertionFail);
  EXPECT_THROW(l.childPosition(&s), plat::AssertionFail);
  EXPECT_THROW(l.childRect(&s), plat::AssertionFail);
}

TEST(WLayoutChildren, RemovingAStrangerOnlyForgetsItsLayout) {
  wvw::WLayout l(true), other(true);
  Probe s("s", nullptr, 0, &other);
  // s is still counted as a child of other; only its parent link is cleared.
  l.removeChild(&s);
  EXPECT_EQ(s.getParentLayout(), nullptr);
  EXPECT_EQ(other.childCount(), 1);
}

TEST(WLayoutChildren, PreferredSizeIsTheBoundingBoxFromTheOriginPlusPadding) {
  struct Case {
    std::vector<Rect> children;
    Point pad;
    Point expected;
  };
  // The size is the largest x2 and y2 over the non-empty children, measured from the origin, plus
  // the padding. For example, children -10,-10-10,10 and 0,0-5,25 give 10,25, and the zero-width
  // 10,10-10,30 is ignored, leaving 5,5.
  const Case cases[] = {
      {{}, {0, 0}, {0, 0}},
      {{}, {3, 4}, {3, 4}},
      {{Rect(10, 10, 30, 30)}, {0, 0}, {30, 30}},
      {{Rect(10, 10, 30, 30)}, {5, 6}, {35, 36}},
      {{Rect(-10, -10, 10, 10), Rect(0, 0, 5, 25)}, {0, 0}, {10, 25}},
      {{Rect(10, 10, 10, 30), Rect(0, 0, 5, 5)}, {0, 0}, {5, 5}},  // an empty child does not count
  };
  for (const Case& c : cases) {
    wvw::WLayout l(true);
    std::vector<std::unique_ptr<Probe>> probes;
    for (const Rect& r : c.children) {
      probes.push_back(std::make_unique<Probe>("p", nullptr));
      l.addChildRect(probes.back().get(), r, nullptr);
    }
    l.setPadding(c.pad.x, c.pad.y);
    EXPECT_EQ(l.preferredSize(), c.expected);
  }
}

TEST(WLayoutChildren, EnablingPropagatesOnlyWhenAsked) {
  wvw::WLayout l(true);
  Probe a("a", nullptr, 0, &l);
  // Without propagation, disabling the layout leaves its child enabled.
  l.setEnabled(false);
  EXPECT_TRUE(a.isEnabled());
  EXPECT_FALSE(l.isEnabled());
  l.setPropagateEnabled(true);
  // The layout is re-enabled first so that the next disable happens with propagation switched on.
  l.setEnabled(true);
  l.setEnabled(false);
  EXPECT_FALSE(a.isEnabled());
  l.setEnabled(true);
  EXPECT_TRUE(a.isEnabled());
}

TEST(WLayoutChildren, StyleChangeReachesEveryChild) {
  Log log;
  wvw::WLayout l(true);
  Probe a("a", &log, 0, &l), b("b", &log, 0, &l);
  wvw::WidgetStyle style = *wvw::getDefaultStyle();
  // setStyle notifies the children in list order.
  l.setStyle(&style);
  EXPECT_EQ(log, (Log{"a styleChanged", "b styleChanged"}));
}

TEST_F(TwoChildren, BellKeyStateClipboardAndScrollRequestsReachTheHostThroughNestedLayouts) {
  wvw::WLayout inner(true);
  Probe c("c", &log, 0, &inner);
  // inner sits at 30,20 in top and c at 4,5 in inner, so c's origin is 34,25 in host coordinates.
  top.addChildAt(&inner, {30, 20}, nullptr);
  inner.moveChild(&c, {4, 5});
  c.bell();
  EXPECT_EQ(host.bells, 1);
  host.keysDown.insert(XK_Shift_L);
  EXPECT_TRUE(c.isShiftDown());
  inner.setClipboard("copied");
  EXPECT_EQ(host.clipboard, "copied");
  EXPECT_EQ(inner.getClipboard(), "copied");
  host.log.clear();
  // 1,1-2,2 in c becomes 1+4+30 = 35 and 1+5+20 = 26, giving 35,26-36,27 at the host.
  inner.makeVisible(&c, Rect(1, 1, 2, 2));
  EXPECT_EQ(host.log, (Log{"makeVisible 35,26-36,27"}));
  // Once inner is cut off from the host, the clipboard reads empty and Shift no longer shows as
  // down.
  top.removeChild(&inner);
  EXPECT_EQ(inner.getClipboard(), "");
  EXPECT_FALSE(c.isShiftDown());
}

// ---- Focus

// top: [a, inner: [c, d], b]; all focusable.
class FocusTree : public ::testing::Test {
protected:
  FocusTree() {
    top.resize({200, 200});
    top.addChildRect(&a, Rect(0, 0, 10, 10), nullptr);
    top.addChildRect(&inner, Rect(20, 0, 100, 50), nullptr);
    inner.addChildRect(&c, Rect(0, 0, 10, 10), nullptr);
    inner.addChildRect(&d, Rect(20, 0, 30, 10), nullptr);
    top.addChildRect(&b, Rect(0, 60, 10, 70), nullptr);
    host.attach(&top);
    // Focus for the tree starts on a, the first focusable child.
    top.focusChanged(0, &top);  // as the window does once it is mapped
    log.clear();
  }
  ~FocusTree() override { host.detach(); }
  // Returns the first of the probes that reports focus, or "none".
  std::string focused() {
    for (Probe* p : {&a, &b, &c, &d}) {
      if (p->hasFocus())
        return p->name;
    }
    return "none";
  }
  // Sends a press and then a release. Shift is held through the host's keysDown only for this one
  // key and is erased afterwards.
  void key(rfb::u32 keysym, bool shift = false) {
    if (shift)
      host.keysDown.insert(XK_Shift_L);
    top.handleKey(keysym, true);
    top.handleKey(keysym, false);
    host.keysDown.erase(XK_Shift_L);
  }

  Log log;
  LoggingLayout top{"top", &log};
  LoggingLayout inner{"inner", &log};
  Probe a{"a", &log}, b{"b", &log}, c{"c", &log}, d{"d", &log};
  FakeHost host;
};

TEST_F(FocusTree, FirstFocusableChildHasTheFocusAfterAttaching) {
  EXPECT_EQ(focused(), "a");
  EXPECT_EQ(top.getFocusChild(), &a);
}

TEST_F(FocusTree, TabWalksIntoAndOutOfNestedLayoutsAndWraps) {
  std::vector<std::string> order;
  for (int i = 0; i < 5; i++) {
    key(XK_Tab);
    order.push_back(focused());
  }
  // Tab goes depth-first through the nested layout, a, c, d, b, and wraps from b back to a.
  EXPECT_EQ(order, (std::vector<std::string>{"c", "d", "b", "a", "c"}));
  for (int i = 0; i < 4; i++) {
    key(XK_Tab, true);
    order.push_back(focused());
  }
  // Shift+Tab walks the same order backwards, from c through a, b and d back to c.
  EXPECT_EQ(order, (std::vector<std::string>{"c", "d", "b", "a", "c", "a", "b", "d", "c"}));
}

TEST_F(FocusTree, FocusMovesNotifyTheOldHolderThenTheNewOne) {
  key(XK_Tab);
  // The press reaches a, which still holds the focus, and moves it on. a loses it, then inner and
  // c gain it, so the release of 0xff09 (Tab) goes to c.
  EXPECT_EQ(log, (Log{"a key 0xff09 1", "a lost", "inner gained", "c gained", "c key 0xff09 0"}));
  log.clear();
  key(XK_Tab);
  key(XK_Tab);
  // Leaving the nested layout: it loses the focus and gives up its child.
  EXPECT_EQ(log, (Log{"c key 0xff09 1", "c lost", "d gained", "d key 0xff09 0", "d key 0xff09 1", "inner lost",
                      "d lost", "b gained", "b key 0xff09 0"}));
  // inner no longer keeps a focus child once the focus has left it.
  EXPECT_EQ(inner.getFocusChild(), nullptr);
}

TEST_F(FocusTree, UpAndDownMoveTheFocusLikeTabs) {
  // The first keysym moves forward from a to c as Tab does, and the second moves back to a.
  key(0xff54);
  EXPECT_EQ(focused(), "c");
  key(0xff52);
  EXPECT_EQ(focused(), "a");
}

TEST_F(FocusTree, KeysGoDownTheFocusChainAndBubbleBackUp) {
  // The handler returns false, so a key it sees continues up the chain; it records the keysym and
  // the widget the key was aimed at.
  struct Watch : wvw::WInputHandler {
    bool keyEvent(rfb::u32 keysym, bool, wvw::Widget* target) override {
      seen.push_back(keysym);
      lastTarget = target;
      return false;
    }
    std::vector<rfb::u32> seen;
    wvw::Widget* lastTarget = nullptr;
  } watch;
  inner.setKeyHandler(&watch);
  key(XK_Tab);
  log.clear();
  top.handleKey('x', true);
  EXPECT_EQ(log, (Log{"c key 0x78 1"}));
  EXPECT_EQ(watch.seen.back(), rfb::u32('x'));
  EXPECT_EQ(watch.lastTarget, &c);
  // The key still reaches the host after the nested handler has seen it.
  EXPECT_EQ(host.log.back(), "host key 0x78 1 ?");
  // Cleared before watch goes out of scope.
  inner.setKeyHandler(nullptr);
}

TEST_F(FocusTree, SingleFocusableWidgetKeepsTheFocusOnTab) {
  a.focusable = false;
  b.focusable = false;
  d.focusable = false;
  // With only c focusable, the focus is placed on inner and goes down to c.
  top.setFocusChild(&inner, 0);
  EXPECT_EQ(focused(), "c");
  key(XK_Tab);
  EXPECT_EQ(focused(), "c");
  key(XK_Tab, true);
  EXPECT_EQ(focused(), "c");
}

TEST_F(FocusTree, HidingOrDisablingTheFocusedChildMovesTheFocusOn) {
  // Hiding a passes the focus on to c, and disabling c then passes it on to d.
  a.setVisible(false);
  EXPECT_EQ(focused(), "c");
  c.setEnabled(false);
  EXPECT_EQ(focused(), "d");
}

TEST_F(FocusTree, RemovingTheFocusedChildMovesTheFocusOnOrClearsIt) {
  // The focus moves on to c when a is removed. Once every focusable child is gone the focus is
  // cleared and inner drops its focus child.
  top.removeChild(&a);
  EXPECT_EQ(focused(), "c");
  top.removeChild(&b);
  inner.removeChild(&d);
  inner.removeChild(&c);
  EXPECT_EQ(focused(), "none");
  EXPECT_EQ(inner.getFocusChild(), nullptr);
}

TEST_F(FocusTree, LastFocusableChildThatStopsAcceptingClearsTheFocus) {
  b.focusable = c.focusable = d.focusable = false;
  a.focusable = false;
  // With nothing focusable, the first focusNext reports a change by clearing the focus, and the
  // second has nothing left to do.
  EXPECT_TRUE(top.focusNext());
  EXPECT_EQ(top.getFocusChild(), nullptr);
  EXPECT_FALSE(top.focusNext());
}

TEST_F(FocusTree, LayoutAcceptsTheFocusOnlyWithAFocusableChild) {
  // A layout accepts the focus only while it is enabled and has a child that accepts it.
  EXPECT_TRUE(inner.acceptsFocus());
  c.focusable = d.focusable = false;
  EXPECT_FALSE(inner.acceptsFocus());
  c.focusable = true;
  inner.setEnabled(false);
  EXPECT_FALSE(inner.acceptsFocus());
}

TEST_F(FocusTree, TakingTheFocusClaimsItAlongTheWholeChain) {
  // Taking the focus sets each layout's focus child along the path from top down to d.
  d.takeFocus();
  EXPECT_EQ(top.getFocusChild(), &inner);
  EXPECT_EQ(inner.getFocusChild(), &d);
  EXPECT_TRUE(d.hasFocus());
  EXPECT_TRUE(inner.hasFocus());
  EXPECT_FALSE(a.hasFocus());
  // hasFocus also depends on the host having the window focus.
  host.focused = false;  // the window lost the focus
  EXPECT_FALSE(d.hasFocus());
}

TEST_F(FocusTree, FocusFirstPicksTheFirstOrLastFocusableChild) {
  // An argument of 1 picks the last focusable child and 0 the first.
  top.focusFirst(1);
  EXPECT_EQ(focused(), "b");
  top.focusFirst(0);
  EXPECT_EQ(focused(), "a");
}

TEST_F(FocusTree, LeftPressTakesTheFocus) {
  // (45,5) lies in inner at 25,5, which is inside d at 20,0-30,10, so the left press gives d the
  // focus.
  top.pointerEvent({45, 5}, 1);
  top.pointerEvent({45, 5}, 0);
  EXPECT_EQ(focused(), "d");
}

// ---- Painting

TEST_F(TwoChildren, SmallAreaPaintsOnlyTheChildrenThatMeetItAndNothingOutside) {
  host.paintAll();
  host.savePng("WLayout-full");
  // New colours make the partial repaints visible against the full paint that came before.
  a.paints = b.paints = 0;
  a.rgb = 0x00ff00;
  b.rgb = 0xffff00;
  // 15,15-25,25 meets a alone, which is asked to paint its own 5,5-15,15.
  host.paintRect(Rect(15, 15, 25, 25));  // only a
  EXPECT_EQ(a.paints, 1);
  EXPECT_EQ(b.paints, 0);
  EXPECT_EQ(a.lastPaintBounds, Rect(5, 5, 15, 15));
  // 45,45-55,55 meets both children, so a paints first and b paints over it.
  host.paintRect(Rect(45, 45, 55, 55));  // both, b over a
  EXPECT_EQ(a.paints, 2);
  EXPECT_EQ(b.paints, 1);
  host.savePng("WLayout-partial");
  // Only the two repainted squares show the new colours, everything else keeps the first paint,
  // and b still covers a where they overlap.
  for (int y = 0; y < 150; y++) {
    for (int x = 0; x < 200; x++) {
      rfb::u32 expect = 0;
      if (Rect(15, 15, 25, 25).contains({x, y}))
        expect = 0x00ff00;
      else if (Rect(45, 45, 55, 55).contains({x, y}))
        expect = 0xffff00;
      else if (Rect(40, 40, 100, 100).contains({x, y}))
        expect = 0x0000ff;
      else if (Rect(10, 10, 60, 60).contains({x, y}))
        expect = 0xff0000;
      ASSERT_EQ(host.pixel(x, y), expect) << x << "," << y;
    }
  }
}

TEST_F(TwoChildren, InvisibleChildrenAreNotPainted) {
  // A hidden child is neither painted nor leaves any colour behind.
  a.setVisible(false);
  host.paintAll();
  EXPECT_EQ(a.paints, 0);
  EXPECT_EQ(host.pixel(20, 20), 0u);
}

TEST_F(TwoChildren, ChildOverhangingTheLayoutIsClippedToIt) {
  wvw::WLayout inner(true);
  Probe c("c", nullptr, 0x00ffff, &inner);
  inner.resize({30, 30});
  // c spans -10,20-50,40 in a 30×30 layout, so only 0,20-30,30 is visible, which is 10,0-40,10 in
  // c's own coordinates.
  inner.setChildRect(&c, Rect(-10, 20, 50, 40));  // reaches out left, down and right
  top.addChildAt(&inner, {120, 20}, nullptr);
  // The buffer has exactly inner's size, so any overhang that was drawn would show up or go out of
  // range.
  rfb::ManagedPixelBuffer small(rfb::PixelFormat::rgb888(), Rect(0, 0, 30, 30));
  rfb::fillRect(small, small.getRect(), 0);
  inner.paint(small);
  EXPECT_EQ(c.lastPaintBounds, Rect(10, 0, 40, 10));
  for (int y = 0; y < 30; y++)
    for (int x = 0; x < 30; x++)
      ASSERT_EQ(small.getPixel({x, y}) & 0xffffff, y >= 20 ? 0x00ffffu : 0u) << x << "," << y;
  // inner is a local, so it is removed before top outlives it.
  top.removeChild(&inner);
}

TEST(WLayoutPaint, PaintingATreeAllocatesNothing) {
  wvw::WLayout top(true);
  std::vector<std::unique_ptr<wvw::WLayout>> rows;
  std::vector<std::unique_ptr<Probe>> probes;
  top.resize({400, 400});
  // Ten rows of ten 38×38 probes fill a 400×400 layout, with 2-pixel gaps between them.
  for (int r = 0; r < 10; r++) {
    rows.push_back(std::make_unique<wvw::WLayout>(true));
    top.addChildRect(rows.back().get(), Rect(0, r * 40, 400, r * 40 + 40), nullptr);
    for (int c = 0; c < 10; c++) {
      probes.push_back(std::make_unique<Probe>("p", nullptr, 0x102030u * rfb::u32(c + 1)));
      rows.back()->addChildRect(probes.back().get(), Rect(c * 40, 0, c * 40 + 38, 38), nullptr);
    }
  }
  rfb::ManagedPixelBuffer pb(rfb::PixelFormat::rgb888(), Rect(0, 0, 400, 400));
  {
    // First checks that the counter notices one heap allocation while it is alive.
    wvwtest::AllocationCounter live;  // the counter itself sees allocations
    auto probe = std::make_unique<int>(1);
    EXPECT_EQ(live.count(), 1);
  }
  // Created after the tree and buffer exist, so only allocations made by paint are counted.
  wvwtest::AllocationCounter counter;
  top.paint(pb);
  EXPECT_EQ(counter.count(), 0);
  for (const auto& p : probes)
    EXPECT_EQ(p->paints, 1);
}

// ---- Drag and drop queries

TEST_F(TwoChildren, DropQueriesGoToTheChildrenFromTheTop) {
  std::vector<char*> types;
  // With no child that accepts, the query fails for an empty type list.
  EXPECT_FALSE(top.canAcceptDrop(types));
  a.acceptDrag = true;
  EXPECT_TRUE(top.canAcceptDrop(types));
  // (250,10) lies outside the 200-wide layout, so no child is asked.
  EXPECT_FALSE(top.dragOver(nullptr, {250, 10}));
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(top.dragOver(nullptr, {50, 50}));
  // Children are asked from the top of the list down, each in its own coordinates: b gets 50-40 =
  // 10,10 and a gets 50-10 = 40,40.
  EXPECT_EQ(log, (Log{"b dragOver 10,10", "a dragOver 40,40"}));
  log.clear();
  top.drop(nullptr, {50, 50});
  top.dragEnded();
  EXPECT_EQ(log, (Log{"b drop 10,10", "a drop 40,40", "b dragEnded", "a dragEnded"}));
  log.clear();
  // (15,15) lies only inside a, so a alone gets the drop, at 5,5.
  top.drop(nullptr, {15, 15});
  EXPECT_EQ(log, (Log{"a drop 5,5"}));
}

}  // namespace
