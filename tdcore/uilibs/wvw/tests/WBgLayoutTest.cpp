/*
 * Checks how WBgLayout paints, by comparing its output pixel for pixel against reference canvases
 * built with the same rfb drawing calls. The expected order is a solid background (two pixels in
 * from each edge when bordered), then its children, then a footer line on the top row and a header
 * line on the bottom row, then a two-tone border. BgFixture builds a 40 x 30 layout with one green
 * 20 x 10 probe child at (10, 10), on a fake host of the same size. Other tests check repaint
 * areas, input routing, and that tiny sizes paint nothing outside the layout.
 */
#include <gtest/gtest.h>

#include "ControlTestUtil.h"
#include "wvw/WBgLayout.h"

namespace bglayouttest {

using rfb::Point;
using rfb::Rect;
using wvw::WBgLayout;
using wvw::WidgetStyle;
using wvwtest::FakeHost;
using wvwtest::Probe;
using wvwtest::RefCanvas;
using wvwtest::rgbOf;

struct BgFixture {
  BgFixture(bool bordered, bool footer, bool header)
      : style(wvwtest::distinctStyle()), layout(bordered, footer, header), child("child", nullptr, 0x00ff00) {
    layout.setStyle(&style);
    layout.addChildRect(&child, Rect(10, 10, 30, 20), nullptr);
    layout.resize({40, 30});
    host.attach(&layout);
  }
  ~BgFixture() { wvwtest::detach(host); }
  // The host's picture after a full repaint on black.
  void paint() {
    // Clearing to black first means any pixel the layout leaves alone reads as 0, which both the
    // reference canvases and countOf rely on.
    rfb::fillRect(host.buffer, host.buffer.getRect(), 0);
    host.paintAll();
  }

  WidgetStyle style;
  WBgLayout layout;
  Probe child;
  FakeHost host{{40, 30}};
};

TEST(WBgLayoutTest, PaintsBackgroundChildrenThenLinesAndBorder) {
  struct Case {
    const char* name;
    bool bordered, footer, header, background;
  };
  const Case cases[] = {
      {"plain, no background", false, false, false, false},
      {"plain", false, false, false, true},
      {"header", false, false, true, true},
      {"footer", false, true, false, true},
      {"bordered", true, false, false, true},
      {"bordered, no background", true, false, false, false},
  };
  const plat::Color bg{0x12, 0x34, 0x56};
  for (const Case& c : cases) {
    BgFixture f(c.bordered, c.footer, c.header);
    if (c.background)
      f.layout.setBackground(bg);
    f.paint();
    RefCanvas ref(40, 30);
    if (c.background)
      rfb::fillRect(ref.buffer, c.bordered ? Rect(2, 2, 38, 28) : Rect(0, 0, 40, 30), ref.px(bg));
    rfb::fillRect(ref.buffer, Rect(10, 10, 30, 20), ref.px(0x00ff00u));
    // The reference is drawn in the order the layout must paint, so each later fill overwrites
    // earlier ones exactly as it would in the host.
    if (c.footer)
      rfb::fillRect(ref.buffer, Rect(0, 0, 40, 1), ref.px(f.style.colours[WidgetStyle::kDarkEdge]));
    if (c.header)
      rfb::fillRect(ref.buffer, Rect(0, 29, 40, 30), ref.px(f.style.colours[WidgetStyle::kFrame]));
    if (c.bordered) {
      // Dark outer frame on the edge, then a light one-pixel frame just inside it.
      rfb::frameRect(ref.buffer, Rect(0, 0, 40, 30), ref.px(f.style.colours[WidgetStyle::kDarkEdge]), 1);
      rfb::frameRect(ref.buffer, Rect(1, 1, 39, 29), ref.px(f.style.colours[WidgetStyle::kLightEdge]), 1);
    }
    EXPECT_TRUE(wvwtest::samePixels(f.host, ref)) << c.name;
    EXPECT_EQ(f.layout.hasBackground(), c.background) << c.name;
  }
}

TEST(WBgLayoutTest, LinesAreDrawnOverChildren) {
  BgFixture f(false, true, true);
  // The child now covers the whole layout, so rows 0 and 29 only show the lines if they are
  // painted after it, while row 15 stays green.
  f.layout.moveChild(&f.child, {0, 0});
  f.child.resize({40, 30});
  f.paint();
  EXPECT_EQ(f.host.pixel(5, 0), rgbOf(f.style, WidgetStyle::kDarkEdge));
  EXPECT_EQ(f.host.pixel(5, 29), rgbOf(f.style, WidgetStyle::kFrame));
  EXPECT_EQ(f.host.pixel(5, 15), 0x00ff00u);
}

TEST(WBgLayoutTest, SettingTheBackgroundRepaintsAndRoutesInputToChildren) {
  BgFixture f(false, false, false);
  // This first repaint takes whatever attaching queued, so the next one returns only what
  // setBackground invalidated: the whole 40 x 30.
  f.host.repaint();
  f.layout.setBackground({1, 2, 3});
  EXPECT_EQ(wvwtest::regionString(f.host.repaint()), "0,0-40,30");
  EXPECT_TRUE(f.layout.dispatchesInput());
  std::vector<std::string> log;
  f.child.log = &log;
  // Layout point (15, 15) falls in the child at (10, 10), so the child receives it as (5, 5).
  f.layout.pointerEvent({15, 15}, 0);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], "child pointer 5,5 0");
}

TEST(WBgLayoutTest, TinySizesPaintWithoutStrayPixels) {
  for (Point size : {Point(0, 0), Point(1, 1), Point(2, 2), Point(3, 1)}) {
    BgFixture f(true, true, true);
    f.layout.setBackground({9, 9, 9});
    f.layout.removeChild(&f.child);
    f.layout.resize(size);
    f.paint();
    // Outside the layout everything must stay black: the strip right of it plus the strip below it
    // together hold 40 * 30 - size.x * size.y pixels, e.g. 1200 - 3 = 1197 for 3 x 1.
    EXPECT_EQ(
        wvwtest::countOf(f.host, 0, Rect(size.x, 0, 40, 30)) + wvwtest::countOf(f.host, 0, Rect(0, size.y, size.x, 30)),
        40 * 30 - size.x * size.y)
        << size.x << "x" << size.y;
  }
}

}  // namespace bglayouttest
