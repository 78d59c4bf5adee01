/*
 * Checks how WScrollbar lays out and paints its two arrow buttons and slider, and how WScrollView
 * shows bars and scrolls its content. A vertical bar is built with false and a horizontal one with
 * true; the second argument is the arrow step, as the repeat fixture's steps of 2 show. Arrow
 * repeats are driven by FakeClockManager, and pointer events carry a button mask where 1 is the
 * first button and bits 3 and 4 are the wheel. Each fixture attaches its widget to a FakeHost, and
 * the view fixture detaches it before the content goes away.
 */
#include <gtest/gtest.h>

#include "ControlTestUtil.h"
#include "plat/ConfigTestGuard.h"
#include "wvw/WScrollbar.h"

namespace {

using rfb::Point;
using rfb::Rect;
using wvw::WScrollbar;
using wvw::WScrollView;
using wvw::WidgetStyle;
using wvwtest::rgbOf;
using wvwtest::FakeClockManager;
using wvwtest::FakeHost;
using wvwtest::Probe;

TEST(WScrollbar, LaysOutTwoSquareButtonsAroundTheSlider) {
  // The 16x100 vertical bar gives square 16x16 buttons at both ends and leaves 84 - 16 = 68 pixels
  // of track to the slider.
  WScrollbar v(false, 1);
  v.resize({16, 100});
  EXPECT_EQ(v.childRect(&v.decButton()), Rect(0, 0, 16, 16));
  EXPECT_EQ(v.childRect(&v.slider()), Rect(0, 16, 16, 84));
  EXPECT_EQ(v.childRect(&v.incButton()), Rect(0, 84, 16, 100));
  EXPECT_EQ(v.decButton().icon().bits(), WScrollbar::kUpArrow);
  WScrollbar h(true, 1);
  h.resize({120, 14});
  // The horizontal bar's buttons take the bar's height of 14 as their side, so the slider runs
  // from 14 to 120 - 14 = 106.
  EXPECT_EQ(h.childRect(&h.decButton()), Rect(0, 0, 14, 14));
  EXPECT_EQ(h.childRect(&h.slider()), Rect(14, 0, 106, 14));
  EXPECT_EQ(h.childRect(&h.incButton()), Rect(106, 0, 120, 14));
  EXPECT_EQ(h.incButton().icon().bits(), WScrollbar::kRightArrow);
  // A scrollbar is reached only by the pointer, never by keyboard focus.
  EXPECT_FALSE(h.acceptsFocus());
}

TEST(WScrollbar, PaintsTheTrackGreyUnderItsChildren) {
  WScrollbar v(false, 1);
  v.resize({16, 100});
  v.slider().setRange({0, 10});
  v.slider().setPage({0, 34});  // thumb 68 x 34 / 44 = 53 long
  FakeHost host({16, 100});
  wvwtest::Attached shown(host, v);
  host.paintAll();
  // Below the thumb the track shows.
  EXPECT_EQ(host.pixel(8, 80), 0xb8b8b8u);
  // The arrows in the text colour, inside the buttons.
  const rfb::u32 ink = wvwtest::rgbOf(*wvw::getDefaultStyle(), wvw::WidgetStyle::kText);
  // Each arrow is 8 pixels wide and 4 tall, centred in its 16x16 button: x 4 to 12 and y 6 to 10
  // in the top button, 90 to 94 in the bottom one.
  EXPECT_EQ(wvwtest::boundsOf(host, ink, Rect(0, 0, 16, 16)), Rect(4, 6, 12, 10));
  EXPECT_EQ(wvwtest::boundsOf(host, ink, Rect(0, 84, 16, 100)), Rect(4, 90, 12, 94));
}

// The track, thumb and arrow buttons all follow the style: in dark mode the
// bar is dark like the buttons around it, nothing of it left in light grey.
TEST(WScrollbar, TrackThumbAndArrowsTakeTheStylesColours) {
  // The distinct style is taken before dark mode is switched on, and the dark one after, so the
  // loop covers one style of each kind.
  WidgetStyle distinct = wvwtest::distinctStyle();
  plat::ConfigTestGuard guard;
  wvwtest::setDarkMode(true);
  WidgetStyle dark = *wvw::getDefaultStyle();
  struct Case {
    const char* name;
    WidgetStyle* style;
  };
  const Case cases[] = {{"distinct", &distinct}, {"dark", &dark}};
  for (const Case& c : cases) {
    WScrollbar v(false, 1);
    v.setStyle(c.style);
    v.resize({16, 100});
    v.slider().setRange({0, 10});
    v.slider().setPage({0, 34});
    FakeHost host({16, 100});
    wvwtest::Attached shown(host, v);
    host.paintAll();
    // The track below the thumb takes the style's face shade.
    EXPECT_EQ(host.pixel(8, 80), rgbOf(*c.style, WidgetStyle::kFaceShade)) << c.name;
    // Two pixels inside the thumb's top edge at y 16 is where its face starts, in the light edge
    // colour.
    EXPECT_EQ(host.pixel(8, 16 + 2), rgbOf(*c.style, WidgetStyle::kLightEdge)) << c.name;
    // The default track grey and the default face top must be absent from every pixel.
    EXPECT_EQ(wvwtest::countOf(host, 0xb8b8b8u), 0) << c.name;
    EXPECT_EQ(wvwtest::countOf(host, 0xeeeeeeu), 0) << c.name;
  }
  // Dark mode is switched back off by hand here, after the loop.
  wvwtest::setDarkMode(false);
}

class RepeatFixture : public ::testing::Test {
protected:
  // A vertical bar with an arrow step of 2 and a 1000 range, long enough that no repeat in these
  // tests reaches the far end.
  RepeatFixture() : bar(false, 2) {
    bar.resize({16, 200});
    bar.slider().setRange({0, 1000});
    shown = std::make_unique<wvwtest::Attached>(host, bar);
  }
  // The bar is vertical, so only the y of the slider's value moves.
  int value() const { return bar.slider().value().y; }

