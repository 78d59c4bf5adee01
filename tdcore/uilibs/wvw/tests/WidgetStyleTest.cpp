/*
 * Tests the shared default WidgetStyle and style records: the light and dark colour tables, when
 * the default style reads its settings, how a font set before building is kept, how a markup style
 * record becomes a WidgetStyle, clearing, and turning a colour into a pixel of a given format. The
 * DefaultStyle fixture guards the configuration and rebuilds the default style when each test
 * ends.
 */
#include <gtest/gtest.h>

#include "ControlTestUtil.h"
#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"
#include "plat/Markup.h"
#include "rfb/ManagedPixelBuffer.h"
#include "tdutil/Font.h"
#include "wvw/WidgetStyle.h"

namespace {

using wvw::WidgetStyle;

// Rebuilds the default style on the way in and out, so that a test that
// changes the dark mode leaves the usual default behind.
class DefaultStyle : public ::testing::Test {
protected:
  ~DefaultStyle() override {
    // Restores the configuration first, so the rebuilt default style reads the restored settings
    // and not the test's.
    guard.reset();
    wvw::buildDefaultStyle();
  }
  std::unique_ptr<plat::ConfigTestGuard> guard = std::make_unique<plat::ConfigTestGuard>();
};

struct Grey {
  int index;
  int light;
  int dark;
};
// Expected grey level of each fixed colour index in light and dark mode; each colour has all three
// channels equal.
const Grey kGreys[] = {{3, 216, 48}, {4, 216, 48}, {5, 216, 85}, {6, 184, 102}, {7, 238, 68}, {8, 165, 119}};

TEST_F(DefaultStyle, LightModeColoursFontAndCursor) {
  wvwtest::setDarkMode(false);
  const WidgetStyle* s = wvw::getDefaultStyle();
  // getDefaultStyle returns the same shared object at each call.
  EXPECT_EQ(s, wvw::getDefaultStyle());
  EXPECT_EQ(s->font, tdutil::getRegularFont(120));
  EXPECT_NE(s->font, nullptr);
  EXPECT_EQ(s->cursorWidth, 2u);
  // Colours 0 to 2 come from named platform colours; 3 to 8 are the fixed greys in kGreys.
  EXPECT_EQ(s->colours[0], plat::getColor("contentText", plat::Color()));
  EXPECT_EQ(s->colours[1], plat::getColor("disabledText", plat::Color()));
  EXPECT_EQ(s->colours[2], plat::getColor("contentBg", plat::Color()));
  for (const Grey& g : kGreys)
    EXPECT_EQ(s->colours[g.index], (plat::Color{g.light, g.light, g.light})) << g.index;
  EXPECT_EQ(s->colours[9], (plat::Color{255, 255, 255}));
  EXPECT_EQ(s->colours[10], (plat::Color{56, 56, 200}));
  EXPECT_EQ(s->colours[11], (plat::Color{0, 0, 0}));
  EXPECT_EQ(s->colours[WidgetStyle::kLink], (plat::Color{56, 56, 200}));
  EXPECT_EQ(s->colours[WidgetStyle::kActiveLink], (plat::Color{200, 0, 0}));
}

TEST_F(DefaultStyle, DarkModeChangesTheFixedGreys) {
  wvwtest::setDarkMode(true);
  const WidgetStyle* s = wvw::getDefaultStyle();
  for (const Grey& g : kGreys)
    EXPECT_EQ(s->colours[g.index], (plat::Color{g.dark, g.dark, g.dark})) << g.index;
  // The named colours still come from the platform, in its dark variant.
  EXPECT_EQ(s->colours[0], plat::getColor("contentText", plat::Color()));
  EXPECT_EQ(s->colours[2], plat::getColor("contentBg", plat::Color()));
  // Text and background stay distinct in dark mode.
  EXPECT_NE(s->colours[0], s->colours[2]);
  EXPECT_EQ(s->colours[10], (plat::Color{56, 56, 200}));
}

// The light mode's link blue and red are hard to read on the dark greys: the
// dark mode lightens both.
TEST_F(DefaultStyle, DarkModeLinksAreLighter) {
  wvwtest::setDarkMode(true);
  const WidgetStyle* s = wvw::getDefaultStyle();
  EXPECT_EQ(s->colours[WidgetStyle::kLink], (plat::Color{128, 160, 255}));
  EXPECT_EQ(s->colours[WidgetStyle::kActiveLink], (plat::Color{255, 112, 112}));
}

TEST_F(DefaultStyle, ColoursAreReadOnceNotAtEveryUse) {
  wvwtest::setDarkMode(false);
  const plat::Color before = wvw::getDefaultStyle()->colours[4];
  plat::Configuration::global().setParam("_DarkMode", "1", 10);
  // Changing the dark-mode parameter after building leaves the built colours alone; the style is
  // not re-read at each use.
  EXPECT_EQ(wvw::getDefaultStyle()->colours[4], before);
}

TEST_F(DefaultStyle, FontSetBeforeBuildingIsKept) {
  tdutil::Font* bold = tdutil::getFont(plat::Markup::Style(0, 120, 700, nullptr, nullptr));
  tdutil::Font* regular = tdutil::getRegularFont(120);
  ASSERT_NE(bold, regular);
  // A font set before buildDefaultStyle survives the build; one set afterwards replaces the built
  // style's font.
  wvw::setDefaultStyleFont(bold);
  wvw::buildDefaultStyle();
  EXPECT_EQ(wvw::getDefaultStyle()->font, bold);
  wvw::setDefaultStyleFont(regular);
  EXPECT_EQ(wvw::getDefaultStyle()->font, regular);
}

TEST_F(DefaultStyle, RecordWithoutColourNamesGivesDefaultColoursWithItsFont) {
  const plat::Markup::Style record(0, 120, 700, nullptr, nullptr);
  WidgetStyle out;
  // fromDescriptor fills the given style and returns it; with no colour names every colour is
  // copied from the default style while the font comes from the record.
  EXPECT_EQ(WidgetStyle::fromDescriptor(&out, &record), &out);
  const WidgetStyle* d = wvw::getDefaultStyle();
  EXPECT_EQ(out.font, tdutil::getFont(record));
  EXPECT_NE(out.font, d->font);
  for (int i = 0; i < WidgetStyle::kColourCount; i++)
    EXPECT_EQ(out.colours[i], d->colours[i]) << i;
  EXPECT_EQ(out.cursorWidth, 2u);
}

TEST_F(DefaultStyle, RecordColourNamesSetTextAndBackground) {
  const plat::Markup::Style record(plat::Markup::Style::kLink, 120, 400, "#102030", "#a0b0c0");
  WidgetStyle out;
  WidgetStyle::fromDescriptor(&out, &record);
  EXPECT_EQ(out.colours[WidgetStyle::kText], (plat::Color{0x10, 0x20, 0x30}));
  EXPECT_EQ(out.colours[WidgetStyle::kBackground], (plat::Color{0xa0, 0xb0, 0xc0}));
  EXPECT_EQ(out.colours[WidgetStyle::kContentBg], wvw::getDefaultStyle()->colours[WidgetStyle::kContentBg]);
  // This record's font is the regular 120 font, the same object getRegularFont returns.
  EXPECT_EQ(out.font, tdutil::getRegularFont(120));
}

TEST_F(DefaultStyle, UnknownColourNameInARecordIsBlack) {
  const plat::Markup::Style record(0, 120, 400, "noSuchColour", nullptr);
  WidgetStyle out;
  WidgetStyle::fromDescriptor(&out, &record);
  // An unknown name gives a default-constructed colour, with no fallback to the default style's
  // text colour.
  EXPECT_EQ(out.colours[WidgetStyle::kText], plat::Color());
}

TEST(WidgetStyleRecord, ClearZeroesEveryField) {
  WidgetStyle s = *wvw::getDefaultStyle();
  wvw::clear(&s);
  EXPECT_EQ(s.font, nullptr);
  // The cursor width, 2 in the default style, is zeroed too.
  EXPECT_EQ(s.cursorWidth, 0u);
  for (const plat::Color& c : s.colours)
    EXPECT_EQ(c, plat::Color());
}

TEST(WidgetStyleRecord, ColoursBecomePixelsOfTheTargetFormat) {
  WidgetStyle s;
  s.colours[WidgetStyle::kSelectionBg] = {56, 56, 200};
  rfb::ManagedPixelBuffer rgb(rfb::PixelFormat::rgb888(), rfb::Rect(0, 0, 1, 1));
  rfb::ManagedPixelBuffer bgr(rfb::PixelFormat::bgr888(), rfb::Rect(0, 0, 1, 1));
  rfb::ManagedPixelBuffer r565(rfb::PixelFormat::rgb565(), rfb::Rect(0, 0, 1, 1));
  // rgb888 packs 56, 56, 200 as 0x38, 0x38, 0xc8 from the high byte down; bgr888 reverses the
  // order.
  EXPECT_EQ(s.pixel(rgb, WidgetStyle::kSelectionBg), 0x3838c8u);
  EXPECT_EQ(s.pixel(bgr, WidgetStyle::kSelectionBg), 0xc83838u);
  // (c x max + 127) / 255 per channel: 7, 14, 24.
  EXPECT_EQ(s.pixel(r565, WidgetStyle::kSelectionBg), (7u << 11) | (14u << 5) | 24u);
}

}  // namespace
