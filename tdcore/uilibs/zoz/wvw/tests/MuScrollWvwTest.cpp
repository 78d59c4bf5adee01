/*
 * Exercises the wvw scroll element on a headless dialog whose content is attached to a fake 400 ×
 * 300 host. Each test makes scrolls through the `MuScroll` creation hook and reads them as
 * `MuScrollWvw`. The tests trace how the style bits set the frame around the child, how the
 * natural size and `fitContent` decide which bars show and how big the child is, and how layout
 * feeds the view's ranges and scroll position. The rest covers one-child replacement, assertion
 * failures, the dump and the background colour.
 */
#include "zoz/wvw/MuScrollWvw.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "plat/Exception.h"
#include "wvw/WLayout.h"
#include "zoz/MuSpacer.h"
#include "zoz/wvw/MuCommonWvw.h"
#include "zoz/wvw/MuLayoutWvw.h"
#include "zoz/wvw/testsupport/HeadlessDialog.h"
#include "zoz/wvw/tests/BarsTestUtil.h"

namespace zoz {
namespace {

using barstest::SizedChild;

// The host is attached to the dialog's content in the constructor and detached before the dialog
// is destroyed. `elements` is declared first, so it is constructed before and destroyed after both
// of them.
class ScrollFixture : public ::testing::Test {
protected:
  ScrollFixture() {
    dialog.reset(MuDialog::create("dlg", "Scroll", {400, 300}, 0, nullptr, nullptr));
    host.attach(&static_cast<HeadlessDialog*>(dialog.get())->content());
  }
  ~ScrollFixture() override {
    host.detach();
    dialog.reset();
  }
  MuScrollWvw* makeScroll(uint32_t style) {
    // The cast relies on the hook making `MuScrollWvw` objects.
    return static_cast<MuScrollWvw*>(MuScroll::create(dialog.get(), "scroll", style));
  }