  // Declared before the bar, so it is built first and destroyed last, after the bar whose repeats
  // it times.
  FakeClockManager timers;
  WScrollbar bar;
  FakeHost host{{16, 200}};
  std::unique_ptr<wvwtest::Attached> shown;
};

TEST_F(RepeatFixture, HoldingAnArrowRepeatsFasterDownToEveryHundredMilliseconds) {
  const Point inc(8, 190);
  // A release first, then the press with button 1; the press alone only pushes the button in and
  // does not step.
  bar.pointerEvent(inc, 0);
  bar.pointerEvent(inc, 1);
  EXPECT_TRUE(bar.incButton().isPressed());
  EXPECT_EQ(value(), 0);
  struct Step {
    int waitMs;
    int value;
  };
  // One step of 2 after 300 ms, then after 240, 192, 153, 122, 100, 100 ms.
  const Step steps[] = {{299, 0}, {1, 2}, {239, 2}, {1, 4}, {192, 6}, {153, 8}, {122, 10}, {100, 12}, {100, 14}};
  for (const Step& s : steps) {
    timers.advanceMs(s.waitMs);
    EXPECT_EQ(value(), s.value) << s.waitMs;
  }
  // The release activates the button: one more step; then nothing repeats.
  bar.pointerEvent(inc, 0);
  EXPECT_EQ(value(), 16);
  timers.advanceMs(1000);
  EXPECT_EQ(value(), 16);
  EXPECT_FALSE(bar.isRepeating());
}

// Starting at 5 with steps of 2, the value runs 5, 3, 1 and is then held at 0 rather than going
// below it.
TEST_F(RepeatFixture, TheDecreasingArrowStopsAtTheStart) {
  bar.slider().setValue({0, 5});
  const Point dec(8, 8);
  bar.pointerEvent(dec, 1);
  timers.advanceMs(300);
  EXPECT_EQ(value(), 3);
  timers.advanceMs(240);
  EXPECT_EQ(value(), 1);
  timers.advanceMs(192);
  EXPECT_EQ(value(), 0);
  timers.advanceMs(153);
  EXPECT_EQ(value(), 0);
  // The repeat timer keeps running while the value is pinned at 0, and the release's extra step is
  // clamped too.
  EXPECT_TRUE(bar.isRepeating());
  bar.pointerEvent(dec, 0);
  EXPECT_EQ(value(), 0);
}

TEST_F(RepeatFixture, AClickStepsOnce) {
  // A click is a press and a release inside the increasing button: one step of 2, and nothing is
  // left to repeat.
  wvwtest::click(bar, {8, 190});
  EXPECT_EQ(value(), 2);
  timers.advanceMs(1000);
  EXPECT_EQ(value(), 2);
  wvwtest::click(bar, {8, 5});
  // (8, 5) is in the decreasing button; 2 minus one step of 2 is 0.
  EXPECT_EQ(value(), 0);
}

// ---- Scroll view

class ScrollFixture : public ::testing::Test {
protected:
  // The view's argument is the scroll step of 10 that the wheel test multiplies by three; the
  // content is a green probe.
  ScrollFixture() : view(10), content("content", nullptr, 0x00ff00) {
    view.resize({100, 80});
    shown = std::make_unique<wvwtest::Attached>(host, view);
  }
  // The view is detached from the host first, then its pointer to the content is cleared, because
  // the content is destroyed before the view.
  ~ScrollFixture() override {
    shown.reset();
    view.setContent(nullptr);
  }
  void show(Point contentSize) {
    content.resize(contentSize);
    view.setContent(&content);
  }
  // Two characters, h or - for the horizontal bar and v or - for the vertical one.
  std::string bars() {
    return std::string(view.hbar().isVisible() ? "h" : "-") + (view.vbar().isVisible() ? "v" : "-");
  }

