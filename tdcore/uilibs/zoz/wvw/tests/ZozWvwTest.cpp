/*
 * Tests the wvw back-end's metrics and style. Each case maps a check image width and a ppmm to a
 * check indent in units, including zero for either input. The metrics are computed when an
 * instance is built. With debug layout on, each style request returns a copy whose background
 * differs.
 */
#include "zoz/wvw/ZozWvw.h"

#include <gtest/gtest.h>

#include "plat/Color.h"
#include "plat/ConfigTestGuard.h"
#include "plat/DisplayScale.h"
#include "zoz/wvw/testsupport/HeadlessDialog.h"

namespace zoz {
namespace {

TEST(ZozWvwTest, CheckIndentIsTheCheckImagePlusFourPixels) {
  struct Case {
    int width, ppmm, units;
  } cases[] = {{16, 4, 40}, {16, 1, 136}, {16, 3, 51}, {16, 32, 12},
               {20, 4, 48}, {16, 0, 8},   {0, 4, 8}};
  for (const Case& c : cases)
    EXPECT_EQ(ZozWvw::checkIndentUnits(c.width, c.ppmm), c.units) << c.width << " at " << c.ppmm;
  HeadlessUi ui;
  // Under HeadlessUi a 16-pixel image plus 4 gives a 20-pixel indent, which is stored as 40 units.
  EXPECT_EQ(Zoz::getUnits()[Zoz::CheckIndent], 40);
  EXPECT_EQ(Zoz::metric(Zoz::CheckIndent), 20);
  EXPECT_TRUE(plat::haveSysColorsImpl());
}

// A ppmm change only shows in an instance built after it.
TEST(ZozWvwTest, MetricsFollowPpmmWhenTheInstanceIsBuilt) {
  HeadlessUi ui;
  plat::ConfigTestGuard guard;
  ASSERT_TRUE(plat::ppmm.setInt(1, 10));
  {
    ZozWvw zoz;
    EXPECT_EQ(Zoz::getUnits()[Zoz::CheckIndent], 136);
    const int expected[] = {2, 1, 2, 2, 6, 17, 4, 17};
    for (int i = 0; i < Zoz::MetricCount; i++)
      EXPECT_EQ(Zoz::metric(i), expected[i]) << i;
  }
  // Rebuilding at ppmm 4 brings the indent back to 20 for the code that follows.
  plat::ppmm.setInt(4, 10);
  ZozWvw restore;
  EXPECT_EQ(Zoz::metric(Zoz::CheckIndent), 20);
}

TEST(ZozWvwTest, DebugLayoutHandsOutOwnedCopiesWithOtherBackgrounds) {
  HeadlessUi ui;
  ZozWvw& zoz = HeadlessUi::instance();
  EXPECT_EQ(zoz.getStyle(), zoz.ownStyle());
  plat::ConfigTestGuard guard;
  ASSERT_TRUE(debugLayout.setParam("1", 10));
  // Each call returns a fresh copy, so a and b differ; only the background colour may differ from
  // the instance's own style.
  wvw::WidgetStyle* a = zoz.getStyle();
  wvw::WidgetStyle* b = zoz.getStyle();
  EXPECT_NE(a, b);
  EXPECT_NE(a, zoz.ownStyle());
  EXPECT_EQ(a->font, zoz.ownStyle()->font);
  for (int i = 0; i < wvw::WidgetStyle::kColourCount; i++) {
    if (i != wvw::WidgetStyle::kBackground) {
      EXPECT_EQ(a->colours[i], zoz.ownStyle()->colours[i]) << i;
    }
  }
  debugLayout.setParam("0", 10);
  EXPECT_EQ(zoz.getStyle(), zoz.ownStyle());
}

}  // namespace
}  // namespace zoz
