/*
 * Checks WBgLayout painting pixel by pixel: a fixture layout with no lines and no background, a
 * loop that builds a fresh layout for each combination of flags, and a damage check when the
 * background is set. expected() draws the reference picture: the background fill (inset two pixels
 * when bordered), the green child, the footer row at the top in the dark-edge colour, the header
 * row at the bottom in the frame colour, then two one-pixel rings, dark outside and light inside.
 * It draws these in that order, so later parts cover earlier ones where they overlap. Each test
 * attaches a layout to a FakeHost and compares its pixels with that reference.
 */
#include "wvw/WBgLayout.h"

#include <gtest/gtest.h>

#include "ControlTestUtil.h"

namespace {

using rfb::Point;
using rfb::Rect;
using wvw::WidgetStyle;
using wvwtest::FakeHost;
using wvwtest::RefCanvas;

// Paints a 20 x 12 background layout holding one green 4 x 4 child at
// (8, 4) into a black host and compares every pixel with the picture the
// flags call for.
class BgLayoutPaint : public ::testing::Test {
protected:
  BgLayoutPaint() : style(wvwtest::distinctStyle()) {
    layout.setStyle(&style);
    layout.resize({20, 12});
    child.resize({4, 4});
    layout.addChildAt(&child, {8, 4}, nullptr);
  }
  // Unlinks the layout from the host and the child from the layout before any member is destroyed
  // (host first, then child, then layout), so none is destroyed while still attached to another.
  ~BgLayoutPaint() override {
    wvwtest::detach(host);
    layout.removeChild(&child);
  }
  void paint() {
    host.attach(&layout);
    host.paintAll();
  }
  // Expected picture: background (with its inset), child, then lines.
  RefCanvas expected(bool background, bool bordered, bool footer, bool header) {
    RefCanvas ref(20, 12);
    // A bordered layout leaves its two outer pixel rings for the edges, so the fill covers only
    // (2, 2) to (18, 10).
    if (background)
      rfb::fillRect(ref.buffer, bordered ? Rect(2, 2, 18, 10) : Rect(0, 0, 20, 12), ref.px(0x204060));
    rfb::fillRect(ref.buffer, Rect(8, 4, 12, 8), ref.px(0x00ff00));
    if (footer)
      rfb::fillRect(ref.buffer, Rect(0, 0, 20, 1), ref.px(style.colours[WidgetStyle::kDarkEdge]));
    if (header)
      rfb::fillRect(ref.buffer, Rect(0, 11, 20, 12), ref.px(style.colours[WidgetStyle::kFrame]));
    if (bordered) {
      // Draws the one-pixel outline of r as four strips, e.g. Rect(1, 1, 19, 11) covers rows 1 and
      // 10 and columns 1 and 18.
      auto ring = [&](Rect r, const plat::Color& c) {
        rfb::fillRect(ref.buffer, Rect(r.x1, r.y1, r.x2, r.y1 + 1), ref.px(c));
        rfb::fillRect(ref.buffer, Rect(r.x1, r.y2 - 1, r.x2, r.y2), ref.px(c));
        rfb::fillRect(ref.buffer, Rect(r.x1, r.y1, r.x1 + 1, r.y2), ref.px(c));
        rfb::fillRect(ref.buffer, Rect(r.x2 - 1, r.y1, r.x2, r.y2), ref.px(c));
      };
      ring(Rect(0, 0, 20, 12), style.colours[WidgetStyle::kDarkEdge]);
      ring(Rect(1, 1, 19, 11), style.colours[WidgetStyle::kLightEdge]);
    }
    return ref;
  }

  WidgetStyle style;
  wvw::WBgLayout layout{false, false, false};
  wvwtest::Probe child{"child", nullptr, 0x00ff00, nullptr};
  FakeHost host{{20, 12}};
};

TEST_F(BgLayoutPaint, PaintsNoBackgroundUntilOneIsSet) {
  // Pixels the layout leaves unpainted keep the host's black.
  EXPECT_FALSE(layout.hasBackground());
  paint();
  EXPECT_TRUE(wvwtest::samePixels(host, expected(false, false, false, false)));
}

TEST_F(BgLayoutPaint, PaintsEachCombinationOfBackgroundAndLines) {
  struct Case {
    bool background, bordered, footer, header;
  };
  for (const Case& c : {Case{true, false, false, false}, Case{true, true, false, false},
                        Case{false, true, false, false}, Case{true, false, true, false},
                        Case{true, false, false, true}, Case{false, false, true, true}}) {
    SCOPED_TRACE(testing::Message() << c.background << c.bordered << c.footer << c.header);
    // The flags are constructor arguments, so each case needs its own layout, child and host, and
    // they are unlinked before they leave scope.
    wvw::WBgLayout fresh(c.bordered, c.footer, c.header);
    fresh.setStyle(&style);
    fresh.resize({20, 12});
    wvwtest::Probe probe("child", nullptr, 0x00ff00, nullptr);
    probe.resize({4, 4});
    fresh.addChildAt(&probe, {8, 4}, nullptr);
    if (c.background)
      fresh.setBackground({0x20, 0x40, 0x60});
    FakeHost h{{20, 12}};
    h.attach(&fresh);
    h.paintAll();
    EXPECT_TRUE(wvwtest::samePixels(h, expected(c.background, c.bordered, c.footer, c.header)));
    wvwtest::detach(h);
    fresh.removeChild(&probe);
  }
}

TEST_F(BgLayoutPaint, SettingTheBackgroundRepaintsTheWholeLayout) {
  host.attach(&layout);
  // Clearing the damage after attaching leaves only what setBackground adds, which must be the
  // whole 20 x 12 area.
  host.damaged = rfb::Region();
  layout.setBackground({0x20, 0x40, 0x60});
  EXPECT_TRUE(host.damaged.equals(rfb::Region(Rect(0, 0, 20, 12))));
  host.repaint();
  EXPECT_TRUE(wvwtest::samePixels(host, expected(true, false, false, false)));
}

}  // namespace
