/*
 * Tests the widget base class. Notifications and keys pass from a widget's own handler up to its
 * host. Pointer events are split into moves and button changes and turned into click reports on a
 * clock the test moves by hand. Damage, visibility, enabling and style changes reach the host,
 * positions and roots are resolved through nested layouts, and bevels and frames are painted. Most
 * tests use WidgetFixture, whose attach() clears the damage and logs that attaching itself
 * produces, so each test sees only what it provokes.
 */
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "WvwTestUtil.h"
#include "plat/ConfigTestGuard.h"
#include "plat/Exception.h"
#include "rfb/Graphics.h"
#include "wvw/WLayout.h"
#include "wvw/Widget.h"

namespace {

using rfb::Point;
using rfb::Rect;
using wvw::WidgetEvent;
using wvwtest::ClickRecorder;
using wvwtest::FakeClockManager;
using wvwtest::FakeHost;
using wvwtest::Probe;
using wvwtest::regionString;

// A key or mouse handler that logs under its name and answers `handles`.
struct NamedHandler : wvw::WInputHandler, wvw::WMouseInputHandler {
  // The log is borrowed, not owned, and must outlive the handler; several handlers and probes can
  // share one log so their relative order shows.
  NamedHandler(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
  // Each callback logs "name what" and answers the single `handles` flag, so one switch decides
  // whether every kind of event is claimed here or passed on.
  bool note(const std::string& what) {
    log->push_back(name + " " + what);
    return handles;
  }
  bool keyEvent(rfb::u32, bool, wvw::Widget*) override { return note("keyEvent"); }
  bool activated(wvw::Widget*) override { return note("activated"); }
  bool changed(wvw::Widget*) override { return note("changed"); }
  bool copy(wvw::Widget*) override { return note("copy"); }
  bool paste(wvw::Widget*) override { return note("paste"); }
  bool buttonDown(rfb::u8, wvw::Widget*) override { return note("buttonDown"); }
  bool buttonUp(rfb::u8, wvw::Widget*) override { return note("buttonUp"); }
  bool pointerMove(const Point&, wvw::Widget*) override { return note("pointerMove"); }
  std::string name;
  std::vector<std::string>* log;
  bool handles = false;
};

class WidgetFixture : public ::testing::Test {
protected:
  // The 40x30 size is why whole-widget damage reads "0,0-40,30" below. targetName makes host log
  // lines end in " w" for this widget and "?" for any other.
  WidgetFixture() : w("w", &log) {
    w.resize({40, 30});
    host.targetName = [this](wvw::Widget* t) { return t == &w ? std::string("w") : std::string("?"); };
  }
  // Attaching already damages the whole widget and logs "host attached w", so both are cleared
  // here to leave the logs empty.
  void attach() {
    host.attach(&w);
    host.damaged = rfb::Region();
    host.log.clear();
    log.clear();
  }

