/*
 * Tests WTooltip: its size around a rich-text child, wrapping at a maximum width, literal text
 * versus markup, painting, placement that keeps it on a 1920 x 1080 screen, hiding and the
 * factory. The placement tests put an owner widget in a layout attached to a fake host and read
 * the popup requests the host root logs as "show x,y" and "hide x,y".
 */
#include <gtest/gtest.h>

#include "ControlTestUtil.h"
#include "plat/Color.h"
#include "tdutil/Font.h"
#include "wvw/WTooltip.h"

namespace {

using rfb::Point;
using rfb::Rect;
using wvw::WidgetStyle;
using wvw::WTooltip;
using wvwtest::FakeHost;
using wvwtest::Probe;

// Both helpers measure with the default style's font, against which the tooltip's sizes are
// checked.
int fh() { return wvw::getDefaultStyle()->font->lineHeight(); }
int tw(const char* s) { return wvw::getDefaultStyle()->font->textWidth(s); }

TEST(WTooltip, AShortTextIsAsWideAsTheTextPlusMarginsAndBorder) {
  WTooltip tip(320, nullptr);
  tip.setText("Short tip");
  // The rich text is 8 wider than the text; the tooltip adds a 2-pixel border round it, giving
  // text width + 12 by line height + 4.
  EXPECT_EQ(tip.richText().getSize(), Point(tw("Short tip") + 8, fh()));
  EXPECT_EQ(tip.childPosition(&tip.richText()), Point(2, 2));
  EXPECT_EQ(tip.getSize(), Point(tw("Short tip") + 12, fh() + 4));
}

TEST(WTooltip, ALongTextWrapsAtTheMaximumWidth) {
  WTooltip tip(100, nullptr);
  tip.setText("a tooltip text that is much longer than one hundred pixels");
  // At most the 100-pixel maximum plus the 4-pixel border.
  EXPECT_LE(tip.width(), 104);
  EXPECT_GT(tip.height(), 2 * fh());
  EXPECT_EQ(tip.height(), tip.richText().height() + 4);
  // No run may reach into the rich text's 4-pixel right margin.
  for (const wvw::WRichText::Run& run : tip.richText().runs())
    EXPECT_LE(run.box.x2, tip.richText().width() - 4) << run.text.c_str();
  // A wider maximum makes it shorter.
  const int tall = tip.height();
  tip.setMaxWidth(400);
  EXPECT_LT(tip.height(), tall);
  EXPECT_EQ(tip.maxWidth(), 400u);
}

TEST(WTooltip, SpecialCharactersShowLiterally) {
  WTooltip tip(320, nullptr);
  tip.setText("a < b && c > d");
  std::string shown;
  for (const wvw::WRichText::Run& run : tip.richText().runs())
    shown += run.text.c_str();
  EXPECT_EQ(shown, "a < b && c > d");
  // Markup is laid out as such.
  tip.setMarkup("<b>bold</b> plain");
  ASSERT_EQ(tip.richText().runs().size(), 2u);
  EXPECT_STREQ(tip.richText().runs()[0].text.c_str(), "bold");
}

TEST(WTooltip, PaintsTheHelpBackgroundAFrameAndTheText) {
  WTooltip tip(320, nullptr);
  tip.setText("Tip");
  FakeHost host({tip.width() + 4, tip.height() + 4});
  wvwtest::Attached shown(host, tip);
  host.paintAll();
  const rfb::u32 help = wvwtest::rgbOf(plat::getColor("helpBg", plat::Color()));
  const rfb::u32 frame = wvwtest::rgbOf(*wvw::getDefaultStyle(), WidgetStyle::kFrame);
  const int w = tip.width(), h = tip.height();
  // The one-pixel frame all round, help background inside it, nothing outside.
  for (int x = 0; x < w; x++) {
    EXPECT_EQ(host.pixel(x, 0), frame) << x;
    EXPECT_EQ(host.pixel(x, h - 1), frame) << x;
  }
  for (int y = 0; y < h; y++) {
    EXPECT_EQ(host.pixel(0, y), frame) << y;
    EXPECT_EQ(host.pixel(w - 1, y), frame) << y;
  }
  EXPECT_EQ(host.pixel(1, 1), help);
  EXPECT_EQ(host.pixel(w - 2, h - 2), help);
  EXPECT_GT(wvwtest::countOf(host, wvwtest::rgbOf(*wvw::getDefaultStyle(), WidgetStyle::kText)), 0);
  // The 4-pixel strip right of the tooltip stays at pixel value 0 over the full host height.
  EXPECT_EQ(wvwtest::countOf(host, 0, Rect(w, 0, w + 4, h + 4)), 4 * (h + 4));
  EXPECT_EQ(tip.richText().getStyle(), &tip.tooltipStyle());
}

// An owner at (origin + (dx, dy)) on a 1920 x 1080 screen.
class PlacementFixture : public ::testing::Test {
protected:
  PlacementFixture() : owner("owner", nullptr) {
    layout.resize({1920, 1080});
    owner.resize({40, 20});
    layout.addChild(&owner, nullptr);
    host.origin = {0, 0};
    host.attach(&layout);
    tip.setText("A tooltip");
  }
  ~PlacementFixture() override {
    wvwtest::detach(host);
    layout.removeChild(&owner);
  }
  // Moves the owner, clears the root log, shows the tip at pos in the owner's coordinates and
  // returns the last logged request, or an empty string if there was none.
  std::string showAt(Point ownerPos, Point pos) {
    layout.moveChild(&owner, ownerPos);
    host.root.log.clear();
    tip.show(pos, &owner);
    return host.root.log.empty() ? "" : host.root.log.back();
  }
  static std::string shown(int x, int y) { return "show " + std::to_string(x) + "," + std::to_string(y); }

