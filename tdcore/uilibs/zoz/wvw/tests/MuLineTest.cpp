/*
 * Checks the line element through its widget-backed form. The boolean picks horizontal or
 * vertical, and a kind of 1 gives an etched widget while 0 gives a colour widget. The preferred
 * size is the thickness across the line and 0 along it; an etched line stays 2 pixels whatever
 * thickness it is given. Further tests cover the dump text, the colour a colour line paints and
 * where that colour comes from, a thickness change that repaints without relayout, and the
 * assertion raised when creation has no factory hook.
 */
#include <gtest/gtest.h>

#include "PeriphTestUtil.h"
#include "zoz/MuLayout.h"
#include "zoz/MuLine.h"

namespace {

using namespace periphtest;

TEST(MuLine, EtchedLineIsAlwaysTwoPixelsThick) {
  PeriphScope scope;
  auto dlg = PeriphScope::dialog({200, 100});
  // Arguments after the name are horizontal, kind 1 (etched) and a requested thickness of 5; the
  // thickness is ignored here and again after setThickness(7).
  zoz::MuLine* line = zoz::MuLine::create(dlg.get(), "sep", true, 1, 5);
  EXPECT_EQ(line->getThickness(), 2u);
  EXPECT_EQ(line->preferredHeight(100), 2);
  line->setThickness(7);
  EXPECT_EQ(line->getThickness(), 2u);
  auto& widget = static_cast<zoz::MuLineWvw*>(line)->widget();
  EXPECT_NE(dynamic_cast<wvw::WLineEtched*>(&widget), nullptr);
}

TEST(MuLine, ThicknessIsTheNaturalSizeAcrossAndTheWidgetsAlong) {
  PeriphScope scope;
  auto dlg = PeriphScope::dialog({200, 100});
  zoz::MuLine* h = zoz::MuLine::create(dlg.get(), "h", true, 0, 3);
  zoz::MuLine* v = zoz::MuLine::create(dlg.get(), "v", false, 0, 3);
  // Across the line the preferred size is the thickness, 3; along it the preferred size is 0, so
  // the layout decides the length.
  EXPECT_EQ(h->preferredHeight(50), 3);
  EXPECT_EQ(h->preferredWidth(3), 0);
  EXPECT_EQ(v->preferredWidth(50), 3);
  EXPECT_EQ(v->preferredHeight(3), 0);
  EXPECT_NE(dynamic_cast<wvw::WLineColor*>(&static_cast<zoz::MuLineWvw*>(v)->widget()), nullptr);
}

TEST(MuLine, DumpNamesDirectionAndKind) {
  PeriphScope scope;
  auto dlg = PeriphScope::dialog({200, 100});
  zoz::MuLayout* row = zoz::MuLayout::create(dlg.get(), nullptr, zoz::MuLayout::Horizontal);
  zoz::MuLine* v = zoz::MuLine::create(row, "v", false, 0, 3);
  zoz::MuLine* h = zoz::MuLine::create(row, "h", true, 1, 0);
  // h is given a fixed 40 pixels of width in the horizontal row, even though a horizontal line
  // prefers 0 along its length.
  row->setChildMode(h, zoz::MuLayout::ModeFixed, 40);
  dlg->setShown(true);
  // v sits at the content origin and is 3 wide; its height of 84 is the dialog's 100 less the
  // 8-pixel margin on each side.
  EXPECT_EQ(v->dump(),
            "shown 1\nenabled 1\nlocked 0\npos 0,0\nsize 3,84\n"
            "element Line\ntype vertical type color\n");
  // h starts at 11, which is v's 3 pixels plus the row's default gap of 8, and keeps its fixed
  // width of 40.
  EXPECT_EQ(h->dump(),
            "shown 1\nenabled 1\nlocked 0\npos 11,0\nsize 40,84\n"
            "element Line\ntype horizontal type etched\n");
  EXPECT_STREQ(v->typeName(), "line");
}

TEST(MuLine, ColourLinePaintsTheTextColourOfItsStyle) {
  PeriphScope scope;
  auto dlg = PeriphScope::dialog({40, 30});
  zoz::MuLayout* row = zoz::MuLayout::create(dlg.get(), nullptr, zoz::MuLayout::Horizontal);
  row->setSpacing(4);
  zoz::MuLine* a = zoz::MuLine::create(row, "a", false, 0, 3);
  zoz::MuLine* b = zoz::MuLine::create(row, "b", false, 0, 2);
  dlg->setShown(true);
  ASSERT_EQ(a->getPos(), Point(0, 0));
  // b starts at 7, which is a's 3 pixels plus the spacing of 4.
  ASSERT_EQ(b->getPos(), Point(7, 0));
  DialogHost host(*dlg);
  const wvw::WidgetStyle* style = dlg->content().getStyle();
  const plat::Color bg = style->colours[wvw::WidgetStyle::kBackground];
  // Packs the colour into 0xRRGGBB so it can be compared with the host's pixel values.
  const rfb::u32 bgRgb = static_cast<rfb::u32>(bg.red << 16 | bg.green << 8 | bg.blue);
  // The fallback {1,2,3} is used only if the platform defines no "contentText" colour.
  const plat::Color text = plat::getColor("contentText", plat::Color{1, 2, 3});
  const rfb::u32 textRgb = static_cast<rfb::u32>(text.red << 16 | text.green << 8 | text.blue);
  // Along row 12 of the dialog (the lines start at the margin, 8): a at
  // x 8..10, the gap 11..14, b at 15..16, then background.
  auto row12 = [&] {
    std::vector<rfb::u32> px;
    // Samples eleven pixels at x 7 through 17: x 7 is margin, 8..10 is a, 11..14 is the gap,
    // 15..16 is b, and 17 is background.
    for (int x = 7; x <= 17; x++)
      px.push_back(host.host.pixel(x, 12));
    return px;
  };
  host.screenshot("MuLine-default");
  // No style on the way up names a text colour: "contentText".
  EXPECT_EQ(row12(), (std::vector<rfb::u32>{bgRgb, textRgb, textRgb, textRgb, bgRgb, bgRgb, bgRgb,
                                            bgRgb, textRgb, textRgb, bgRgb}));
  // a's own text colour takes precedence over the dialog's, while b has none and inherits the
  // dialog's blue.
  a->setTextColor("#00ff00");
  dlg->setTextColor("#0000ff");
  host.screenshot("MuLine-coloured");
  // a has its own colour; b takes the dialog's.
  EXPECT_EQ(row12(), (std::vector<rfb::u32>{bgRgb, 0x00ff00, 0x00ff00, 0x00ff00, bgRgb, bgRgb,
                                            bgRgb, bgRgb, 0x0000ff, 0x0000ff, bgRgb}));
}

TEST(MuLine, NewThicknessRepaintsWithoutLayingOutAgain) {
  PeriphScope scope;
  auto dlg = PeriphScope::dialog({100, 60});
  zoz::MuLine* line = zoz::MuLine::create(dlg.get(), "h", true, 0, 2);
  dlg->setShown(true);
  DialogHost host(*dlg);
  const Size before = line->getSize();
  // Clears earlier damage, so the check below sees only what setThickness caused.
  host.host.damaged = rfb::Region();
  line->setThickness(6);
  EXPECT_EQ(line->getThickness(), 6u);
  EXPECT_EQ(line->preferredHeight(10), 6);
  // The element's size is unchanged: the new thickness changes the preferred height and repaints,
  // but lays nothing out again.
  EXPECT_EQ(line->getSize(), before);
  EXPECT_FALSE(host.host.damaged.isEmpty());
}

TEST(MuLine, CreatorNeedsItsHook) {
  PeriphScope scope;
  auto dlg = PeriphScope::dialog({100, 60});
  // With the factory hook cleared, MuLine::create fails an assertion whose text names the hook.
  zoz::muLineFactory = nullptr;
  EXPECT_EQ(assertionText([&] { zoz::MuLine::create(dlg.get(), "h", true, 0, 2); }),
            "muLineFactory");
}

}  // namespace
