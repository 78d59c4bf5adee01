/*
 * Exercises AutoHider against a fake strip that records each position it is given and a fake clock
 * that moves only when the test advances it, so each timer run happens at a known time. TestHider
 * plugs the fake strip in through the base's widget_ member after construction. The tests trace
 * slide timing and progress, final positions at each edge, reversal mid-slide, the delayed hide of
 * showFor, holding, and the stopping of timers on destruction.
 */
#include "ui/AutoHider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/Time.h"
#include "ui/tests/FakeClock.h"

namespace {

using ui::AutoHider;
using uitest::FakeClockManager;
using uitest::SlideLog;

// A strip that records where it was put.
struct FakeStrip : AutoHider::Widget {
  void setPosition(rfb::Point p) override { positions.push_back(p); }
  rfb::Point size() override { return stripSize; }
  rfb::Point parentSize() override { return parent; }
  bool swapsVertical() override { return swap; }

  // With no position yet it returns (-9999, -9999), which no test expects as a real place.
  rfb::Point last() const { return positions.empty() ? rfb::Point(-9999, -9999) : positions.back(); }

  rfb::Point stripSize{100, 30};
  rfb::Point parent{400, 300};
  bool swap = false;
  std::vector<rfb::Point> positions;
};

class TestHider : public AutoHider {
public:
  TestHider(int edge, int margin, Callback* cb, Widget* w) : AutoHider(edge, margin, cb) { widget_ = w; }
};

class AutoHiderTest : public ::testing::Test {
protected:
  FakeClockManager clock;
  FakeStrip strip;
  SlideLog log;
};

TEST_F(AutoHiderTest, StepsEveryTwentyMillisecondsAndMovesByElapsedTime) {
  strip.stripSize = {100, 204};  // 200 pixels of travel with margin 4
  TestHider hider(AutoHider::kTop, 4, &log, &strip);
  EXPECT_EQ(hider.travel(), 200);
  hider.start(false, 300);
  EXPECT_EQ(hider.getStepInterval(), 20) << "300 / 200 rounds down to 1, raised to 20";
  EXPECT_TRUE(hider.isSliding());

  clock.advanceMs(20);
  clock.processTimers();
  EXPECT_DOUBLE_EQ(hider.getProgress(), 20.0 / 300);
  EXPECT_EQ(strip.last().y, -13);  // truncate(200 * 20 / 300)

  // A late step moves by the time that passed, not by one step's worth.
  clock.advanceMs(90);
  clock.processTimers();
  EXPECT_DOUBLE_EQ(hider.getProgress(), 110.0 / 300);
  // 200 * 110 / 300 = 73.3, truncated to 73 pixels upward.
  EXPECT_EQ(strip.last().y, -73);
  EXPECT_EQ(strip.positions.size(), 2u) << "one step per timer run";
}

TEST_F(AutoHiderTest, SlideEndsHiddenWithTheMarginOnScreen) {
  TestHider hider(AutoHider::kTop, 4, &log, &strip);
  hider.start(false, -1);
  EXPECT_EQ(hider.getDuration(), AutoHider::kDefaultDuration);
  // The bound of 20 steps of 20 ms only stops a hider that never ends.
  for (int i = 0; i < 20 && hider.isSliding(); i++) {
    clock.advanceMs(20);
    clock.processTimers();
  }
  EXPECT_FALSE(hider.isSliding());
  EXPECT_EQ(hider.getProgress(), 1.0);
  // Hidden at the top: x = (400 - 100) / 2 = 150 and y = -(30 - 4) = -26, so the 4-pixel margin
  // stays in view.
  EXPECT_EQ(strip.last(), rfb::Point(150, -26));
  EXPECT_EQ(log.events, (std::vector<std::string>{"start hide", "end hide"}));
}

TEST_F(AutoHiderTest, ZeroDurationPlacesAtOnceAndReportsStartAndEnd) {
  TestHider hider(AutoHider::kTop, 4, &log, &strip);
  hider.start(false, 0);
  EXPECT_FALSE(hider.isSliding());
  EXPECT_EQ(strip.last(), rfb::Point(150, -26));
  EXPECT_EQ(log.events, (std::vector<std::string>{"start hide", "end hide"}));
  hider.start(true, 0);
  EXPECT_EQ(strip.last(), rfb::Point(150, 0));
  EXPECT_EQ(hider.getProgress(), 0.0);
}

TEST_F(AutoHiderTest, NewStartReversesFromTheCurrentProgress) {
  // Travel is 104 - 4 = 100 pixels over 100 ms. After 40 ms progress is 0.4, and showing from
  // there runs back by 0.3 per 30 ms, to 0.1 and then below 0, which is cut to 0.
  strip.stripSize = {100, 104};
  TestHider hider(AutoHider::kTop, 4, &log, &strip);
  hider.start(false, 100);
  clock.advanceMs(40);
  clock.processTimers();
  EXPECT_DOUBLE_EQ(hider.getProgress(), 0.4);
  hider.start(true, 100);
  clock.advanceMs(30);
  clock.processTimers();
  EXPECT_DOUBLE_EQ(hider.getProgress(), 0.1);
  clock.advanceMs(30);
  clock.processTimers();
  EXPECT_EQ(hider.getProgress(), 0.0) << "cut at the end";
  EXPECT_FALSE(hider.isSliding());
  EXPECT_EQ(strip.last().y, 0);
  EXPECT_EQ(log.events, (std::vector<std::string>{"start hide", "start show", "end show"}));
}

TEST_F(AutoHiderTest, PlacesTheStripAtEachEdge) {
  // Bottom: shown y = 300 - 30 = 270, hidden y = 300 - 4 = 296. Left: hidden x = -(100 - 4) = -96,
  // with y = (300 - 30) / 2 = 135. Right: shown x = 400 - 100 = 300, hidden x = 396. Swapping
  // turns top and bottom over but leaves left unchanged.
  struct Case {
    int edge;
    bool swap;
    rfb::Point shown;
    rfb::Point hidden;
  };
  // Strip 100 x 30 in 400 x 300, margin 4.
  const Case cases[] = {
      {AutoHider::kTop, false, {150, 0}, {150, -26}},
      {AutoHider::kBottom, false, {150, 270}, {150, 296}},
      {AutoHider::kTop, true, {150, 270}, {150, 296}},
      {AutoHider::kBottom, true, {150, 0}, {150, -26}},
      {AutoHider::kLeft, false, {0, 135}, {-96, 135}},
      {AutoHider::kRight, false, {300, 135}, {396, 135}},
      {AutoHider::kLeft, true, {0, 135}, {-96, 135}},
  };
  for (const Case& c : cases) {
    strip.swap = c.swap;
    TestHider hider(c.edge, 4, nullptr, &strip);
    hider.start(true, 0);
    EXPECT_EQ(strip.last(), c.shown) << c.edge << " " << c.swap;
    hider.start(false, 0);
    EXPECT_EQ(strip.last(), c.hidden) << c.edge << " " << c.swap;
  }
}

TEST_F(AutoHiderTest, StripLargerThanItsParentStaysAtTheCorner) {
  // Centring would give x = (400 - 500) / 2 = -50; the strip stays at 0 instead.
  strip.stripSize = {500, 30};
  TestHider hider(AutoHider::kTop, 4, nullptr, &strip);
  hider.updatePosition();
  EXPECT_EQ(strip.last(), rfb::Point(0, 0));
}

TEST_F(AutoHiderTest, SizeAtOrBelowTheMarginTravelsOnePixel) {
  // Size 4 minus margin 4 leaves 0, raised to 1 pixel of travel. 1000 ms over 1 pixel gives a step
  // interval of 1000, above the 20 ms floor.
  strip.stripSize = {100, 4};
  TestHider hider(AutoHider::kTop, 4, nullptr, &strip);
  EXPECT_EQ(hider.travel(), 1);
  hider.start(false, 0);
  EXPECT_EQ(strip.last().y, -1);
  hider.start(false, 1000);
  EXPECT_EQ(hider.getStepInterval(), 1000);
}

TEST_F(AutoHiderTest, ShowForShowsAtOnceThenHidesLater) {
  TestHider hider(AutoHider::kTop, 4, &log, &strip);
  hider.start(false, 0);
  log.events.clear();
  hider.showFor(1000);
  EXPECT_EQ(strip.last().y, 0);
  EXPECT_TRUE(hider.isHidePending());
  // One millisecond short of the delay nothing starts; at exactly 1000 ms the hide slides with the
  // default duration.
  clock.advanceMs(999);
  clock.processTimers();
  EXPECT_FALSE(hider.isSliding());
  clock.advanceMs(1);
  clock.processTimers();
  EXPECT_TRUE(hider.isSliding());
  EXPECT_FALSE(hider.isShowing());
  EXPECT_EQ(hider.getDuration(), AutoHider::kDefaultDuration);
  EXPECT_EQ(log.events, (std::vector<std::string>{"start show", "end show", "start hide"}));
}

TEST_F(AutoHiderTest, AnyStartCancelsTheDelayedHide) {
  TestHider hider(AutoHider::kTop, 4, nullptr, &strip);
  hider.showFor(100);
  // Any start, even showing again, drops the pending hide.
  hider.start(true, 0);
  EXPECT_FALSE(hider.isHidePending());
}

TEST_F(AutoHiderTest, HoldStopsSetShownAndTheDelayedHide) {
  TestHider hider(AutoHider::kTop, 4, &log, &strip);
  hider.showFor(100);
  hider.setHold(true);
  // While held, both this hide request and the delayed hide due at 100 ms are ignored; after
  // release, setShown hides again.
  hider.setShown(false, 0);
  EXPECT_TRUE(hider.isShowing());
  clock.advanceMs(100);
  clock.processTimers();
  EXPECT_TRUE(hider.isShowing());
  EXPECT_FALSE(hider.isSliding());
  hider.setHold(false);
  hider.setShown(false, 0);
  EXPECT_FALSE(hider.isShowing());
}

TEST_F(AutoHiderTest, DestructionStopsTheTimers) {
  {
    TestHider hider(AutoHider::kTop, 4, &log, &strip);
    hider.start(false, 300);
    hider.showFor(50);
    hider.start(false, 300);
  }
  clock.advanceMs(1000);
  // -1 from processTimers means no timer is left on the clock once the hider is gone.
  EXPECT_EQ(clock.processTimers(), -1);
}

}  // namespace