  // Declared first, so the hand-moved clock manager is built before the widget and destroyed after
  // it. The click sequences fire the widget's timers through it.
  FakeClockManager timers;
  std::vector<std::string> log;
  Probe w;
  FakeHost host;
};

// ---- Notifications and keys

TEST_F(WidgetFixture, NotificationsClimbFromOverrideToParentAndStopAtTheFirstTaker) {
  // The widget's own key handler is asked first. The host, as parent handler, is asked only when
  // that handler declines, and the result is true when either takes the notification.
  attach();
  NamedHandler own("own", &log);
  w.setKeyHandler(&own);
  struct Case {
    bool ownHandles;
    bool hostHandles;
    bool result;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {false, false, false, {"own changed", "host changed w"}},
      {true, false, true, {"own changed"}},
      {false, true, true, {"own changed", "host changed w"}},
  };
  for (const Case& c : cases) {
    log.clear();
    host.log.clear();
    own.handles = c.ownHandles;
    host.handles = c.hostHandles;
    EXPECT_EQ(w.changed(&w), c.result);
    // The own handler writes to `log` and the host to `host.log`; joining them in that order
    // checks that the own handler ran before the host.
    std::vector<std::string> all = log;
    all.insert(all.end(), host.log.begin(), host.log.end());
    EXPECT_EQ(all, c.calls);
  }
  // `own` is a local that dies before the fixture's widget, so the widget must stop pointing at
  // it.
  w.setKeyHandler(nullptr);
}

TEST_F(WidgetFixture, NotificationCarriesTheOriginalTargetUpward) {
  attach();
  Probe other("other", nullptr);
  // Names `other` in the host log, so the entry shows that the target passed upward is the one
  // given to activated(), not the widget the call went through.
  host.targetName = [&](wvw::Widget* t) { return t == &other ? std::string("other") : std::string("?"); };
  EXPECT_FALSE(w.activated(&other));
  EXPECT_EQ(host.log, (std::vector<std::string>{"host activated other"}));
}

TEST_F(WidgetFixture, DetachedWidgetWithoutHandlersHandlesNothing) {
  // Never attached: with no parent, notifications and keys go unhandled, the bell reaches no host,
  // and key and focus queries answer false.
  EXPECT_FALSE(w.changed(&w));
  EXPECT_FALSE(w.keyEvent('x', true, &w));
  w.bell();
  EXPECT_FALSE(w.isKeyDown(XK_Shift_L));
  EXPECT_FALSE(w.hasFocus());
  EXPECT_EQ(host.bells, 0);
}

TEST_F(WidgetFixture, BuiltInKeysAfterTheHandlersHadTheirTurn) {
  attach();
  struct Case {
    rfb::u32 keysym;
    bool down;
    bool ctrl;
    bool shift;
    bool clipboardHandled;  // the host takes copy and paste
    bool result;
    std::vector<std::string> hostCalls;  // after the key itself
    int bells;
  };
  // Built-in meanings apply only to a press with Ctrl held, and both letter cases count. Copy and
  // paste go to the widget's handler first and climb to the host only when it declines. When
  // nobody takes them, the widget rings the bell once but still reports the key handled ('C' and
  // 'V'). Tab, Shift+Tab, Up and Down move the focus, releases get no meaning, and Ctrl+x has
  // none.
  const Case cases[] = {
      {'c', true, true, false, true, true, {"host copy w"}, 0},
      {'C', true, true, false, false, true, {"host copy w"}, 1},
      {'v', true, true, false, true, true, {"host paste w"}, 0},
      {'V', true, true, false, false, true, {"host paste w"}, 1},
      {'c', true, false, false, true, false, {}, 0},
      {'c', false, true, false, true, false, {}, 0},
      {XK_Tab, true, false, false, false, true, {"host focusNext"}, 0},
      {XK_Tab, true, false, true, false, true, {"host focusPrev"}, 0},
      {XK_Up, true, false, false, false, true, {"host focusPrev"}, 0},
      {XK_Down, true, false, false, false, true, {"host focusNext"}, 0},
      {XK_Down, false, false, false, false, false, {}, 0},
      {'x', true, true, false, false, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keysym);
    host.keysDown.clear();
    if (c.ctrl)
      host.keysDown.insert(XK_Control_L);
    if (c.shift)
      host.keysDown.insert(XK_Shift_L);
    host.log.clear();
    host.bells = 0;
    // The host answers the key itself "not handled" and copy/paste as asked.
    struct Clipboard : wvw::WInputHandler {
      bool copy(wvw::Widget*) override { return answer; }
      bool paste(wvw::Widget*) override { return answer; }
      bool answer = false;
    } clip;
    clip.answer = c.clipboardHandled;
    w.setKeyHandler(&clip);
    EXPECT_EQ(w.keyEvent(c.keysym, c.down, &w), c.result);
    std::vector<std::string> expected;
    char buf[64];
    // Formats the key line exactly as FakeHost::keyEvent does. It is always the first host entry
    // because the key is offered upward before any built-in meaning is tried.
    snprintf(buf, sizeof buf, "host key 0x%x %d", c.keysym, c.down);
    expected.push_back(std::string(buf) + " w");
    // When the handler takes copy or paste, the host never hears of it. The check names only
    // lowercase letters, which is enough because the uppercase rows have clipboardHandled false.
    if (!c.clipboardHandled || (c.keysym != 'c' && c.keysym != 'v'))
      expected.insert(expected.end(), c.hostCalls.begin(), c.hostCalls.end());
    EXPECT_EQ(host.log, expected);
    EXPECT_EQ(host.bells, c.bells);
    // `clip` is destroyed at the end of each iteration, so the widget must let go of it first.
    w.setKeyHandler(nullptr);
  }
}

TEST_F(WidgetFixture, KeyForAnotherTargetGetsNoBuiltInMeaning) {
  attach();
  Probe other("other", nullptr);
  // The built-in focus moves apply only when the widget is its own target, so Tab for `other` just
  // climbs and goes unhandled.
  EXPECT_FALSE(w.keyEvent(XK_Tab, true, &other));
  EXPECT_EQ(host.log.size(), 1u);  // only the key itself climbed
}

TEST_F(WidgetFixture, KeyTakenByAHandlerSkipsTheBuiltInMeaning) {
  attach();
  // Once the host claims the key, Tab no longer reaches focusNext.
  host.handles = true;
  EXPECT_TRUE(w.keyEvent(XK_Tab, true, &w));
  EXPECT_EQ(host.log.size(), 1u);
}

TEST_F(WidgetFixture, HandleKeyPassesTheCanonicalKeysymWithItselfAsTarget) {
  attach();
  w.handleKey(0xffe4, true);   // Control_R becomes Control_L
  w.handleKey(0xff8d, false);  // KP_Enter becomes Return
  // These lines come from Probe::keyEvent, so they show the keysym handleKey passed on, after
  // mapping, with the widget itself as target.
  EXPECT_EQ(log, (std::vector<std::string>{"w key 0xffe3 1", "w key 0xff0d 0"}));
}

TEST_F(WidgetFixture, ModifierQueriesAskTheParent) {
  attach();
  EXPECT_FALSE(w.isShiftDown());
  // None of these is the XK_Shift_L or XK_Control_L used elsewhere, yet all three queries answer
  // true; the widget answers them through the host's isKeyDown.
  host.keysDown = {0xffe2, 0xffe4, XK_Alt_R};
  EXPECT_TRUE(w.isShiftDown());
  EXPECT_TRUE(w.isCtrlDown());
  EXPECT_TRUE(w.isAltDown());
}

// ---- Pointer events

TEST_F(WidgetFixture, PointerEventMovesFirstThenChangesButtonsLowestFirst) {
  attach();
  NamedHandler mouse("m", &log);
  w.setMouseHandler(&mouse);
  // Mask 0b101 holds bits 0 and 2. The move is reported before either button, and the buttons go
  // down lowest bit first, giving two buttonDown calls after one pointerMove.
  w.pointerEvent({5, 6}, 0b101);
  EXPECT_EQ(log, (std::vector<std::string>{"w pointer 5,6 5", "m pointerMove", "m buttonDown", "m buttonDown"}));
  EXPECT_EQ(w.getPointerPos(), Point(5, 6));
  EXPECT_EQ(w.getButtonMask(), 0b101);
  log.clear();
  // Only bit 0 went away, so exactly one buttonUp follows; bit 2 stays down.
  w.pointerEvent({5, 6}, 0b100);
  EXPECT_EQ(log, (std::vector<std::string>{"w pointer 5,6 4", "m buttonUp"}));
  w.setMouseHandler(nullptr);
}

TEST_F(WidgetFixture, ButtonBitsAboveSevenAreNotButtonsOfTheWidget) {
  attach();
  NamedHandler mouse("m", &log);
  w.setMouseHandler(&mouse);
  // Bits 8 and 31 are set and none of the low eight. Probe logs the whole mask in decimal, but the
  // mouse handler hears nothing and the stored mask keeps none of these bits.
  w.pointerEvent({0, 0}, 0x80000100u);
  EXPECT_EQ(log, (std::vector<std::string>{"w pointer 0,0 2147483904"}));
  EXPECT_EQ(w.getButtonMask(), 0);
  w.setMouseHandler(nullptr);
}

TEST_F(WidgetFixture, LeftPressOnAFocusableTargetAsksForTheFocus) {
  attach();
  // Only a left press (mask 1) asks for the focus. The right press (mask 4) and the press made
  // after focusable is cleared leave the request count at one.
  w.pointerEvent({1, 1}, 1);
  EXPECT_EQ(host.focusRequests, (std::vector<wvw::Widget*>{&w}));
  w.pointerEvent({1, 1}, 0);
  w.pointerEvent({1, 1}, 4);  // right button
  w.pointerEvent({1, 1}, 0);
  w.focusable = false;
  w.pointerEvent({1, 1}, 1);
  EXPECT_EQ(host.focusRequests.size(), 1u);
}

TEST_F(WidgetFixture, ListenerThatHandlesPressOrMoveStopsTheClimb) {
  attach();
  ClickRecorder rec;
  // A listener answering true claims the reports, so neither the move nor the press climbs to the
  // host. The press report carries widget coordinates and the widget as source.
  rec.answer = true;
  w.setClickListener(&rec);
  w.pointerEvent({3, 4}, 1);
  EXPECT_EQ(rec.kinds(), (std::vector<rfb::u32>{WidgetEvent::kPointerMoved, WidgetEvent::kPress}));
  EXPECT_EQ(host.log, std::vector<std::string>());
  EXPECT_EQ(rec.events[1].x, 3);
  EXPECT_EQ(rec.events[1].source, &w);
}

TEST_F(WidgetFixture, ListenerOfADetachedWidgetHearsNoPointerReports) {
  ClickRecorder rec;
  w.setClickListener(&rec);
  // Without a parent the widget makes no pointer reports to its listener at all.
  w.pointerEvent({3, 4}, 1);
  w.pointerEvent({3, 4}, 0);
  EXPECT_EQ(rec.kinds(), std::vector<rfb::u32>());
}

// One click sequence: (x, y, mask) steps with a pause in ms before each.
struct Step {
  // Milliseconds the clock is advanced before this step's pointer event, so timers due in between
  // fire first.
  int pauseMs;
  int x, y;
  rfb::u32 mask;
};

class ClickSequence : public WidgetFixture {
protected:
  // Parks the pointer at 10,10 with no buttons and drops the reports that causes, so every
  // sequence starts without a move. Clicks are then judged only by the steps and the clock;
  // settleMs lets a pending click timer fire after the last step.
  std::vector<rfb::u32> run(const std::vector<Step>& steps, int settleMs = 0) {
    attach();
    w.setClickListener(&rec);
    w.pointerEvent({10, 10}, 0);
    rec.events.clear();
    for (const Step& s : steps) {
      timers.advanceMs(s.pauseMs);
      w.pointerEvent({s.x, s.y}, s.mask);
    }
    timers.advanceMs(settleMs);
    return rec.kinds();
  }
  ClickRecorder rec;
};

TEST_F(ClickSequence, TwoClicksAtOnePlaceWithinTheTimeMakeADoubleClick) {
  // The second press comes 100 ms after the first release at the same place, so the second release
  // adds one report ahead of its ordinary release report.
  auto kinds = run({{0, 10, 10, 1}, {50, 10, 10, 0}, {100, 10, 10, 1}, {100, 10, 10, 0}});
  EXPECT_EQ(kinds, (std::vector<rfb::u32>{0, 1, 0, 2, 1}));
}

TEST_F(ClickSequence, MoveBetweenTheClicksGivesTwoSingleClicks) {
  // The move to 11,10 adds its own report, and the second click at the new place is not paired
  // with the first.
  auto kinds = run({{0, 10, 10, 1}, {50, 10, 10, 0}, {50, 11, 10, 0}, {50, 11, 10, 1}, {50, 11, 10, 0}});
  EXPECT_EQ(kinds, (std::vector<rfb::u32>{0, 1, 4, 0, 1}));
}

TEST_F(ClickSequence, SecondClickAfterTheTimeIsASingleClick) {
  // The 500 ms pause lets the first click's timer fire between the pairs, so the second pair
  // starts fresh.
  auto kinds = run({{0, 10, 10, 1}, {0, 10, 10, 0}, {500, 10, 10, 1}, {0, 10, 10, 0}});
  EXPECT_EQ(kinds, (std::vector<rfb::u32>{0, 1, 3, 0, 1}));
}

TEST_F(ClickSequence, ThirdClickAfterADoubleClickStartsOver) {
  // The third click is reported like a first click: pairing starts over rather than counting a
  // triple.
  auto kinds = run({{0, 10, 10, 1}, {0, 10, 10, 0}, {0, 10, 10, 1}, {0, 10, 10, 0}, {0, 10, 10, 1}, {0, 10, 10, 0}});
  EXPECT_EQ(kinds, (std::vector<rfb::u32>{0, 1, 0, 2, 1, 0, 1}));
}

TEST_F(ClickSequence, ClickSettlesAfterFiveHundredMillisecondsWithTheScreenPosition) {
  // 499 ms after the release the timer has not fired; one more millisecond reaches 500 and fires
  // it.
  auto kinds = run({{0, 10, 10, 1}, {0, 10, 10, 0}}, 499);
  EXPECT_EQ(kinds, (std::vector<rfb::u32>{0, 1}));
  timers.advanceMs(1);
  ASSERT_EQ(rec.kinds(), (std::vector<rfb::u32>{0, 1, 3}));
  // The host's origin is 100,50.
  EXPECT_EQ(rec.events[2].x, 110);
  EXPECT_EQ(rec.events[2].y, 60);
  EXPECT_FALSE(w.isClickTimerRunning());
}

TEST_F(ClickSequence, DoubleClickTimeParameterDoesNotChangeTheWidgetsOwnTimer) {
  // The guard restores the parameter when the test ends. Even with the parameter at 100, a 300 ms
  // gap still pairs, because the widget keeps its own 500 ms window.
  plat::ConfigTestGuard guard;
  wvw::doubleClickTime.setParam("100", 10);
  auto kinds = run({{0, 10, 10, 1}, {0, 10, 10, 0}, {300, 10, 10, 1}, {0, 10, 10, 0}});
  EXPECT_EQ(kinds, (std::vector<rfb::u32>{0, 1, 0, 2, 1}));
}

TEST_F(ClickSequence, CtrlReleaseAndRightReleaseAreSecondaryClicks) {
  // With Ctrl held, the left release gives a different report kind instead of the ordinary
  // release.
  host.keysDown.insert(XK_Control_L);
  auto kinds = run({{0, 10, 10, 1}, {0, 10, 10, 0}});
  EXPECT_EQ(kinds, (std::vector<rfb::u32>{0, 6}));
  host.keysDown.clear();
  rec.events.clear();
  // A right press reports nothing and its release gives the same kind as the Ctrl release. The
  // middle button produces no report at all, and no click timer is left running.
  w.pointerEvent({10, 10}, 4);
  w.pointerEvent({10, 10}, 0);
  w.pointerEvent({10, 10}, 2);  // middle: nothing
  w.pointerEvent({10, 10}, 0);
  EXPECT_EQ(rec.kinds(), (std::vector<rfb::u32>{6}));
  EXPECT_FALSE(w.isClickTimerRunning());
}

TEST_F(ClickSequence, ReleaseOfAChildCountsForTheParentsClickDetection) {
  attach();
  w.setClickListener(&rec);
  Probe child("child", nullptr);
  // buttonUp is called directly with a child as target and no press first. Both releases still
  // feed this widget's click detection, and the second pairs with the first at once.
  w.buttonUp(0, &child);
  w.buttonUp(0, &child);
  EXPECT_EQ(rec.kinds(), (std::vector<rfb::u32>{1, 2, 1}));
}

TEST_F(WidgetFixture, PointerLeftReportsAndClimbs) {
  attach();
  ClickRecorder rec;
  rec.answer = true;
  w.setClickListener(&rec);
  // The listener claims the leave report, yet the host still logs "left", so pointerLeave climbs
  // regardless of the listener's answer.
  w.pointerLeave();
  EXPECT_EQ(rec.kinds(), (std::vector<rfb::u32>{WidgetEvent::kPointerLeft}));
  EXPECT_EQ(host.log, (std::vector<std::string>{"host left w"}));
}

// ---- Damage, size, visibility, enabling

TEST_F(WidgetFixture, ResizeDamagesTheLargerExtentAndReports) {
  struct Case {
    Point from, to;
    std::string damage;
  };
  // Damage is the bounding box of the old and new areas, where an area with a zero or negative
  // side counts as empty. For example, 10x20 to 20x10 damages 0,0-20,20, 0x5 to 7x3 damages only
  // 0,0-7,3, and 10x10 to -4x8 only 0,0-10,10. An unchanged size damages nothing and sends no
  // sizeChanged.
  const Case cases[] = {
      {{0, 0}, {10, 10}, "0,0-10,10"},   {{20, 20}, {10, 10}, "0,0-20,20"}, {{10, 10}, {0, 0}, "0,0-10,10"},
      {{10, 20}, {20, 10}, "0,0-20,20"}, {{0, 5}, {7, 3}, "0,0-7,3"},       {{10, 10}, {-4, 8}, "0,0-10,10"},
      {{10, 10}, {10, 10}, ""},
  };
  attach();
  for (const Case& c : cases) {
    w.resize(c.from);
    host.damaged = rfb::Region();
    host.log.clear();
    w.resize(c.to);
    EXPECT_EQ(regionString(host.damaged), c.damage) << c.from.x << "x" << c.from.y << " to " << c.to.x;
    EXPECT_EQ(w.getSize(), c.to);
    EXPECT_EQ(host.log, c.damage.empty() ? std::vector<std::string>() : std::vector<std::string>{"host sizeChanged w"});
  }
}

TEST_F(WidgetFixture, DamageReachesTheParentOnlyWhileAttachedAndVisible) {
  // Not yet attached: damage is dropped before reaching any host.
  w.damageAll();
  EXPECT_EQ(host.damageCalls, 0);
  attach();
  w.damageAll();
  EXPECT_EQ(regionString(host.damaged), "0,0-40,30");
  w.setVisible(false);
  // Hiding itself damages the covered area, so the counter is reset after setVisible to check that
  // later damage of a hidden widget is dropped.
  host.damageCalls = 0;
  w.damageAll();
  w.damage(rfb::Region(Rect(1, 1, 2, 2)));
  EXPECT_EQ(host.damageCalls, 0);
}

TEST_F(WidgetFixture, HugeWidgetDamagesUpToTheRegionLimit) {
  attach();
  // At 40000 wide, the damaged rectangle's right edge stops at 32767.
  w.resize({40000, 10});
  host.damaged = rfb::Region();
  w.damageAll();
  EXPECT_EQ(regionString(host.damaged), "0,0-32767,10");
}

TEST_F(WidgetFixture, AttachingRepaintsAndNotifiesDetachingNotifiesBeforeLettingGo) {
  host.attach(&w);
  EXPECT_EQ(regionString(host.damaged), "0,0-40,30");
  EXPECT_EQ(host.log, (std::vector<std::string>{"host attached w"}));
  EXPECT_TRUE(w.isAttached());
  EXPECT_EQ(w.getParentKeyHandler(), &host);
  host.log.clear();
  // The host still logs "detached w", so it is notified before the parent and both parent handlers
  // are cleared.
  w.clearParent();
  EXPECT_EQ(host.log, (std::vector<std::string>{"host detached w"}));
  EXPECT_FALSE(w.isAttached());
  EXPECT_EQ(w.getParentKeyHandler(), nullptr);
  EXPECT_EQ(w.getParentMouseHandler(), nullptr);
}

TEST_F(WidgetFixture, AttachingTwiceIsAThrownAssertion) {
  attach();
  FakeHost other;
  // The check fires before anything changes: the widget keeps its first parent.
  EXPECT_THROW(w.setParent(&other, &other, &other), plat::AssertionFail);
  EXPECT_EQ(w.getParent(), &host);
}

TEST_F(WidgetFixture, HidingDamagesTheAreaItCoveredAndShowingRepaints) {
  attach();
  // host.focused defaults to true, so hiding the focused widget moves the focus on with focusNext
  // before visibilityChanged is reported. Setting the same state again is a no-op.
  w.setVisible(false);
  EXPECT_EQ(regionString(host.damaged), "0,0-40,30");
  EXPECT_EQ(host.log, (std::vector<std::string>{"host focusNext", "host visibilityChanged w"}));
  host.damaged = rfb::Region();
  host.log.clear();
  w.setVisible(false);
  EXPECT_TRUE(host.damaged.isEmpty());
  EXPECT_TRUE(host.log.empty());
  w.setVisible(true);
  EXPECT_EQ(regionString(host.damaged), "0,0-40,30");
  EXPECT_EQ(host.log, (std::vector<std::string>{"host visibilityChanged w"}));
}

TEST_F(WidgetFixture, HidingOrDisablingAnUnfocusedWidgetLeavesTheFocusAlone) {
  attach();
  // When the host says the widget lacks the focus, hiding or disabling sends no focus call.
  host.focused = false;
  w.setVisible(false);
  w.setVisible(true);
  w.setEnabled(false);
  for (const std::string& line : host.log)
    EXPECT_EQ(line.find("focus"), std::string::npos) << line;
}

TEST_F(WidgetFixture, EnablingAndDisablingRepaint) {
  attach();
  // Disabling repaints, moves the focus away like hiding, and makes Probe's acceptsFocus false
  // through the base class. A repeated setEnabled(false) damages nothing.
  w.setEnabled(false);
  EXPECT_EQ(regionString(host.damaged), "0,0-40,30");
  EXPECT_EQ(host.log, (std::vector<std::string>{"host focusNext", "host enabledChanged w"}));
  EXPECT_FALSE(w.acceptsFocus());
  host.damaged = rfb::Region();
  w.setEnabled(false);
  EXPECT_TRUE(host.damaged.isEmpty());
  w.setEnabled(true);
  EXPECT_EQ(regionString(host.damaged), "0,0-40,30");
  EXPECT_TRUE(w.acceptsFocus());
}

TEST_F(WidgetFixture, StyleChangeRepaints) {
  attach();
  wvw::WidgetStyle style = *wvw::getDefaultStyle();
  // A copy of the default style is used so the pointer differs from the default, which shows
  // setStyle repaints and that nullptr falls back to the default.
  w.setStyle(&style);
  EXPECT_EQ(w.getStyle(), &style);
  EXPECT_EQ(regionString(host.damaged), "0,0-40,30");
  w.setStyle(nullptr);
  EXPECT_EQ(w.getStyle(), wvw::getDefaultStyle());
}

TEST_F(WidgetFixture, TooltipKeepsACopyAndIgnoresEqualTexts) {
  EXPECT_EQ(w.getTooltip(), nullptr);
  w.setTooltip(nullptr);
  EXPECT_EQ(w.getTooltip(), nullptr);
  char text[] = "Explains";
  // The tooltip keeps its own copy: the stored pointer differs from `text` and survives later
  // edits to it. Setting equal text keeps the same stored pointer.
  w.setTooltip(text);
  const char* stored = w.getTooltip();
  ASSERT_NE(stored, nullptr);
  EXPECT_NE(stored, text);
  text[0] = 'X';
  EXPECT_STREQ(w.getTooltip(), "Explains");
  w.setTooltip("Explains");
  EXPECT_EQ(w.getTooltip(), stored);
  w.setTooltip(nullptr);
  EXPECT_EQ(w.getTooltip(), nullptr);
}

TEST_F(WidgetFixture, PreferredWidthAndHeightComeFromThePreferredSize) {
  w.preferred = {33, 44};
  EXPECT_EQ(w.preferredWidth(), 33);
  // The width passed to preferredHeight does not change the answer here; both values come from
  // preferredSize().
  EXPECT_EQ(w.preferredHeight(1000), 44);
}

TEST_F(WidgetFixture, FocusRequestsGoToTheParent) {
  // A detached widget cannot request the focus. Once attached, it asks the host, and hasFocus()
  // answers through the host's isFocused.
  w.takeFocus();
  EXPECT_TRUE(host.focusRequests.empty());
  attach();
  w.takeFocus();
  EXPECT_EQ(host.focusRequests, (std::vector<wvw::Widget*>{&w}));
  EXPECT_TRUE(w.hasFocus());
  host.focused = false;
  EXPECT_FALSE(w.hasFocus());
}

// ---- Positions and roots

TEST(WidgetTree, RootOffsetAddsEveryLayoutPosition) {
  // The offset adds the host origin and every layout position: 100+20+5, 50+30+6 gives 125,86. a
  // sits at 25,36 in outer and b at 100,100, so 1,1 in a is 1+25-100, 1+36-100 in b, and 0,0 in b
  // is 75,64 in a.
  std::vector<std::string> log;
  wvw::WLayout outer(true), inner(true);
  Probe a("a", &log), b("b", &log);
  outer.resize({300, 300});
  outer.addChildAt(&inner, {20, 30}, nullptr);
  inner.addChildAt(&a, {5, 6}, nullptr);
  outer.addChildAt(&b, {100, 100}, nullptr);
  FakeHost host;
  host.attach(&outer);
  Point offset;
  EXPECT_EQ(a.getRoot(&offset), &host.root);
  EXPECT_EQ(offset, Point(100 + 20 + 5, 50 + 30 + 6));
  EXPECT_EQ(a.getRoot(nullptr), &host.root);
  EXPECT_EQ(a.translateTo({1, 1}, &b), Point(1 + 25 - 100, 1 + 36 - 100));
  EXPECT_EQ(b.translateTo({0, 0}, &a), Point(75, 64));
  EXPECT_EQ(a.getPosition(), Point(5, 6));
  // setPosition moves the widget inside its parent layout, which childPosition confirms.
  a.setPosition({7, 8});
  EXPECT_EQ(inner.childPosition(&a), Point(7, 8));
  host.detach();
}

TEST(WidgetTree, TranslationBetweenTreesOfDifferentRootsIsAThrownAssertion) {
  Probe a("a", nullptr), b("b", nullptr);
  FakeHost h1, h2;
  h1.attach(&a);
  h2.attach(&b);
  struct NoRootHost : FakeHost {
    wvw::WRoot* getRoot(Point*) override { return nullptr; }
  } h3;
  Probe c("c", nullptr);
  h3.attach(&c);
  // Widgets under different roots cannot translate to each other. A host reporting no root fails
  // too, even when a widget translates to itself.
  EXPECT_THROW(a.translateTo({0, 0}, &b), plat::AssertionFail);
  EXPECT_THROW(c.translateTo({0, 0}, &c), plat::AssertionFail);
  h1.detach();
  h2.detach();
  h3.detach();
}

TEST(WidgetTree, PositionAndRootOfAWidgetOutsideAnyTreeAreThrownAssertions) {
  Probe a("a", nullptr);
  // Without a parent layout there is no position to set or read, and without a parent no root.
  EXPECT_THROW(a.setPosition({1, 1}), plat::AssertionFail);
  EXPECT_THROW(a.getPosition(), plat::AssertionFail);
  EXPECT_THROW(a.getRoot(nullptr), plat::AssertionFail);
}

// The expression text of the assertion that `call` throws; empty when it
// throws none.
std::string thrownCheckExpression(const std::function<void()>& call) {
  // Only plat::AssertionFail is caught; any other exception propagates to the test.
  try {
    call();
  } catch (const plat::AssertionFail& e) {
    return e.expression();
  }
  return "";
}

// Each failing check throws with its own expression text, so the expected strings tell apart which
// check fired.
TEST(WidgetTree, FailedChecksReportTheirOwnExpressionTexts) {
  wvw::WLayout layout(true);
  Probe stranger("s", nullptr);
  Probe attached("a", nullptr), elsewhere("e", nullptr);
  FakeHost host, other;
  host.attach(&attached);
  other.attach(&elsewhere);
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* expression;
  } cases[] = {
      {"attaching twice", [&] { attached.setParent(&other, &other, &other); }, "!parent"},
      {"setPosition outside a layout", [&] { stranger.setPosition({1, 1}); }, "parentLayout"},
      {"getPosition outside a layout", [&] { stranger.getPosition(); }, "parentLayout"},
      {"getRoot outside a tree", [&] { stranger.getRoot(nullptr); }, "parent"},
      {"translateTo a widget outside a tree", [&] { attached.translateTo({0, 0}, &stranger); }, "parent"},
      {"translateTo another root", [&] { attached.translateTo({0, 0}, &elsewhere); }, "myRoot && myRoot == theirRoot"},
      {"moveChild of a stranger", [&] { layout.moveChild(&stranger, {1, 1}); }, "i != ws.end()"},
      {"childPosition of a stranger", [&] { layout.childPosition(&stranger); }, "i != ws.end()"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(thrownCheckExpression(c.call), c.expression) << c.what;
  host.detach();
  other.detach();
}

TEST(WidgetTree, WidgetConstructedWithALayoutBecomesItsTopChildAtTheOrigin) {
  wvw::WLayout l(true);
  // Passing a layout to the constructor appends the widget, so b, made second, is at index 1,
  // placed at 0,0. It is still not attached because the layout has no parent.
  Probe a("a", nullptr, 0, &l);
  Probe b("b", nullptr, 0, &l);
  ASSERT_EQ(l.childCount(), 2);
  EXPECT_EQ(l.childAt(1), &b);
  EXPECT_EQ(b.getParentLayout(), &l);
  EXPECT_EQ(b.getPosition(), Point(0, 0));
  EXPECT_FALSE(b.isAttached());
}

TEST(WidgetTree, StyleComesFromTheNearestLayoutThatHasOne) {
  // Style lookup prefers the widget's own style, then the nearest layout with one, then the
  // default. After removal and clearing the own style, only the default is left.
  wvw::WLayout outer(true), inner(true);
  Probe a("a", nullptr);
  outer.addChild(&inner, nullptr);
  inner.addChild(&a, nullptr);
  wvw::WidgetStyle outerStyle = *wvw::getDefaultStyle(), innerStyle = *wvw::getDefaultStyle(), own;
  EXPECT_EQ(a.getStyle(), wvw::getDefaultStyle());
  outer.setStyle(&outerStyle);
  EXPECT_EQ(a.getStyle(), &outerStyle);
  inner.setStyle(&innerStyle);
  EXPECT_EQ(a.getStyle(), &innerStyle);
  a.setStyle(&own);
  EXPECT_EQ(a.getStyle(), &own);
  inner.removeChild(&a);
  a.setStyle(nullptr);
  EXPECT_EQ(a.getStyle(), wvw::getDefaultStyle());
}

// ---- Bevels and frames

class PaintFixture : public ::testing::Test {
protected:
  // The background 0x123456 marks untouched pixels. A copy of the default style is set on the
  // widget so tests can recolour it without touching the default.
  PaintFixture() : pb(rfb::PixelFormat::rgb888(), Rect(0, 0, 20, 16)) {
    rfb::fillRect(pb, pb.getRect(), 0x123456);
    style = *wvw::getDefaultStyle();
    w.setStyle(&style);
  }
  // Masks to 24 bits so pixels compare as 0xRRGGBB.
  rfb::u32 at(int x, int y) { return pb.getPixel({x, y}) & 0xffffff; }
  static rfb::u32 rgb(const plat::Color& c) {
    return rfb::u32(c.red) << 16 | rfb::u32(c.green) << 8 | rfb::u32(c.blue);
  }

  rfb::ManagedPixelBuffer pb;
  wvw::WidgetStyle style;
  Probe w{"w", nullptr};
};

TEST_F(PaintFixture, FrameIsOnePixelInTheFrameColour) {
  style.colours[wvw::WidgetStyle::kFrame] = {255, 0, 0};
  w.paintFrame(pb, Rect(2, 2, 12, 10), false);
  for (int y = 0; y < 16; y++) {
    for (int x = 0; x < 20; x++) {
      // Rect takes x1,y1,x2,y2, so the frame is the ring inside 2,2-12,10 but outside the
      // rectangle one pixel smaller on each side.
      const bool edge = Rect(2, 2, 12, 10).contains({x, y}) && !Rect(3, 3, 11, 9).contains({x, y});
      EXPECT_EQ(at(x, y), edge ? 0xff0000u : 0x123456u) << x << "," << y;
    }
  }
}

TEST_F(PaintFixture, RoundedFrameLeavesTheCornersOut) {
  // The corner pixel 0,0 stays background while 1,1 and the edges are painted, and the interior at
  // 10,5 is left unfilled.
  w.paintFrame(pb, Rect(0, 0, 20, 16), true);
  EXPECT_EQ(at(0, 0), 0x123456u);
  EXPECT_EQ(at(1, 1), 0u);
  EXPECT_EQ(at(2, 0), 0u);
  EXPECT_EQ(at(10, 0), 0u);
  EXPECT_EQ(at(10, 5), 0x123456u);
}

TEST_F(PaintFixture, BevelHasALightOuterAndADarkInnerOutlineThatSwap) {
  style.colours[wvw::WidgetStyle::kLightEdge] = {250, 250, 250};
  style.colours[wvw::WidgetStyle::kDarkEdge] = {10, 10, 10};
  // Unpressed, the top row is light and the row under it dark, with the third row and the corner
  // 0,0 untouched; pressed swaps the two colours.
  w.paintBevel(pb, Rect(0, 0, 20, 16), false, false);
  EXPECT_EQ(at(10, 0), 0xfafafau);
  EXPECT_EQ(at(10, 1), 0x0a0a0au);
  EXPECT_EQ(at(10, 2), 0x123456u);
  EXPECT_EQ(at(0, 0), 0x123456u);
  w.paintBevel(pb, Rect(0, 0, 20, 16), true, false);
  EXPECT_EQ(at(10, 0), 0x0a0a0au);
  EXPECT_EQ(at(10, 1), 0xfafafau);
}

TEST_F(PaintFixture, CircularBevelIsRoundedByHalfItsWidth) {
  rfb::fillRect(pb, pb.getRect(), 0x123456);
  // In a 16x16 square, the edge midpoints 8,0 and 0,8 get the light colour and the pixel inside at
  // 8,1 the dark one, while both corners fall outside the circle.
  w.paintBevel(pb, Rect(0, 0, 16, 16), false, true);
  EXPECT_EQ(at(8, 0), rgb(style.colours[wvw::WidgetStyle::kLightEdge]));
  EXPECT_EQ(at(0, 8), rgb(style.colours[wvw::WidgetStyle::kLightEdge]));
  EXPECT_EQ(at(0, 0), 0x123456u);  // outside the circle
  EXPECT_EQ(at(15, 15), 0x123456u);
  EXPECT_EQ(at(8, 1), rgb(style.colours[wvw::WidgetStyle::kDarkEdge]));
}

TEST(WidgetGeometry, InsetRectGrowsForPositiveAndShrinksForNegative) {
  // A positive amount grows each side (2 turns 10,10-20,20 into 8,8-22,22) and a negative one
  // shrinks it (-3 gives 13,13-17,17).
  EXPECT_EQ(wvw::Widget::insetRect(Rect(10, 10, 20, 20), 2), Rect(8, 8, 22, 22));
  EXPECT_EQ(wvw::Widget::insetRect(Rect(10, 10, 20, 20), -3), Rect(13, 13, 17, 17));
}

}  // namespace
