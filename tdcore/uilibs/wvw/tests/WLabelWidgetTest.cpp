/*
 * Tests a widget that lays out a caption label and one control in a row. The fixture sets caption
 * width 0 and control width -1, and the cases below show 0 as the preferred width, a positive
 * value as fixed and a negative one as a weight. A gap of 4 follows the left part unless that part
 * is fixed. Height is shared by the vertical alignment rules, and enabling and tooltips are passed
 * to both parts. The fixture pairs the widget with a Probe control of preferred size 60x10, and
 * caches the caption's preferred width and the font's line height for the expected rectangles.
 * Later tests cover the labelled check box, choice and edit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WvwTestUtil.h"
#include "tdutil/Font.h"
#include "wvw/WLabelWidget.h"

namespace {

using rfb::Point;
using rfb::Rect;
using wvwtest::FakeHost;
using wvwtest::Probe;

class LabelWidgetFixture : public ::testing::Test {
protected:
  // Caption width setting 0 and control setting -1; the probe logs into log, which is built first.
  LabelWidgetFixture() : widget("Caption", 0, -1), control("control", &log) {
    control.preferred = {60, 10};
    widget.setControl(&control);
    cw = widget.caption().preferredWidth();
    fh = widget.getStyle()->font->lineHeight();
  }
  Rect captionRect() { return widget.childRect(&widget.caption()); }
  Rect controlRect() { return widget.childRect(&control); }

  std::vector<std::string> log;
  wvw::WLabelWidget widget;
  Probe control;
  int cw = 0;
  int fh = 0;
};

TEST_F(LabelWidgetFixture, TheCaptionIsATransparentLabelWithoutMargin) {
  EXPECT_STREQ(widget.caption().getText(), "Caption");
  EXPECT_TRUE(widget.caption().isTransparent());
  EXPECT_EQ(widget.caption().margin(), 0u);
  EXPECT_EQ(widget.caption().hAlign(), 0u);
  EXPECT_EQ(widget.spacing(), 4u);
  EXPECT_EQ(widget.verticalAlignment(), 1u);
  EXPECT_EQ(widget.getControl(), &control);
}

TEST_F(LabelWidgetFixture, WidthSettingsShareTheRow) {
  struct Case {
    int captionWidth;
    int controlWidth;
    int w;
    Rect caption;  // h is 30
    int controlX1;
    int controlX2;
  };
  const int c = cw;
  const Case cases[] = {
      // Preferred caption, the control takes the rest after the gap.
      {0, -1, c + 200, Rect(0, 0, c, 30), c + 4, c + 200},
      // A fixed caption is followed by no gap.
      {120, -1, 300, Rect(0, 0, 120, 30), 120, 300},
      // Weights 1:2 of what the gap leaves.
      {-1, -2, 304, Rect(0, 0, 100, 30), 104, 304},
      // Both preferred and too wide: the caption gives way, the control ends at w.
      {0, 0, c + 30, Rect(0, 0, c + 30 - 4 - 60, 30), c + 30 - 60, c + 30},
      // Both preferred with room to spare: the control ends where its width does.
      {0, 0, c + 200, Rect(0, 0, c, 30), c + 4, c + 64},
      // Fixed control, weighted caption.
      {-1, 50, 204, Rect(0, 0, 150, 30), 154, 204},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.captionWidth) + "," + std::to_string(k.controlWidth));
    widget.setWidths(k.captionWidth, k.controlWidth);
    widget.resize({k.w, 30});
    widget.sizeChanged(&widget);
    EXPECT_EQ(captionRect(), k.caption);
    EXPECT_EQ(controlRect().x1, k.controlX1);
    EXPECT_EQ(controlRect().x2, k.controlX2);
  }
}

TEST_F(LabelWidgetFixture, TheControlCanComeFirst) {
  widget.resize({cw + 200, 30});
  widget.setControlFirst(true);
  // Control at its 60 on the left, gap 4, then the caption from 64 to the end.
  widget.setWidths(-1, 0);  // caption weighted, control preferred: 60 + gap
  EXPECT_EQ(controlRect().x1, 0);
  EXPECT_EQ(controlRect().x2, 60);
  EXPECT_EQ(captionRect(), Rect(64, 0, cw + 200, 30));
}

TEST_F(LabelWidgetFixture, WithoutACaptionTheControlFillsTheWidget) {
  // Null caption: the control is the only part and gets the whole widget.
  wvw::WLabelWidget bare(nullptr, 0, -1);
  Probe inner("inner", nullptr);
  inner.preferred = {33, 22};
  bare.setControl(&inner);
  bare.resize({200, 40});
  EXPECT_FALSE(bare.hasCaption());
  EXPECT_EQ(bare.childRect(&inner), Rect(0, 0, 200, 40));
  EXPECT_EQ(bare.preferredSize(), Point(33, 22));
  EXPECT_EQ(bare.preferredWidth(), 33);
}

TEST_F(LabelWidgetFixture, TheControlSitsAgainstTheCaptionsTextBlock) {
  widget.setCaption("two\nlines");
  widget.setWidths(0, -1);
  const int h = 60;
  const int c = fh;  // the probe's 10 is raised to the font height
  const int b = std::max(c, widget.caption().preferredHeight(widget.caption().preferredWidth()));
  ASSERT_EQ(b, 2 * fh);
  struct Case {
    rfb::u32 vAlign;
    int top;
  };
  // vAlign 1 centres the control in the whole height; 0 puts its top at the top of the centred
  // caption block; 2 puts its bottom at the bottom of that block.
  const Case cases[] = {{1, (h - c) / 2}, {0, (h - b) / 2}, {2, (h - c) - (h - b) / 2}};
  for (const Case& k : cases) {
    widget.setVerticalAlignment(k.vAlign);
    widget.resize({300, h});
    widget.sizeChanged(&widget);
    EXPECT_EQ(controlRect().y1, k.top) << k.vAlign;
    EXPECT_EQ(controlRect().height(), c) << k.vAlign;
    EXPECT_EQ(captionRect().height(), h);
    // Changes the height so that the next case's resize to h is a change in size.
    widget.resize({300, h + 1});
  }
  // A control never grows beyond the widget.
  control.preferred = {60, 500};
  widget.resize({300, 20});
  EXPECT_EQ(controlRect(), Rect(controlRect().x1, 0, controlRect().x2, 20));
}

TEST(WLabelWidgetDeathTest, AnUnknownVerticalAlignmentIsAFatalError) {
  // Runs the death test in the threadsafe style.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  wvw::WLabelWidget widget("Caption", 0, -1);
  Probe control("control", nullptr);
  widget.setControl(&control);
  // Only 0, 1 and 2 are alignment values; 3 dies at the next layout with the message below.
  widget.setVerticalAlignment(3);
  EXPECT_DEATH(widget.resize({200, 30}), "Unexpected vertical alignment: 3");
}

TEST_F(LabelWidgetFixture, PreferredSizesAddTheGapOnlyAfterANonFixedLeftPart) {
  const wvw::Size caption = widget.caption().preferredSize();
  // Caption plus control plus the gap wide; as high as the taller of the caption and the probe's
  // 10.
  EXPECT_EQ(widget.preferredSize(), Point(caption.x + 60 + 4, std::max(caption.y, 10)));
  EXPECT_EQ(widget.preferredWidth(), widget.caption().preferredWidth() + 60 + 4);
  widget.setWidths(80, -1);
  // With a fixed caption setting no gap is added; the width used is still the caption's preferred
  // one.
  EXPECT_EQ(widget.preferredSize().x, caption.x + 60);
  EXPECT_EQ(widget.preferredWidth(), widget.caption().preferredWidth() + 60);
  // The height for a width wraps the caption in its part: a caption at its
  // preferred width never wraps, a weighted one does.
  widget.setCaption("several words that wrap");
  const int narrow = widget.caption().preferredWidth();
  widget.setWidths(0, -1);
  // A caption at its preferred width keeps it, so it fits on one line.
  EXPECT_EQ(widget.preferredHeight(narrow), fh);
  widget.setWidths(-1, -1);
  // A weighted caption shares the width with the control, so it wraps and needs more than one
  // line.
  EXPECT_GT(widget.preferredHeight(narrow), fh);
  EXPECT_EQ(widget.preferredHeight(4 * narrow), fh);
}

TEST_F(LabelWidgetFixture, EnablingAndTooltipsReachBothParts) {
  widget.setEnabled(false);
  EXPECT_FALSE(widget.caption().isEnabled());
  EXPECT_FALSE(control.isEnabled());
  widget.setEnabled(true);
  EXPECT_TRUE(control.isEnabled());
  widget.setTooltip("tip");
  EXPECT_STREQ(widget.getTooltip(), "tip");
  EXPECT_STREQ(widget.caption().getTooltip(), "tip");
  EXPECT_STREQ(control.getTooltip(), "tip");
}

TEST_F(LabelWidgetFixture, ReplacingTheControlSwapsTheChild) {
  Probe other("other", nullptr);
  widget.setControl(&other);
  EXPECT_EQ(widget.getControl(), &other);
  EXPECT_EQ(control.getParentLayout(), nullptr);
  EXPECT_EQ(other.getParentLayout(), &widget);
  widget.setControl(nullptr);
  // With no control only the caption remains as a child.
  EXPECT_EQ(widget.childCount(), 1);
}

// ---- Labelled check box

class LabelCheckBoxFixture : public ::testing::Test {
protected:
  // Check set, starting unchecked.
  LabelCheckBoxFixture() : box("Allow", wvw::WCheckBox::kCheckSet, 0) {
    box.resize({200, 20});
    host.attach(&box);
  }
  // A pointer event at p in the widget's coordinates.
  void pointer(const Point& p, rfb::u32 mask) { box.pointerEvent(p, mask); }
  Point onCaption() {
    const Rect r = box.childRect(&box.caption());
    return {r.x1 + 3, r.y1 + r.height() / 2};
  }

  wvwtest::FakeClockManager timers;
  wvw::WLabelCheckBox box;
  FakeHost host{{220, 40}};
};

TEST_F(LabelCheckBoxFixture, ThePartsAndTheirAlignment) {
  EXPECT_EQ(box.getControl(), &box.checkBox());
  // The check box widget uses vertical alignment 0.
  EXPECT_EQ(box.verticalAlignment(), 0u);
  EXPECT_EQ(box.checkBox().getState(), 0u);
}

TEST_F(LabelCheckBoxFixture, PressOnTheCaptionFocusesTheBoxAndReleaseOverItToggles) {
  const Point p = onCaption();
  pointer(p, 0);
  pointer(p, 1);
  EXPECT_EQ(host.focusRequests.size(), 1u);  // the box claims the focus through the widget
  // The focus goes to the inner check box.
  EXPECT_EQ(box.getFocusChild(), &box.checkBox());
  pointer(p, 0);
  EXPECT_EQ(box.checkBox().getState(), 1u);
  pointer(p, 1);
  pointer(p, 0);
  EXPECT_EQ(box.checkBox().getState(), 0u);
}

TEST_F(LabelCheckBoxFixture, AReleaseAfterDraggingOffTheCaptionDoesNotToggle) {
  const Point p = onCaption();
  pointer(p, 0);
  pointer(p, 1);
  // y 35 lies below the 20-high widget, so the release is off the caption.
  pointer(Point(p.x, 35), 1);
  pointer(Point(p.x, 35), 0);
  EXPECT_EQ(box.checkBox().getState(), 0u);
}

TEST_F(LabelCheckBoxFixture, TheCaptionAlsoWorksWhenTheBoxComesFirst) {
  box.setControlFirst(true);
  const Point p = onCaption();
  // Past x 16 with the box first, so the point lies on the caption and not on the box.
  ASSERT_GT(p.x, 16);
  pointer(p, 0);
  pointer(p, 1);
  pointer(p, 0);
  EXPECT_EQ(box.checkBox().getState(), 1u);
}

// ---- Labelled choice and edit

TEST(WLabelControls, ChoiceAndEditOwnTheirControlAtThePreferredCaptionWidth) {
  // Editable choice with a field of at most 255 characters.
  wvw::WLabelChoice choice("Scheme", true, 255);
  EXPECT_EQ(choice.getControl(), &choice.choice());
  EXPECT_EQ(choice.choice().getOwner(), &choice);
  EXPECT_TRUE(choice.choice().isEditable());
  // Caption at its preferred width, choice weighted to take the rest.
  EXPECT_EQ(choice.captionWidthSetting(), 0);
  EXPECT_EQ(choice.controlWidthSetting(), -1);
  EXPECT_EQ(choice.choice().field().getMaxLength(), 255);

  wvw::WLabelEdit edit("Name", 8192);
  EXPECT_EQ(edit.getControl(), &edit.edit());
  EXPECT_EQ(edit.edit().getMaxLength(), 8192);
  EXPECT_TRUE(edit.edit().hasContextMenu());
  EXPECT_STREQ(edit.edit().getText(), "");
  edit.resize({300, 30});
  const Rect caption = edit.childRect(&edit.caption());
  const Rect control = edit.childRect(&edit.edit());
  EXPECT_EQ(caption.x2, edit.caption().preferredWidth());
  // The caption is followed by the gap of 4, and the edit runs to the right edge.
  EXPECT_EQ(control.x1, caption.x2 + 4);
  EXPECT_EQ(control.x2, 300);
  // The edit is as high as it likes, centred.
  EXPECT_EQ(control.height(), edit.edit().preferredSize().y);
  EXPECT_EQ(control.y1, (30 - control.height()) / 2);
}

}  // namespace
