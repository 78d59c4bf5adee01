/*
 * Tests of the frame element on its wvw widget, each inside a HostedDialog column: preferred sizes
 * and child placement per frame type, margins that take effect on the next layout, the dump, the
 * single child a frame holds, and the background it takes from its font. A plain, header or footer
 * frame adds only its margins around the child, a bordered or titled one adds 2 more on each side,
 * and a non-empty title adds 10 in height. holds inspects the frame's wvw layout directly to see
 * which child widgets it still lists.
 */
#include <gtest/gtest.h>

#include "BasicElementsTestUtil.h"
#include "plat/Exception.h"
#include "wvw/WBgLayout.h"
#include "wvw/WPanel.h"
#include "zoz/MuFrame.h"
#include "zoz/MuSpacer.h"
#include "zoz/MuStatic.h"

namespace framewvwtest {

using basictest::HostedDialog;
using zoz::MuFrame;
using zoz::MuFrameWvw;
using zoz::MuSpacer;
using zoz::Point;
using zoz::Size;

// The element is taken to be a MuFrameWvw to reach its widget.
MuFrameWvw& boundFrame(MuFrame* f) { return *static_cast<MuFrameWvw*>(f); }

// Whether the layout lists w (compares addresses only: w may be gone).
bool holds(wvw::WLayout& layout, const wvw::Widget* w) {
  // Compares pointers only and never dereferences them, so a deleted widget can still be asked
  // about.
  for (int i = 0; i < layout.childCount(); i++) {
    if (layout.childAt(i) == w)
      return true;
  }
  return false;
}

TEST(MuFrameWvwTest, PreferredSizesAndChildPlaceByType) {
  HostedDialog d;
  struct Case {
    uint32_t type;
    const char* title;
    // Plain: 100 + 2 * 16 = 132 by 20 + 2 * 16 = 52; Bordered adds a 2-wide border per side (136
    // by 56, child at 18); a title "Group" adds 10 more height, 66, and pushes the child down to y
    // 28.
    Size preferred;  // with margin (16, 16) around a 100 x 20 child
    Point childPos;
  };
  const Case cases[] = {
      {MuFrame::Plain, nullptr, {132, 52}, {16, 16}},
      {MuFrame::Header, nullptr, {132, 52}, {16, 16}},
      {MuFrame::Footer, nullptr, {132, 52}, {16, 16}},
      {MuFrame::Bordered, nullptr, {136, 56}, {18, 18}},
      {MuFrame::Titled, nullptr, {136, 56}, {18, 18}},
      {MuFrame::Titled, "", {136, 56}, {18, 18}},
      {MuFrame::Titled, "Group", {136, 66}, {18, 28}},
  };
  for (const Case& c : cases) {
    MuFrame* f = MuFrame::create(d.column, "f", c.title, c.type);
    f->setMargin({16, 16});
    MuSpacer* child = MuSpacer::create(f, 100, 20);
    EXPECT_EQ(f->preferredWidth(0), c.preferred.x) << c.type;
    EXPECT_EQ(f->preferredHeight(0), c.preferred.y) << c.type;
    f->setSize({200, 120});
    EXPECT_EQ(child->getPos(), c.childPos) << c.type;
    // Width loses the left offset on both sides; height also loses the title band, so for "Group"
    // the child is 200 - 36 = 164 by 120 - 36 - 10 = 74.
    EXPECT_EQ(child->getSize(),
              Size(200 - 2 * c.childPos.x, 120 - 2 * c.childPos.x - (c.childPos.y - c.childPos.x)))
        << c.type;
    // Removes the frame so the next case starts from an empty column.
    d.column->deleteChild(f);
  }
}

TEST(MuFrameWvwTest, EmptyFramesAreTheirMarginsAndBorder) {
  HostedDialog d;
  MuFrame* titled = MuFrame::create(d.column, "t", "Title", MuFrame::Titled);
  // The default margin is 8, plus the border of 2 on each side: 20 wide, and 30 high with the 10
  // for the title.
  EXPECT_EQ(titled->preferredWidth(0), 2 * (8 + 2));
  EXPECT_EQ(titled->preferredHeight(0), 10 + 2 * (8 + 2));
  // Laying out a frame with no child must not fail.
  titled->setSize({50, 50});  // nothing to place
}

TEST(MuFrameWvwTest, MarginChangesShowAtTheNextLayout) {
  HostedDialog d;
  MuFrame* f = MuFrame::create(d.column, "f", nullptr, MuFrame::Plain);
  MuSpacer* child = MuSpacer::create(f, 10, 10);
  f->setSize({100, 100});
  EXPECT_EQ(child->getPos(), Point(8, 8));
  f->setMargin({3, 5});
  // setMargin alone does not move the child; only the next layout does.
  EXPECT_EQ(child->getPos(), Point(8, 8));
  f->layout();
  EXPECT_EQ(child->getPos(), Point(3, 5));
  // 100 - 2 * 3 = 94 wide and 100 - 2 * 5 = 90 high.
  EXPECT_EQ(child->getSize(), Size(94, 90));
  // The frame's widget resized from the widget side lays the child out too.
  boundFrame(f).widget().resize({60, 40});
  // A resize of the wvw widget alone triggers the layout: 60 - 6 = 54 by 40 - 10 = 30.
  EXPECT_EQ(child->getSize(), Size(54, 30));
}

TEST(MuFrameWvwTest, DumpShowsTypeAndMargin) {
  HostedDialog d;
  MuFrame* f = MuFrame::create(d.column, "footer", nullptr, MuFrame::Footer);
  d.column->relayout();
  EXPECT_EQ(f->dump(), basictest::commonDump(f) + "element Frame\ntype Footer\nmargin 8,8\n");
  EXPECT_STREQ(f->typeName(), "frame");
  const char* words[] = {"Plain", "Titled", "Header", "Footer", "Bordered"};
  // The type numbers 0 to 4 dump as these words in this order; a null name is accepted.
  for (uint32_t t = 0; t < 5; t++) {
    MuFrame* g = MuFrame::create(d.column, nullptr, "T", t);
    g->setMargin({1, 2});
    EXPECT_EQ(basictest::ownBlock(g->dump()),
              std::string("element Frame\ntype ") + words[t] + "\nmargin 1,2\n");
  }
}

TEST(MuFrameWvwTest, ChildWidgetsLiveInTheFramesWidget) {
  HostedDialog d;
  for (uint32_t type : {MuFrame::Plain, MuFrame::Titled}) {
    MuFrame* f = MuFrame::create(d.column, "f", "Title", type);
    zoz::MuStatic* first = zoz::MuStatic::create(f, "a", "first", 0);
    wvw::Widget* firstWidget = zoz::MuCommonWvw::getWidget(first, true);
    EXPECT_EQ(firstWidget->getParentLayout(), &boundFrame(f).widget());
    EXPECT_EQ(f->find("a"), first);
    // A second child replaces the first, whose widget leaves first.
    zoz::MuStatic* second = zoz::MuStatic::create(f, "b", "second", 0);
    EXPECT_EQ(f->getChildCount(), 1);
    EXPECT_EQ(f->getChild(0), second);
    wvw::Widget* secondWidget = zoz::MuCommonWvw::getWidget(second, true);
    EXPECT_TRUE(holds(boundFrame(f).widget(), secondWidget));
    EXPECT_FALSE(holds(boundFrame(f).widget(), firstWidget));
    // Removing something else is refused; removing the child empties the frame.
    MuSpacer* stranger = MuSpacer::create(d.column, 1, 1);
    // Removing an element that is not the frame's child fails an assertion, which the platform
    // throws as AssertionFail.
    EXPECT_THROW(f->removeChild(stranger), plat::AssertionFail);
    f->deleteChild(second);
    EXPECT_EQ(f->getChildCount(), 0);
    EXPECT_FALSE(holds(boundFrame(f).widget(), secondWidget));
    d.column->deleteChild(f);
  }
}

TEST(MuFrameWvwTest, BackgroundComesWithTheFontExceptForTitledFrames) {
  HostedDialog d;
  MuFrame* plain = MuFrame::create(d.column, "p", nullptr, MuFrame::Plain);
  MuFrame* titled = MuFrame::create(d.column, "t", "T", MuFrame::Titled);
  // A frame without a title is built on a WBgLayout, a titled one on a WPanel.
  auto* bg = dynamic_cast<wvw::WBgLayout*>(&boundFrame(plain).widget());
  ASSERT_NE(bg, nullptr);
  EXPECT_NE(dynamic_cast<wvw::WPanel*>(&boundFrame(titled).widget()), nullptr);
  EXPECT_FALSE(bg->hasBackground());
  // No background is set until the font is applied, which gives (216, 216, 216).
  plain->applyFont();
  EXPECT_TRUE(bg->hasBackground());
  EXPECT_EQ(bg->background(), (plat::Color{216, 216, 216}));
  plain->setBackgroundColor("#123456");
  EXPECT_EQ(bg->background(), (plat::Color{0x12, 0x34, 0x56}));
  plain->setBackgroundColor("no such colour");
  // An unreadable colour name falls back to the font's background rather than keeping the previous
  // colour.
  EXPECT_EQ(bg->background(), (plat::Color{216, 216, 216}));
  // The frame paints it once applied.
  plain->setBackgroundColor("#123456");
  d.column->relayout();
  d.host.paintAll();
  // One pixel in from the frame's corner, so the pixel read is the frame's fill.
  const Point at = plain->getAbsolutePos() + Point(1, 1);
  EXPECT_EQ(d.host.pixel(at.x, at.y), 0x123456u);
  // A titled frame passes nothing on: its child keeps its own look.
  zoz::MuFrame* inner = MuFrame::create(titled, "inner", nullptr, MuFrame::Plain);
  titled->setBackgroundColor("#654321");
  EXPECT_FALSE(dynamic_cast<wvw::WBgLayout&>(boundFrame(inner).widget()).hasBackground());
}

}  // namespace framewvwtest
