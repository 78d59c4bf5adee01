/*
 * Tests the group box widget, whose two children are a caption and an inner container holding the
 * grouped widgets. The caption's height sets where the frame's top line runs. The panel's size
 * comes from the wider of the caption and the content plus fixed insets, and resizing places the
 * inner container inside the frame with its width clipped. The tests also check the two-tone frame
 * painting, the greying of only the caption when disabled, and that pointer events are forwarded.
 * Each test attaches the panel to a 160 by 100 fake host, and the fixture detaches it afterwards.
 */
#include <gtest/gtest.h>

#include "ControlTestUtil.h"
#include "wvw/WPanel.h"

namespace {

using rfb::Point;
using rfb::Rect;
using wvw::WidgetStyle;
using wvwtest::FakeHost;
using wvwtest::Probe;
using wvwtest::rgbOf;

class PanelFixture : public ::testing::Test {
protected:
  // The caption size is read after the style is set, since the caption measures with the style's
  // font.
  PanelFixture() : style(wvwtest::distinctStyle()), panel("Group") {
    panel.setStyle(&style);
    captionSize = panel.caption().getSize();
  }
  ~PanelFixture() override {
    wvwtest::detach(host);
  }
  WidgetStyle style;
  wvw::WPanel panel;
  Point captionSize;
  FakeHost host{{160, 100}};
};

TEST_F(PanelFixture, TheCaptionTakesItsPreferredSizeAndSetsTheFrameTop) {
  EXPECT_EQ(captionSize, panel.caption().preferredSize());
  EXPECT_GT(captionSize.x, 8);
  // The frame's top line runs through the middle of the caption.
  EXPECT_EQ(panel.frameTop(), captionSize.y / 2);
  ASSERT_EQ(panel.childCount(), 2);
  EXPECT_EQ(panel.childAt(0), &panel.caption());
  EXPECT_EQ(panel.childAt(1), &panel.inner());
}

TEST_F(PanelFixture, AnEmptyPanelIsTheCaptionPlusTheInsets) {
  // The insets add 12 each way, and the caption's height is added on top of the content height
  // (zero here).
  EXPECT_EQ(panel.preferredSize(), Point(captionSize.x + 12, captionSize.y + 12));
}

// Content extent counts position as well as size: "wide" at x = 20 with width 200 reaches 220. The
// height stays at 30 from "narrow".
TEST_F(PanelFixture, PreferredSizeFollowsTheWiderOfContentAndCaption) {
  Probe narrow("n", nullptr, 0x00ff00, &panel.inner());
  narrow.resize({5, 30});
  EXPECT_EQ(panel.preferredSize(), Point(captionSize.x + 12, 30 + 12 + captionSize.y));
  Probe wide("w", nullptr, 0x0000ff, &panel.inner());
  wide.setPosition({20, 0});
  wide.resize({200, 10});
  EXPECT_EQ(panel.preferredSize(), Point(220 + 12, 30 + 12 + captionSize.y));
  // The probes are locals that die before the fixture's panel, so they are removed from the panel
  // first.
  panel.inner().removeChild(&narrow);
  panel.inner().removeChild(&wide);
}

TEST_F(PanelFixture, ResizingPlacesCaptionAndAnInnerLayoutInsideTheFrame) {
  Probe content("c", nullptr, 0x00ff00, &panel.inner());
  content.resize({300, 20});  // wider than the panel
  panel.resize({120, 80});
  EXPECT_EQ(panel.childPosition(&panel.caption()), Point(10, 0));
  // The caption sits 10 in from the left. The inner container starts 6 in and below the caption,
  // is 120 - 12 = 108 wide, and keeps the content's height of 20.
  EXPECT_EQ(panel.childRect(&panel.inner()), Rect(6, captionSize.y + 6, 6 + 108, captionSize.y + 6 + 20));
  // Painted, the content stays within the frame's inside.
  host.attach(&panel);
  host.paintAll();
  // The 300-wide content is clipped at 6 + 108 = 114.
  EXPECT_EQ(wvwtest::boundsOf(host, 0x00ff00), Rect(6, captionSize.y + 6, 114, captionSize.y + 26));
  wvwtest::detach(host);
  panel.inner().removeChild(&content);
}

TEST_F(PanelFixture, PaintsTheTwoToneFrameUnderTheCaption) {
  panel.resize({120, 80});
  host.attach(&panel);
  host.paintAll();
  const int top = panel.frameTop();
  const rfb::u32 dark = rgbOf(style, WidgetStyle::kDarkEdge), light = rgbOf(style, WidgetStyle::kLightEdge);
  // The outer line: the left, right and bottom edges, and the top line past the caption.
  EXPECT_EQ(host.pixel(0, 40), dark);
  EXPECT_EQ(host.pixel(119, 40), dark);
  EXPECT_EQ(host.pixel(60, 79), dark);
  EXPECT_EQ(host.pixel(10 + captionSize.x + 5, top), dark);
  // The inner line one pixel in.
  EXPECT_EQ(host.pixel(1, 40), light);
  EXPECT_EQ(host.pixel(60, 78), light);
  EXPECT_EQ(host.pixel(10 + captionSize.x + 5, top + 1), light);
  // The caption covers the top line where it sits, with its own background.
  EXPECT_EQ(host.pixel(11, top), rgbOf(style, WidgetStyle::kBackground));
  EXPECT_GT(wvwtest::countOf(host, rgbOf(style, WidgetStyle::kText), Rect(10, 0, 10 + captionSize.x, captionSize.y)), 0);
  // Nothing above the frame outside the caption, nothing beyond the panel.
  EXPECT_EQ(host.pixel(2, 0), 0u);
  EXPECT_EQ(wvwtest::countOf(host, 0, Rect(120, 0, 160, 100)), 40 * 100);
  EXPECT_EQ(wvwtest::countOf(host, 0, Rect(0, 80, 160, 100)), 160 * 20);
}

// Disabling reaches the caption but not the grouped widgets, so no normal text colour is left once
// painted.
TEST_F(PanelFixture, DisablingGreysTheCaptionButLeavesTheInnerWidgets) {
  Probe content("c", nullptr, 0x00ff00, &panel.inner());
  panel.resize({120, 80});
  host.attach(&panel);
  panel.setEnabled(false);
  EXPECT_FALSE(panel.caption().isEnabled());
  EXPECT_TRUE(content.isEnabled());
  host.paintAll();
  EXPECT_EQ(wvwtest::countOf(host, rgbOf(style, WidgetStyle::kText)), 0);
  EXPECT_GT(wvwtest::countOf(host, rgbOf(style, WidgetStyle::kDisabledText)), 0);
  panel.setEnabled(true);
  EXPECT_TRUE(panel.caption().isEnabled());
  wvwtest::detach(host);
  panel.inner().removeChild(&content);
}

TEST_F(PanelFixture, PointerEventsReachTheGroupedWidgets) {
  std::vector<std::string> log;
  Probe content("c", &log, 0x00ff00, &panel.inner());
  content.resize({20, 10});
  panel.resize({120, 80});
  host.attach(&panel);
  // A point 5 pixels inside the content's corner arrives at the probe as (5, 5) in its own
  // coordinates.
  const Point at(6 + 5, captionSize.y + 6 + 5);
  panel.pointerEvent(at, 0);
  EXPECT_EQ(log, std::vector<std::string>{"c pointer 5,5 0"});
  wvwtest::detach(host);
  panel.inner().removeChild(&content);
}

}  // namespace