  wvw::WLayout layout{true};
  Probe owner;
  FakeHost host{{10, 10}};
  WTooltip tip{320, nullptr};
};

TEST_F(PlacementFixture, OpensAtThePositionInTheOwnersCoordinates) {
  EXPECT_EQ(showAt({300, 200}, {5, 16}), shown(305, 216));
}

TEST_F(PlacementFixture, NearTheRightEdgeOpensLeftOfTheOwner) {
  const int w = tip.width();
  // 1905 + w passes 1920, so the tip is placed to end 2 pixels left of the owner's left edge.
  EXPECT_EQ(showAt({1900, 200}, {5, 16}), shown(1900 - w - 2, 216));
  // Exactly fitting stays.
  EXPECT_EQ(showAt({1920 - w - 5, 200}, {5, 16}), shown(1920 - w, 216));
}

TEST_F(PlacementFixture, NearTheBottomEdgeOpensAboveTheOwner) {
  const int h = tip.height();
  // 1070 + 16 is past 1080, so the tip is placed to end 2 pixels above the owner's top.
  EXPECT_EQ(showAt({300, 1070}, {5, 16}), shown(305, 1070 - h - 2));
  // In the corner it flips on both axes.
  EXPECT_EQ(showAt({1900, 1070}, {5, 16}), shown(1900 - tip.width() - 2, 1070 - h - 2));
}

TEST_F(PlacementFixture, HideClosesThePopupOfTheRootItWasShownOn) {
  tip.hide();  // never shown: nothing
  EXPECT_TRUE(host.root.log.empty());
  showAt({10, 10}, {0, 0});
  tip.hide();
  // Hiding is sent to the root the tip was shown on, which logs it at 0,0.
  EXPECT_EQ(host.root.log.back(), "hide 0,0");
}

TEST(WTooltip, HostWindowsGetOneThroughTheFactory) {
  // The factory returns a WTooltip behind the TooltipView interface, with the maximum width passed
  // in.
  std::unique_ptr<wvw::TooltipView> view = wvw::makeTooltip(250);
  ASSERT_NE(view, nullptr);
  auto* tip = dynamic_cast<WTooltip*>(view.get());
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->maxWidth(), 250u);
}

}  // namespace