  barstest::HeadlessElements elements;
  wvwtest::FakeHost host{{400, 300}};
  std::unique_ptr<MuDialog> dialog;
};

// In these cases, bit 1 adds a 16-pixel vertical bar to the width and bit 2 a 16-pixel bar to the
// height. Bit 4 adds a 2-pixel border on each side, 4 per axis. For example, style 5 = 1 | 4 gives
// {16 + 4, 4}, and style 7 gives {20, 20}.
TEST_F(ScrollFixture, FrameSizeCountsTheBorderAndTheBarsOfTheScrollingAxes) {
  struct Case {
    uint32_t style;
    Size frame;
  };
  for (const Case& c : {Case{0, {0, 0}}, Case{1, {16, 0}}, Case{2, {0, 16}}, Case{3, {16, 16}},
                        Case{4, {4, 4}}, Case{5, {20, 4}}, Case{7, {20, 20}}}) {
    MuScrollWvw* scroll = makeScroll(c.style);
    EXPECT_EQ(scroll->frameSize(), c.frame) << c.style;
    // Without a child the natural size is the frame.
    EXPECT_EQ(scroll->preferredWidth(100), c.frame.x) << c.style;
    EXPECT_EQ(scroll->preferredHeight(100), c.frame.y) << c.style;
    // Each scroll is removed before the next is made, so the dialog holds one at a time.
    dialog->deleteChild(scroll);
  }
}

TEST_F(ScrollFixture, NaturalSizeAsksTheChildWithAnUnboundedScrollingAxis) {
  MuScrollWvw* scroll = makeScroll(MuScroll::ScrollVertical | MuScroll::Bordered);
  // The child always wants 120 wide and 60000 / width high.
  SizedChild* child =
      SizedChild::add(scroll, [](int) { return 120; }, [](int width) { return 60000 / std::max(1, width); });
  // Vertical: the height passed on is unbounded less the frame height.
  EXPECT_EQ(scroll->preferredWidth(50), 20 + 120);
  EXPECT_EQ(child->asked.back(), MuScroll::kUnbounded - 4);
  // Not horizontal: the width passed on is the width less the frame width.
  EXPECT_EQ(scroll->preferredHeight(320), 4 + 60000 / 300);
  // A maximum of 150 high caps the 204. The width 140 stays below the 1000 limit until the maximum
  // width becomes 100.
  scroll->setMaxSize({1000, 150});
  EXPECT_EQ(scroll->preferredHeight(320), 150);
  EXPECT_EQ(scroll->preferredWidth(50), 140);
  scroll->setMaxSize({100, 150});
  EXPECT_EQ(scroll->preferredWidth(50), 100);
}

// When a bar is needed, `fitContent` takes 16 pixels from the other axis of `available`; `content`
// is the larger of the child's wish and what is left. In "just too wide, then too high", 210 > 200
// needs a horizontal bar, which leaves 84 < 90 of height, so a vertical bar follows and the width
// drops to 184. With style 1 and no horizontal scrolling, a wide child is squeezed to 300 and gets
// no bar.
TEST_F(ScrollFixture, FitContentChoosesTheBarsAndTheChildSize) {
  struct Case {
    const char* what;
    uint32_t style;
    Size available;
    Size childSize;  // preferred width and height, whatever the other length
    Size availableAfter;
    Size content;
    bool horizontal, vertical;
  };
  const Case cases[] = {
      {"tall child, vertical", 1, {300, 200}, {100, 300}, {284, 200}, {284, 300}, false, true},
      {"small child is stretched", 3, {300, 200}, {100, 50}, {300, 200}, {300, 200}, false, false},
      {"wide child, horizontal", 2, {300, 200}, {400, 50}, {300, 184}, {400, 184}, true, false},
      {"wide child, vertical only", 1, {300, 200}, {400, 50}, {300, 200}, {300, 200}, false, false},
      {"just too wide, then too high", 3, {200, 100}, {210, 90}, {184, 84}, {210, 90}, true, true},
      {"too wide and too high", 3, {200, 100}, {400, 300}, {184, 84}, {400, 300}, true, true},
  };
  for (const Case& c : cases) {
    MuScrollWvw* scroll = makeScroll(c.style);
    SizedChild::fixed(scroll, c.childSize.x, c.childSize.y);
    Size available = c.available;
    Size content;
    // Both flags start true, so a false result shows that `fitContent` wrote it.
    bool h = true, v = true;
    scroll->fitContent(available, content, &h, &v);
    EXPECT_EQ(available, c.availableAfter) << c.what;
    EXPECT_EQ(content, c.content) << c.what;
    EXPECT_EQ(h, c.horizontal) << c.what;
    EXPECT_EQ(v, c.vertical) << c.what;
    // The same call with null flag pointers is expected to run through.
    scroll->fitContent(available = c.available, content, nullptr, nullptr);
    dialog->deleteChild(scroll);
  }
}

TEST_F(ScrollFixture, LayingOutGivesTheChildItsContentSizeAndTheViewItsRanges) {
  MuScrollWvw* scroll = makeScroll(MuScroll::ScrollVertical | MuScroll::Bordered);
  SizedChild* child = SizedChild::fixed(scroll, 100, 300);
  // 204 less the 2-pixel border on each side leaves a 200 × 200 view. The child's 300 height
  // exceeds it, so the vertical range is 300 − 200 = 100.
  scroll->setSize({204, 204});
  // The view sits inside the 2-pixel border; the child is 16 pixels narrower
  // than the view and as high as it wants.
  EXPECT_EQ(scroll->scrollView().getSize(), Size(200, 200));
  EXPECT_EQ(scroll->widget().childPosition(&scroll->scrollView()), Point(2, 2));
  EXPECT_EQ(child->getSize(), Size(184, 300));
  EXPECT_TRUE(scroll->scrollView().vbar().isVisible());
  EXPECT_FALSE(scroll->scrollView().hbar().isVisible());
  EXPECT_EQ(scroll->scrollView().vbar().slider().range(), Point(0, 100));
  EXPECT_EQ(scroll->getScrollPosition(), Point(0, 0));

  scroll->setScrollPosition({0, 40});
  EXPECT_EQ(scroll->getScrollPosition(), Point(0, 40));
  // Scrolling moves the child up by the same 40 pixels.
  EXPECT_EQ(child->getPos(), Point(0, -40));
  scroll->setScrollPosition({50, 1000});  // clamped to the ends of the ranges
  EXPECT_EQ(scroll->getScrollPosition(), Point(0, 100));

  // Growing the area from the widget side lays the child out again.
  scroll->widget().resize({204, 404});
  // The 400-high view now fits the 300-high child, so the bar goes and the child is stretched to
  // the whole 200 × 400. With an empty range, the position falls back to 0.
  EXPECT_EQ(child->getSize(), Size(200, 400));
  EXPECT_FALSE(scroll->scrollView().vbar().isVisible());
  EXPECT_EQ(scroll->getScrollPosition(), Point(0, 0));
}

TEST_F(ScrollFixture, ANewChildReplacesTheOldOneInTheViewAndIsLaidOutAtOnce) {
  MuScrollWvw* scroll = makeScroll(MuScroll::ScrollVertical);
  scroll->setSize({200, 100});
  SizedChild* first = SizedChild::fixed(scroll, 10, 10);
  EXPECT_EQ(scroll->scrollView().getContent(), &first->widget_);
  // A second child replaces the first, so the count stays 1. At 250 high in a 100-high view it
  // needs the bar, which leaves 200 − 16 = 184 for its width.
  SizedChild* second = SizedChild::fixed(scroll, 10, 250);
  EXPECT_EQ(scroll->getChildCount(), 1);
  EXPECT_EQ(scroll->child(), second);
  EXPECT_EQ(scroll->scrollView().getContent(), &second->widget_);
  EXPECT_EQ(second->getSize(), Size(184, 250));
  // Deleting the child empties the view as well as the element.
  scroll->deleteChild(second);
  EXPECT_EQ(scroll->scrollView().getContent(), nullptr);
  EXPECT_EQ(scroll->child(), nullptr);
}

TEST_F(ScrollFixture, AChildWithoutWidgetFailsWhenAdded) {
  MuScrollWvw* scroll = makeScroll(MuScroll::ScrollVertical);
  try {
    // A spacer has no widget, so adding it must fail the assertion quoted in the check.
    MuSpacer::create(scroll, 10, 10);
    FAIL() << "no assertion";
  } catch (const plat::AssertionFail& e) {
    EXPECT_NE(std::string(e.str()).find("!assertCommon || c"), std::string::npos) << e.str();
  }
}

TEST_F(ScrollFixture, MissingHookFailsWithItsName) {
  // With the hook cleared, `create` must fail with an assertion that names it.
  muScrollFactory = nullptr;
  try {
    MuScroll::create(dialog.get(), "scroll", 1);
    FAIL() << "no assertion";
  } catch (const plat::AssertionFail& e) {
    EXPECT_NE(std::string(e.str()).find("muScrollFactory"), std::string::npos) << e.str();
  }
}

TEST_F(ScrollFixture, DumpsItsStyleAfterTheCommonLines) {
  MuScrollWvw* scroll = makeScroll(MuScroll::ScrollVertical | MuScroll::Bordered);
  SizedChild::fixed(scroll, 10, 10);
  dialog->setShown(true);
  // Style 5 is vertical | bordered. The size is the 400 × 300 dialog less 8 pixels on each side.
  EXPECT_EQ(scroll->dump(),
            "shown 1\nenabled 1\nlocked 0\npos 8,8\nsize 384,284\n"
            "element Scroll\nstyle 5\n");
  EXPECT_STREQ(scroll->typeName(), "scroll");
  EXPECT_FALSE(scroll->action("click", nullptr));
  // The child is expected to be found under the scroll's name followed by ".content".
  EXPECT_EQ(dialog->find("scroll.content"), scroll->child());
}

TEST_F(ScrollFixture, BackgroundFollowsTheStyleWithLightGreyAsDefault) {
  MuScrollWvw* scroll = makeScroll(MuScroll::ScrollVertical);
  // Before `applyFont` the widget has no background; afterwards it gets light grey, 216, 216, 216.
  // A colour that cannot be parsed falls back to that same grey.
  EXPECT_FALSE(scroll->widget().hasBackground());
  scroll->applyFont();
  EXPECT_TRUE(scroll->widget().hasBackground());
  EXPECT_EQ(scroll->widget().background(), plat::Color(216, 216, 216));
  scroll->setBackgroundColor("#102030");
  EXPECT_EQ(scroll->widget().background(), plat::Color(0x10, 0x20, 0x30));
  scroll->setBackgroundColor("no such colour");
  EXPECT_EQ(scroll->widget().background(), plat::Color(216, 216, 216));
}

}  // namespace
}  // namespace zoz