  WScrollView view;
  Probe content;
  FakeHost host{{100, 80}};
  std::unique_ptr<wvwtest::Attached> shown;
};

TEST_F(ScrollFixture, SmallContentShowsNoBars) {
  show({60, 40});
  EXPECT_EQ(bars(), "--");
  EXPECT_EQ(view.scrollPosition(), Point(0, 0));
  EXPECT_EQ(view.viewport().getSize(), Point(100, 80));
  EXPECT_EQ(view.viewport().childPosition(&content), Point(0, 0));
}

TEST_F(ScrollFixture, BarsAppearOnlyWhereNeeded) {
  struct Case {
    Point content;
    const char* bars;
    Point viewport;
  };
  // The view is 100x80 and each bar is 16 thick, so a horizontal bar leaves 64 rows and a vertical
  // one 84 columns.
  const Case cases[] = {
      {{110, 60}, "h-", {100, 64}},   // wider only; the bar leaves room enough
      {{110, 70}, "hv", {84, 64}},    // the bar's 16 pixels make it too tall as well
      {{84, 200}, "-v", {84, 80}},    // taller only
      {{85, 200}, "hv", {84, 64}},    // the vertical bar makes it too wide
      {{300, 300}, "hv", {84, 64}},
  };
  for (const Case& c : cases) {
    show(c.content);
    EXPECT_EQ(bars(), c.bars) << c.content.x << "x" << c.content.y;
    EXPECT_EQ(view.viewport().getSize(), c.viewport) << c.content.x << "x" << c.content.y;
    if (view.hbar().isVisible()) {
      // Each bar spans only the side of the viewport, leaving the corner at (84, 64) empty when
      // both show.
      EXPECT_EQ(view.childRect(&view.hbar()), Rect(0, 64, c.viewport.x, 80));
    }
    if (view.vbar().isVisible()) {
      EXPECT_EQ(view.childRect(&view.vbar()), Rect(84, 0, 100, c.viewport.y));
    }
    // Each slider's range is how far the content overhangs the viewport, and 0 on an axis where it
    // fits.
    EXPECT_EQ(view.vbar().slider().range().y, std::max(0, c.content.y - c.viewport.y));
    EXPECT_EQ(view.hbar().slider().range().x, std::max(0, c.content.x - c.viewport.x));
  }
}

TEST_F(ScrollFixture, MovingASliderMovesTheContent) {
  show({300, 300});
  view.vbar().slider().setValue({0, 50});
  view.hbar().slider().setValue({70, 0});
  // The scroll position is read straight from the two sliders, and the content sits at its
  // negation inside the viewport.
  EXPECT_EQ(view.scrollPosition(), Point(70, 50));
  EXPECT_EQ(view.viewport().childPosition(&content), Point(-70, -50));
  // The damage is cleared so that paintAll covers the whole host again.
  host.damaged = rfb::Region();
  host.paintAll();
  // The content fills the viewport, the bars the rest.
  EXPECT_EQ(wvwtest::boundsOf(host, 0x00ff00), Rect(0, 0, 84, 64));
}

TEST_F(ScrollFixture, TheWheelScrollsThreeStepsStoppingAtTheEnds) {
  show({84, 150});  // range 150 - 80 = 70
  // Each wheel notch is sent as a press of a wheel bit followed by a release.
  view.pointerEvent({10, 10}, 0);
  view.pointerEvent({10, 10}, 1 << 4);
  view.pointerEvent({10, 10}, 0);
  // One notch down moves three steps of 10.
  EXPECT_EQ(view.scrollPosition(), Point(0, 30));
  for (int i = 0; i < 3; i++) {
    view.pointerEvent({10, 10}, 1 << 4);
    view.pointerEvent({10, 10}, 0);
  }
  // 30 + 3 x 30 = 120 is clamped to the range of 70.
  EXPECT_EQ(view.scrollPosition(), Point(0, 70));
  view.pointerEvent({10, 10}, 1 << 3);
  view.pointerEvent({10, 10}, 0);
  // Bit 3 is the other direction: 70 - 30 = 40, and five more notches stop at 0.
  EXPECT_EQ(view.scrollPosition(), Point(0, 40));
  for (int i = 0; i < 5; i++) {
    view.pointerEvent({10, 10}, 1 << 3);
    view.pointerEvent({10, 10}, 0);
  }
  EXPECT_EQ(view.scrollPosition(), Point(0, 0));
}

TEST_F(ScrollFixture, MakeVisibleScrollsJustEnough) {
  show({300, 300});  // viewport 84 x 64
  Probe inner("inner", nullptr);
  // A child of the content asks to be shown.
  wvw::WLayout box(true);
  box.resize({300, 300});
  box.addChildRect(&inner, Rect(100, 150, 120, 170), nullptr);
  view.setContent(&box);
  // The child's parent passes the request on upward, where the view scrolls to show the given rect
  // of the child.
  inner.getParent()->makeVisible(&inner, Rect(0, 0, 20, 20));
  // Far edges at (120, 170): just enough to show them.
  EXPECT_EQ(view.scrollPosition(), Point(120 - 84, 170 - 64));
  // Already visible: nothing moves.
  inner.getParent()->makeVisible(&inner, Rect(0, 0, 5, 5));
  EXPECT_EQ(view.scrollPosition(), Point(36, 106));
  // Above and left: to the near edges.
  box.setChildRect(&inner, Rect(10, 20, 30, 40));
  inner.getParent()->makeVisible(&inner, Rect(0, 0, 20, 20));
  EXPECT_EQ(view.scrollPosition(), Point(10, 20));
  // Taller than the view: its top edge.
  box.setChildRect(&inner, Rect(0, 200, 20, 290));
  inner.getParent()->makeVisible(&inner, Rect(0, 0, 20, 90));
  EXPECT_EQ(view.scrollPosition().y, 200);
  // The view handles the request itself: the host's last log entry, if any, is not a makeVisible.
  EXPECT_TRUE(host.log.empty() || host.log.back().rfind("makeVisible", 0) != 0);
  // The view lets go of the box and the box of the child before both locals are destroyed.
  view.setContent(nullptr);
  box.removeChild(&inner);
}

TEST_F(ScrollFixture, ContentResizesUpdateTheBars) {
  show({60, 40});
  EXPECT_EQ(bars(), "--");
  // A content resize alone, with no call on the view, brings the vertical bar in.
  content.resize({60, 400});
  EXPECT_EQ(bars(), "-v");
  // Growing the view until the content fits takes the bar away again.
  view.resize({100, 500});
  EXPECT_EQ(bars(), "--");
}

}  // namespace
