#include "zoz/MuInfoFrame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "os/OpenUrl.h"
#include "plat/Exception.h"
#include "zoz/MuFrame.h"
#include "zoz/MuImage.h"
#include "zoz/MuLayout.h"
#include "zoz/MuSpacer.h"
#include "zoz/MuText.h"
#include "zoz/wvw/MuLayoutWvw.h"
#include "zoz/wvw/tests/BarsTestUtil.h"

namespace zoz {
namespace {

using barstest::dumpTree;

// A column that counts how often it is laid out again.
class CountingColumn : public MuLayoutWvw {
public:
  using MuLayoutWvw::MuLayoutWvw;
  // Counts each call, then lays out as usual.
  void relayout() override {
    relayouts++;
    MuLayoutWvw::relayout();
  }
  int relayouts = 0;
};

class InfoFrameFixture : public ::testing::Test {
protected:
  InfoFrameFixture() {
    dialog.reset(MuDialog::create("dlg", "Banner", {400, 300}, 0, nullptr, nullptr));
    // The counting column is adopted as the dialog's container, so the banners created on it sit
    // at "main.*".
    column = MuContainer::adopt(dialog.get(), new CountingColumn(dialog.get(), "main", MuLayout::Vertical));
  }

  barstest::HeadlessElements elements;
  std::unique_ptr<MuDialog> dialog;
  CountingColumn* column;
  // Records the hrefs of clicked links sent to it as the banner's owner.
  basictest::LinkRecorder owner;
};

TEST_F(InfoFrameFixture, IsBuiltHiddenWithTheSuccessIconAndAnEmptyText) {
  MuInfoFrame info(column, "info", &owner, MuFrame::Bordered);
  EXPECT_EQ(column->getChildCount(), 1);
  EXPECT_EQ(dialog->find("main.info"), info.frame());
  EXPECT_EQ(dialog->find("main.info.split.icon"), info.icon());
  EXPECT_EQ(dialog->find("main.info.split.textLayout.text"), info.text());
  EXPECT_EQ(info.link(), nullptr);
  EXPECT_EQ(info.spacer(), nullptr);
  EXPECT_STREQ(info.frame()->getFont().background.get(), "helpBg");
  EXPECT_EQ(info.text()->getLinkCallback(), &plat::LinkCbOpenUrl::instance());
  EXPECT_FALSE(info.text()->isSelectable());
  EXPECT_FALSE(info.frame()->isShown());
  EXPECT_STREQ(info.icon()->getImageName(), "infoframe_success");
  // Built hidden with the success icon and an empty text, no link and no spacer yet.
  EXPECT_STREQ(info.text()->getLabel(), "");
  // Margin and spacing are 20 units; the icon keeps its natural size at the
  // top, the text column stretches.
  EXPECT_EQ(info.frame()->getMargin(), Size(10, 10));
  EXPECT_EQ(info.split()->getSpacing(), 10);
  EXPECT_EQ(info.split()->getChildMode(info.icon()), 0x10u);
  EXPECT_EQ(info.split()->getChildMode(info.textColumn()), 0x12u);
  EXPECT_EQ(info.split()->getChildValue(info.textColumn()), 1);
  EXPECT_EQ(info.textColumn()->getSpacing(), 0);
}

TEST_F(InfoFrameFixture, EachKindHasItsIcon) {
  struct Case {
    int kind;
    const char* icon;
  };
  // Kinds 1 to 6 have their own icons; 0 and any kind outside that range, such as 7 or -1, give
  // the notify icon.
  for (const Case& c : {Case{1, "infoframe_success"}, Case{2, "infoframe_warning"}, Case{3, "infoframe_error"},
                        Case{4, "infoframe_locked"}, Case{5, "infoframe_default"},
                        Case{6, "infoframe_preference"}, Case{0, "infoframe_notify"},
                        Case{7, "infoframe_notify"}, Case{-1, "infoframe_notify"}}) {
    EXPECT_STREQ(MuInfoFrame::iconName(c.kind), c.icon) << c.kind;
  }
  MuInfoFrame info(column, "info", &owner, MuFrame::Bordered);
  info.setMessage(0, "Note", nullptr);
  EXPECT_STREQ(info.icon()->getImageName(), "infoframe_notify");
  // The real icon is found: the image shows a picture.
  EXPECT_GT(info.icon()->getImageSize().x, 0);
}

TEST_F(InfoFrameFixture, AMessageWithALinkShowsTheBannerAndRoutesTheLinkToTheOwner) {
  MuInfoFrame info(column, "info", &owner, MuFrame::Bordered);
  dialog->setShown(true);
  info.setMessage(MuInfoFrame::KindWarning, "Server <b>down</b> &amp; out", "Retry");
  EXPECT_TRUE(info.frame()->isShown());
  EXPECT_STREQ(info.icon()->getImageName(), "infoframe_warning");
  // The message is placed as given, its markup kept, inside a left-aligned div.
  EXPECT_STREQ(info.text()->getLabel(),
               "<div style=\"text-align:left;font-size:100%;font-weight:400;color:helpText;\">"
               "Server <b>down</b> &amp; out</div>");
  ASSERT_NE(info.link(), nullptr);
  // The link's href is built from the banner's name, "info", and the link text becomes the
  // anchor's text.
  EXPECT_STREQ(info.link()->getLabel(), "<a href=\"app://infoframe//info\">Retry</a>");
  EXPECT_EQ(info.link()->links(), std::vector<std::string>{"app://infoframe//info"});
  EXPECT_TRUE(info.link()->isSelectable());
  // Text, gap of 6 units, link.
  ASSERT_EQ(info.textColumn()->getChildCount(), 3);
  EXPECT_EQ(info.textColumn()->getChild(0), info.text());
  EXPECT_EQ(info.textColumn()->getChild(1), info.spacer());
  EXPECT_EQ(info.textColumn()->getChild(2), info.link());
  EXPECT_EQ(info.textColumn()->getChildMode(info.spacer()), MuLayout::ModeFixed);
  EXPECT_EQ(info.textColumn()->getChildValue(info.spacer()), 3);
  EXPECT_EQ(dialog->find("main.info.split.textLayout.link"), info.link());

  EXPECT_TRUE(info.link()->action("click", "0"));
  EXPECT_EQ(owner.hrefs, std::vector<std::string>{"app://infoframe//info"});
  // Only the link carries an href; the message text has none to follow.
  EXPECT_FALSE(info.text()->action("click", "0"));  // the message has no link
}

TEST_F(InfoFrameFixture, ASecondMessageReplacesOrDropsTheLink) {
  MuInfoFrame info(column, "info", &owner, MuFrame::Bordered);
  info.setMessage(MuInfoFrame::KindError, "First", "Fix");
  info.setMessage(MuInfoFrame::KindError, "Second", "Fix again");
  ASSERT_NE(info.link(), nullptr);
  EXPECT_STREQ(info.link()->getLabel(), "<a href=\"app://infoframe//info\">Fix again</a>");
  // A second link replaces the first label, keeping three children in the column.
  EXPECT_EQ(info.textColumn()->getChildCount(), 3);
  info.setMessage(MuInfoFrame::KindSuccess, "Third", nullptr);
  EXPECT_EQ(info.link(), nullptr);
  EXPECT_EQ(info.spacer(), nullptr);
  ASSERT_EQ(info.textColumn()->getChildCount(), 1);
  EXPECT_EQ(info.textColumn()->getChild(0), info.text());
  // A message without a link removes both link and spacer, so the link's name no longer resolves.
  EXPECT_EQ(dialog->find("main.info.split.textLayout.link"), nullptr);
}

TEST_F(InfoFrameFixture, ANullMessageHidesTheBannerAndStillReplacesTheIcon) {
  MuInfoFrame info(column, "info", &owner, MuFrame::Bordered);
  dialog->setShown(true);
  info.setMessage(MuInfoFrame::KindWarning, "Shown", nullptr);
  EXPECT_TRUE(info.frame()->isShown());
  info.setMessage(MuInfoFrame::KindLocked, nullptr, nullptr);
  EXPECT_FALSE(info.frame()->isShown());
  // A null message hides the frame but the kind still sets the icon.
  EXPECT_STREQ(info.icon()->getImageName(), "infoframe_locked");
}

TEST_F(InfoFrameFixture, SetShownLaysTheParentOutOnlyWhenTheStateChanges) {
  MuInfoFrame info(column, "info", &owner, MuFrame::Bordered);
  int before = column->relayouts;
  info.setShown(false);
  // The banner starts hidden, so hiding it again does not relay the column.
  EXPECT_EQ(column->relayouts, before);
  info.setShown(true);
  EXPECT_EQ(column->relayouts, before + 1);
  EXPECT_TRUE(info.frame()->isShown());
  info.setShown(true);
  EXPECT_EQ(column->relayouts, before + 1);
  info.setShown(false);
  // Only the two real changes of state relayout the column; the repeated show did not.
  EXPECT_EQ(column->relayouts, before + 2);
}

TEST_F(InfoFrameFixture, ShownBannerTakesItsPlaceInTheColumn) {
  MuInfoFrame info(column, "info", &owner, MuFrame::Bordered);
  MuSpacer* below = MuSpacer::create(column, 10, 10);
  dialog->setShown(true);
  EXPECT_EQ(below->getPos(), Point(0, 0));
  info.setMessage(MuInfoFrame::KindError, "Bad UUID", nullptr);
  const Size size = info.frame()->getSize();
  EXPECT_EQ(size.x, column->getSize().x);
  // At least the icon and the margins and borders around it.
  EXPECT_GE(size.y, info.icon()->getImageSize().y + 2 * (10 + 2));
  EXPECT_EQ(info.icon()->getPos(), Point(0, 0));
  // The spacer after the banner moves down by the frame's height plus the column's spacing.
  EXPECT_EQ(below->getPos(), Point(0, size.y + column->getSpacing()));
  // Border 2 and margin 10 around the row; the icon at the top, the text
  // column after a 10-pixel gap, as high as its text.
  EXPECT_EQ(dumpTree(info.frame()),
            "[main.info] frame\n"
            "shown 1\nenabled 1\nlocked 0\npos 0,0\nsize 384,40\n"
            "element Frame\ntype Bordered\nmargin 10,10\n"
            "[main.info.split] layout\n"
            "shown 1\nenabled 1\nlocked 0\npos 12,12\nsize 360,16\n"
            "element Layout\ntype Horizontal\n"
            "[main.info.split.icon] image\n"
            "shown 1\nenabled 1\nlocked 0\npos 0,0\nsize 16,16\n"
            "element Image\nvalue infoframe_error\nimSize 16,16\n"
            "[main.info.split.textLayout] layout\n"
            "shown 1\nenabled 1\nlocked 0\npos 26,0\nsize 334,15\n"
            "element Layout\ntype Vertical\n"
            "[main.info.split.textLayout.text] text\n"
            "shown 1\nenabled 1\nlocked 0\npos 0,0\nsize 334,15\n"
            "label <div style=\"text-align:left;font-size:100%;font-weight:400;color:helpText;\">Bad UUID</div>\n"
            "element Text\n");
}

// A word without blanks that is wider than the banner's text is broken
// between characters only as a last resort: the banner reports how much
// width it lacks, the layout check names the text, and a dialog widened by
// that much keeps the word whole.
TEST_F(InfoFrameFixture, AWordWiderThanTheTextIsReportedWithTheWidthItLacks) {
  struct Findings : MuLayoutReporter {
    // Gathers each report on a line of its own, the element's name or "-" when it has none, then
    // the message.
    void report(MuElement* element, const char* message) override {
      const char* name = element->getName();
      found += std::string(name ? name : "-") + ": " + message + "\n";
    }
    std::string found;
  };
  MuInfoFrame info(column, "info", &owner, MuFrame::Bordered);
  dialog->setShown(true);
  info.setMessage(MuInfoFrame::KindError, "Short words only.", nullptr);
  // Every word fits, so no width is missing.
  EXPECT_EQ(info.missingWidth(), 0);
  const std::string word = "550e8400-e29b-41d4-a716-446655440000-550e8400-e29b-41d4-a716-446655440000";
  info.setMessage(MuInfoFrame::KindError, ("Enter a UUID (e.g. " + word + ").").c_str(), nullptr);
  const int width = info.text()->getSize().x;
  const int missing = info.missingWidth();
  ASSERT_GT(missing, 0);
  // The widest broken word is the text's width plus the width it lacks.
  EXPECT_EQ(info.text()->widestBrokenWord(), width + missing);
  Findings findings;
  dialog->checkLayout(findings);
  EXPECT_EQ(findings.found, "text: Breaking a word of " + std::to_string(width + missing) + " units in a width of " +
                                std::to_string(width) + "\n");

  const Size size = dialog->getSize();
  // Widening the dialog by exactly the missing amount lets the text grow by it, so no word breaks
  // and the layout check reports nothing.
  dialog->setSize({size.x + missing, size.y});
  dialog->relayout();
  EXPECT_EQ(info.text()->getSize().x, width + missing);
  EXPECT_EQ(info.missingWidth(), 0);
  Findings after;
  dialog->checkLayout(after);
  EXPECT_EQ(after.found, "");
}

TEST_F(InfoFrameFixture, DestroyingTheBannerRemovesItsFrameFromTheParent) {
  MuSpacer* before = MuSpacer::create(column, 1, 1);
  {
    MuInfoFrame info(column, "info", &owner, MuFrame::Bordered);
    info.setMessage(MuInfoFrame::KindWarning, "Gone soon", "Link");
    EXPECT_EQ(column->getChildCount(), 2);
  }
  // The banner's destructor removed its frame, leaving only the spacer made before it.
  ASSERT_EQ(column->getChildCount(), 1);
  EXPECT_EQ(column->getChild(0), before);
}

TEST_F(InfoFrameFixture, AFailedConstructionLeavesNothingInTheParent) {
  // With no text factory the construction fails an assertion naming "muTextFactory", and nothing
  // stays in the column.
  muTextFactory = nullptr;
  try {
    MuInfoFrame info(column, "info", &owner, MuFrame::Bordered);
    FAIL() << "built without a text hook";
  } catch (const plat::AssertionFail& e) {
    EXPECT_STREQ(e.expression(), "muTextFactory");
  }
  EXPECT_EQ(column->getChildCount(), 0);
}

}  // namespace
}  // namespace zoz
