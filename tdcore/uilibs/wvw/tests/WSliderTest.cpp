/*
 * Checks WSlider and WDiscreteSlider: the divRound helper, the thumb's size and place from range,
 * page and value, clamping, change notifications, paging and dragging with the pointer, and
 * painting. A slider is horizontal when built with true, and only the x or only the y of its Point
 * values moves. The discrete slider adds arrow-key stepping on its own axis, ticks under the thumb
 * and a flat disabled look. SliderFixture names every widget "s" in the host's log, so that value
 * changes can be counted as "host changed s" entries.
 */
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "ControlTestUtil.h"
#include "wvw/WSlider.h"

namespace {

using rfb::Point;
using rfb::Rect;
using wvw::WDiscreteSlider;
using wvw::WidgetStyle;
using wvw::WSlider;
using wvwtest::FakeHost;
using wvwtest::rgbOf;

TEST(DivRound, RoundsHalvesAwayFromZero) {
  struct Case {
    long long a, d;
    int expected;
  };
  // Each case is a/d with the exact quotient at .5 rounded outward, so 7/2 = 3.5 gives 4 and -7/2
  // gives -4 while 5/4 = 1.25 gives 1; a divisor of 0 gives 0 instead of failing.
  const Case cases[] = {{7, 2, 4},  {-7, 2, -4}, {7, -2, -4}, {-7, -2, 4}, {6, 4, 2},
                        {5, 4, 1},  {-5, 4, -1}, {0, 3, 0},   {9, 0, 0},   {1, 3, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(wvw::divRound(c.a, c.d), c.expected) << c.a << "/" << c.d;
}

class SliderFixture : public ::testing::Test {
protected:
  SliderFixture() {
    // Every widget gets the same log name, so notifications read the same whichever widget sends
    // them.
    host.targetName = [](wvw::Widget*) { return std::string("s"); };
  }
  // Counts only change notifications, ignoring every other host log entry.
  int changes() {
    int n = 0;
    for (const std::string& s : host.log)
      n += s == "host changed s";
    return n;
  }
  FakeHost host{{120, 120}};
};

TEST_F(SliderFixture, ARangeOfZeroKeepsTheValueAtZeroAndTheThumbFillsTheTrack) {
  WSlider s(false);
  s.resize({16, 100});
  // A new slider has a range of 0 and a page of 1 on both axes, so any value is clamped to 0.
  EXPECT_EQ(s.range(), Point(0, 0));
  EXPECT_EQ(s.page(), Point(1, 1));
  s.setValue({0, 5});
  EXPECT_EQ(s.value(), Point(0, 0));
  // With nothing to scroll the thumb takes the whole 16x100.
  EXPECT_EQ(s.thumbRect(), Rect(0, 0, 16, 100));
}

TEST_F(SliderFixture, TheThumbFollowsPageRangeAndValue) {
  WSlider s(false);
  s.resize({16, 100});
  s.setRange({0, 300});
  s.setPage({0, 100});
  // 100 x 100 / 400 = 25 pixels long; at value 150 it is at 75 x 150 / 300.
  EXPECT_EQ(s.thumbSize(), Point(16, 25));
  s.setValue({0, 150});
  // 37.5 rounds up to a top of 38, and the thumb runs 25 pixels to 63.
  EXPECT_EQ(s.thumbRect(), Rect(0, 38, 16, 63));
  s.setValue({0, 300});
  // At the end of the range the thumb's far edge meets the end of the track.
  EXPECT_EQ(s.thumbRect().y2, 100);
}

TEST_F(SliderFixture, AShortTrackStillGetsAnEightPixelThumb) {
  WSlider s(true);
  s.resize({5, 16});
  s.setRange({10, 0});
  // On a 5-pixel track with a page of 1 out of 11 the thumb would be under a pixel long; it still
  // gets 8, more than the track itself.
  EXPECT_EQ(s.thumbSize().x, 8);
  s.resize({200, 16});
  // 200 x 1 / 10001 would also round to 0.
  s.setRange({10000, 0});
  EXPECT_EQ(s.thumbSize().x, 8);
}

TEST_F(SliderFixture, SetRangePullsTheValueBackWithANotification) {
  WSlider s(true);
  s.resize({100, 16});
  host.attach(&s);
  s.setRange({50, 0});
  s.setValue({40, 0});
  host.log.clear();
  // Shrinking the range below the value pulls the value to the new end, which sends one change.
  s.setRange({30, 0});
  EXPECT_EQ(s.value(), Point(30, 0));
  EXPECT_EQ(changes(), 1);
  // A negative range is stored as 0, and the value follows it down.
  s.setRange({-5, 0});
  EXPECT_EQ(s.range(), Point(0, 0));
  EXPECT_EQ(s.value(), Point(0, 0));
  wvwtest::detach(host);
}

TEST_F(SliderFixture, SettingTheSameValueTwiceNotifiesOnce) {
  WSlider s(true);
  s.resize({100, 16});
  s.setRange({10, 0});
  host.attach(&s);
  host.log.clear();
  s.setValue({4, 0});
  // The second call sets the value it already has and sends nothing.
  s.setValue({4, 0});
  EXPECT_EQ(changes(), 1);
  wvwtest::detach(host);
}

// The thumb is 100 x 30 / 130 = 23 long, so at value 0 it covers y 0 to 23 and y 95 lies below it.
TEST_F(SliderFixture, AClickBelowTheThumbAddsOnePageClampedAtTheEnd) {
  WSlider s(false);
  s.resize({16, 100});
  s.setRange({0, 100});
  s.setPage({0, 30});
  host.attach(&s);
  wvwtest::click(s, {8, 95});
  EXPECT_EQ(s.value(), Point(0, 30));
  // At 30 the thumb starts at 77 x 30 / 100 = 23, at 60 at 46 and at 90 at 69, so each click lands
  // below it: 60, 90, then 120 clamped to 100.
  wvwtest::click(s, {8, 96});
  wvwtest::click(s, {8, 97});
  wvwtest::click(s, {8, 98});
  EXPECT_EQ(s.value(), Point(0, 100));
  // Above the thumb: one page back.
  wvwtest::click(s, {8, 1});
  EXPECT_EQ(s.value(), Point(0, 70));
  // Clicks on the track page without ever starting a drag.
  EXPECT_FALSE(s.isDragging());
  wvwtest::detach(host);
}

TEST_F(SliderFixture, DraggingTheThumbFollowsThePointer) {
  WSlider s(true);
  s.resize({110, 16});
  s.setRange({100, 0});
  s.setPage({10, 0});  // thumb 110 x 10 / 110 = 10 wide
  host.attach(&s);
  ASSERT_EQ(s.thumbRect(), Rect(0, 0, 10, 16));
  s.pointerEvent({4, 8}, 0);
  // The press lands inside the thumb, 4 pixels from its left edge, and starts a drag.
  s.pointerEvent({4, 8}, 1);
  EXPECT_TRUE(s.isDragging());
  // The grab offset of 4 is kept: the thumb's left edge goes to 50 out of 110 - 10 = 100 pixels of
  // travel, which is value 50 of a 100 range.
  s.pointerEvent({54, 8}, 1);  // the thumb's corner at 50 of 100 track pixels
  EXPECT_EQ(s.value(), Point(50, 0));
  // Moves past either end clamp the value to the range.
  s.pointerEvent({500, 8}, 1);
  EXPECT_EQ(s.value(), Point(100, 0));
  s.pointerEvent({-40, 8}, 1);
  EXPECT_EQ(s.value(), Point(0, 0));
  // A release, even outside the slider, ends the drag.
  s.pointerEvent({-40, 8}, 0);
  EXPECT_FALSE(s.isDragging());
  s.pointerEvent({60, 8}, 0);  // no drag without the button
  EXPECT_EQ(s.value(), Point(0, 0));
  wvwtest::detach(host);
}

TEST_F(SliderFixture, OnlyTheThumbIsPainted) {
  WSlider s(true);
  s.resize({100, 16});
  s.setRange({90, 0});
  s.setPage({10, 0});
  s.setValue({45, 0});
  FakeHost h({100, 16});
  wvwtest::Attached shown(h, s);
  // The buffer is pre-filled with a marker colour to see which pixels the slider paints.
  rfb::fillRect(h.buffer, h.buffer.getRect(), 0x123456);
  h.paintAll();
  const Rect thumb = s.thumbRect();
  // Every pixel outside the thumb keeps the marker, so the sum is the track area less the thumb's
  // plus any marker left inside the thumb.
  EXPECT_EQ(wvwtest::countOf(h, 0x123456), 100 * 16 - thumb.width() * thumb.height() +
                                                 wvwtest::countOf(h, 0x123456, thumb));
  // The face inside the bevel is the gradient from 238 to 184 grey.
  wvwtest::RefCanvas face(100, 16);
  // The reference face is the same gradient over the thumb less its 2-pixel bevel, on a canvas of
  // the same size.
  rfb::fillGradient(face.buffer, Rect(thumb.x1 + 2, 2, thumb.x2 - 2, 14), {238, 238, 238}, {184, 184, 184});
  for (int y = 2; y < 14; y++)
    EXPECT_EQ(h.pixel(thumb.x1 + 4, y), face.pixel(thumb.x1 + 4, y)) << y;
  // The first row inside the bevel is the gradient's top grey of 238.
  EXPECT_EQ(h.pixel(thumb.x1 + 4, 2), 0xeeeeeeu);
}

// The thumb's face is drawn in the style's button colours, so that a dark
// style gives a dark thumb: at rest like a released button, dragged like a
// pressed one, and flat in the disabled fill when a discrete slider is
// disabled.
TEST(SliderThumb, TheFaceTakesTheStylesButtonColours) {
  struct Case {
    const char* name;
    bool discrete;
    bool drag;
    bool enabled;
    int top, bottom;
  };
  // top and bottom are the style roles that the gradient face runs between in each case; disabled
  // discrete uses one role for both, so the face is flat.
  const Case cases[] = {
      {"at rest", false, false, true, WidgetStyle::kLightEdge, WidgetStyle::kFaceShade},
      {"dragged", false, true, true, WidgetStyle::kFaceShade, WidgetStyle::kPressedFace},
      {"discrete", true, false, true, WidgetStyle::kLightEdge, WidgetStyle::kFaceShade},
      {"discrete dragged", true, true, true, WidgetStyle::kFaceShade, WidgetStyle::kPressedFace},
      {"discrete disabled", true, false, false, WidgetStyle::kDisabledContentBg, WidgetStyle::kDisabledContentBg},
  };
  WidgetStyle style = wvwtest::distinctStyle();
  for (const Case& c : cases) {
    // Both kinds are held as WSlider, so one loop body drives the plain and the discrete slider
    // alike.
    std::unique_ptr<WSlider> s = c.discrete ? std::make_unique<WDiscreteSlider>(true) : std::make_unique<WSlider>(true);
    s->setStyle(&style);
    s->resize({100, 20});
    s->setRange({10, 0});
    s->setPage({10, 0});
    FakeHost host({100, 20});
    wvwtest::Attached shown(host, *s);
    const Rect thumb = s->thumbRect();
    s->setEnabled(c.enabled);
    if (c.drag) {
      // Pressing 4 pixels inside the thumb's corner starts a drag, which paints the thumb like a
      // pressed button.
      s->pointerEvent(thumb.tl() + Point(4, 4), 0);
      s->pointerEvent(thumb.tl() + Point(4, 4), 1);
      ASSERT_TRUE(s->isDragging()) << c.name;
    }
    host.paintAll();
    wvwtest::RefCanvas face(100, 20);
    const plat::Color& top = style.colours[c.top];
    const plat::Color& bottom = style.colours[c.bottom];
    rfb::fillGradient(face.buffer, Rect(thumb.x1 + 2, thumb.y1 + 2, thumb.x2 - 2, thumb.y2 - 2),
                      wvw::colourRGB(top), wvw::colourRGB(bottom));
    // The face is checked along the thumb's middle column, from 2 below its top edge to 2 above
    // its bottom.
    const int x = thumb.x1 + thumb.width() / 2;
    for (int y = thumb.y1 + 2; y < thumb.y2 - 2; y++)
      EXPECT_EQ(host.pixel(x, y), face.pixel(x, y)) << c.name << " y " << y;
    EXPECT_EQ(host.pixel(x, thumb.y1 + 2), rgbOf(top)) << c.name;
    // The drag is ended by a release before the slider is destroyed at the end of the iteration.
    if (c.drag)
      s->pointerEvent(thumb.tl() + Point(4, 4), 0);
  }
}

class DiscreteFixture : public ::testing::Test {
protected:
  DiscreteFixture() : style(wvwtest::distinctStyle()) {}
  WidgetStyle style;
};

TEST_F(DiscreteFixture, ArrowKeysMoveOneStepOnItsAxis) {
  WDiscreteSlider h(true);
  h.resize({100, 26});
  h.setRange({4, 0});
  FakeHost host({100, 26});
  wvwtest::Attached shown(host, h);
  // A key press moves one step and a release (false) does nothing, so two presses and a release
  // give 2.
  h.handleKey(XK_Right, true);
  h.handleKey(XK_Right, true);
  h.handleKey(XK_Right, false);
  EXPECT_EQ(h.value(), Point(2, 0));
  h.handleKey(XK_Left, true);
  EXPECT_EQ(h.value(), Point(1, 0));
  // Up and Down are not its keys: they move the focus.
  host.log.clear();
  // Down has no meaning on a horizontal slider; it leaves the value alone and the host is asked to
  // move the focus on.
  h.handleKey(XK_Down, true);
  EXPECT_EQ(h.value(), Point(1, 0));
  EXPECT_EQ(host.log.back(), "host focusNext");
  // Nine steps from 1 stop at the range end of 4.
  for (int i = 0; i < 9; i++)
    h.handleKey(XK_Right, true);
  EXPECT_EQ(h.value(), Point(4, 0));
  EXPECT_TRUE(h.acceptsFocus());
  // The preferred size is 10 along the slider's axis and 26 across it, given here as a horizontal
  // slider.
  EXPECT_EQ(h.preferredSize(), Point(10, 26));
}

TEST_F(DiscreteFixture, AVerticalSliderUsesUpAndDown) {
  WDiscreteSlider v(false);
  v.resize({26, 100});
  v.setRange({0, 3});
  FakeHost host({26, 100});
  wvwtest::Attached shown(host, v);
  v.handleKey(XK_Down, true);
  v.handleKey(XK_Down, true);
  v.handleKey(XK_Up, true);
  EXPECT_EQ(v.value(), Point(0, 1));
  // Swapped for a vertical slider: 26 across and 10 along.
  EXPECT_EQ(v.preferredSize(), Point(26, 10));
}

TEST_F(DiscreteFixture, AnOffsetOfFiveAndARangeOfThreeDrawFourTicks) {
  WDiscreteSlider s(true);
  s.setStyle(&style);
  s.setOffset(5);
  s.resize({100, 30});
  s.setRange({3, 0});
  FakeHost host({100, 30});
  wvwtest::Attached shown(host, s);
  host.paintAll();
  // Ticks: one pixel wide, six long, below the 20-pixel thumb band, at
  // divRound(k x 89, 3) + 5.
  const rfb::u32 tick = rgbOf(style, WidgetStyle::kDarkEdge);
  // Below the 20-pixel thumb, the band of rows 22 to 27 where the ticks are looked for.
  const Rect band(0, 22, 100, 28);
  EXPECT_EQ(wvwtest::countOf(host, tick, band), 4 * 6);
  for (int k = 0; k <= 3; k++) {
    // 89 is the thumb's travel, 100 less its width of 11: k of 0 to 3 gives columns 5, 35, 64 and
    // 94.
    const int x = wvw::divRound(k * 89, 3) + 5;
    EXPECT_EQ(wvwtest::countOf(host, tick, Rect(x, 22, x + 1, 28)), 6) << k;
  }
  EXPECT_EQ(s.thumbSize(), Point(11, 20));
}

TEST_F(DiscreteFixture, TheThumbHasItsSizeBeforeTheFirstPaint) {
  for (bool horizontal : {true, false}) {
    WDiscreteSlider s(horizontal);
    s.resize(horizontal ? Point(100, 30) : Point(30, 100));
    s.setRange(horizontal ? Point(3, 0) : Point(0, 3));
    // The thumb's size is fixed by resize and setRange alone, with no paint needed; the vertical
    // slider swaps the two sides.
    EXPECT_EQ(s.thumbSize(), horizontal ? Point(11, 20) : Point(20, 11)) << horizontal;
    EXPECT_EQ(s.thumbRect().size(), s.thumbSize()) << horizontal;
  }
}

TEST_F(DiscreteFixture, ArrowKeysStopAtTheEndsOfTheLargestRange) {
  for (bool horizontal : {true, false}) {
    WDiscreteSlider s(horizontal);
    s.resize(horizontal ? Point(100, 26) : Point(26, 100));
    // Range and value at INT32_MAX test that stepping past the end does not overflow.
    s.setRange(horizontal ? Point(INT32_MAX, 0) : Point(0, INT32_MAX));
    s.setValue(horizontal ? Point(INT32_MAX, 0) : Point(0, INT32_MAX));
    FakeHost host(horizontal ? Point(100, 26) : Point(26, 100));
    wvwtest::Attached shown(host, s);
    s.handleKey(horizontal ? XK_Right : XK_Down, true);
    // A step past the largest value is clamped and leaves it unchanged.
    EXPECT_EQ(s.value(), horizontal ? Point(INT32_MAX, 0) : Point(0, INT32_MAX)) << horizontal;
    s.handleKey(horizontal ? XK_Left : XK_Up, true);
    // Stepping back still works from the top of the range.
    EXPECT_EQ(s.value(), horizontal ? Point(INT32_MAX - 1, 0) : Point(0, INT32_MAX - 1)) << horizontal;
  }
}

TEST_F(DiscreteFixture, RangesWiderThanTheTrackTickEveryPixelOfIt) {
  // Ranges from just as wide as the track to the largest: one tick per value
  // leaves no pixel of the track without one, and painting stays quick.
  for (int range : {89, 90, 1000, INT32_MAX}) {
    WDiscreteSlider s(true);
    s.setStyle(&style);
    s.setOffset(-7);
    s.resize({100, 30});
    s.setRange({range, 0});
    FakeHost host({100, 30});
    wvwtest::Attached shown(host, s);
    host.paintAll();
    const rfb::u32 tick = rgbOf(style, WidgetStyle::kDarkEdge);
    // 90 x 6 tick pixels fill the whole band rect from column 5 to 94, every pixel of it, and none
    // lie outside it, whatever the range.
    EXPECT_EQ(wvwtest::countOf(host, tick, Rect(0, 22, 100, 28)), 90 * 6) << range;
    EXPECT_EQ(wvwtest::countOf(host, tick, Rect(5, 22, 95, 28)), 90 * 6) << range;
  }
}

TEST_F(DiscreteFixture, PaintsGrooveThumbAndFocus) {
  WDiscreteSlider s(true);
  s.setStyle(&style);
  s.resize({100, 20});
  s.setRange({10, 0});
  // Value at the end of the range, so the thumb sits at the far right.
  s.setValue({10, 0});
  FakeHost host({100, 20});
  wvwtest::Attached shown(host, s);
  // The host reports focus, so the slider draws its focus outline.
  host.focused = true;
  host.paintAll();
  // The groove (0, 7, 100, 13), filled inside its bevel with colour 2.
  EXPECT_EQ(host.pixel(20, 10), rgbOf(style, WidgetStyle::kContentBg));
  // The thumb at the end, 11 wide, framed by the focus outline.
  const Rect thumb = s.thumbRect();
  EXPECT_EQ(thumb, Rect(89, 0, 100, 20));
  // The top row of the thumb is the focus outline in the style's frame colour.
  EXPECT_EQ(host.pixel(94, 0), rgbOf(style, WidgetStyle::kFrame));
  wvwtest::RefCanvas face(100, 20);
  rfb::fillGradient(face.buffer, Rect(91, 2, 98, 18), wvw::colourRGB(style.colours[WidgetStyle::kLightEdge]),
                    wvw::colourRGB(style.colours[WidgetStyle::kFaceShade]));
  EXPECT_EQ(host.pixel(94, 5), face.pixel(94, 5));  // inside the gradient face
  // Disabled: no groove fill, a flat thumb face.
  s.setEnabled(false);
  host.focused = false;
  // The buffer is cleared to black so that unpainted pixels show as 0.
  rfb::fillRect(host.buffer, host.buffer.getRect(), 0);
  host.paintAll();
  // A disabled slider leaves the groove unfilled.
  EXPECT_EQ(host.pixel(20, 10), 0u);
  // The disabled thumb is one flat colour from top to bottom of its face.
  EXPECT_EQ(host.pixel(94, 5), rgbOf(style, WidgetStyle::kDisabledContentBg));
  EXPECT_EQ(host.pixel(94, 15), rgbOf(style, WidgetStyle::kDisabledContentBg));
}

}  // namespace
