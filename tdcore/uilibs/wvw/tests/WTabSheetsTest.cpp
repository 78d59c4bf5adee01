/*
 * Checks WTabSheets, a control with a strip of tabs, one per sheet, above the one sheet shown.
 * Sheets are added and removed by index; selecting one asks each registered callback in turn, and
 * the first refusal cancels the change and stops the asking. Ctrl+Tab and Ctrl+Shift+Tab step
 * through sheets with wrap-around, read from the keys the host reports as held. When the tabs are
 * wider than the control, two arrows at the right end scroll the strip in steps of 25 pixels. The
 * fixture puts the control on a WCanvas attached to a FakeHost and detaches it when done.
 */
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ControlTestUtil.h"
#include "plat/ConfigTestGuard.h"
#include "wvw/WCanvas.h"
#include "wvw/WTabSheets.h"

namespace {

using rfb::Point;
using rfb::Rect;
using wvwtest::FakeHost;
using wvwtest::Probe;

// Records the changes asked for and answers `allow`.
struct ChangeLog : wvw::WTabSheets::Callback {
  // Builds the entry as "old>new", with -1 for no sheet.
  bool sheetChanging(int oldIndex, int newIndex) override {
    asked.push_back(std::to_string(oldIndex) + ">" + std::to_string(newIndex));
    return allow;
  }
  std::vector<std::string> asked;
  bool allow = true;
};

class TabSheetsFixture : public ::testing::Test {
protected:
  TabSheetsFixture() {
    for (int i = 0; i < 3; i++) {
      // Each page gets its own colour, a multiple of 0x102030, and a larger preferred size than
      // the one before.
      pages.push_back(std::make_unique<Probe>("page" + std::to_string(i), nullptr, 0x102030 * (i + 1)));
      pages.back()->preferred = {100 + 10 * i, 50 + 5 * i};
    }
    background.addChild(&tabs, nullptr);
    background.resize({400, 200});
    tabs.resize({400, 200});
    // The host holds the background canvas, which holds the control; the destructor detaches it
    // again.
    host.attach(&background);
  }
  ~TabSheetsFixture() override { host.detach(); }

  void addAll() {
    tabs.addSheet("First", pages[0].get(), -1);
    tabs.addSheet("Second", pages[1].get(), -1);
    tabs.addSheet("Third", pages[2].get(), -1);
  }
  // Ctrl, and Shift if asked, are marked held in the host for one Tab press sent to the control,
  // then released again.
  void ctrlTab(bool shift) {
    host.keysDown.insert(XK_Control_L);
    if (shift)
      host.keysDown.insert(XK_Shift_L);
    tabs.keyEvent(XK_Tab, true, &tabs);
    host.keysDown.clear();
  }

  wvwtest::FakeClockManager timers;
  std::vector<std::unique_ptr<Probe>> pages;
  wvw::WCanvas background;
  wvw::WTabSheets tabs;
  FakeHost host{{400, 200}};
};

TEST_F(TabSheetsFixture, AddingPlacesTabsSideBySideAndSelectsNothing) {
  // With no sheets the control asks for no space at all.
  EXPECT_EQ(tabs.preferredSize(), Point(0, 0));
  addAll();
  EXPECT_EQ(tabs.sheetCount(), 3);
  // Adding sheets leaves none of them selected.
  EXPECT_EQ(tabs.currentIndex(), -1);
  wvw::WTab* first = tabs.tabAt(0);
  const wvw::Size pref = first->preferredSize();
  // A tab wants 6 more than its label's width and 10 more than its height, and is laid out 6 wider
  // and 4 taller than that.
  EXPECT_EQ(pref, first->label().preferredSize() + Point(6, 10));
  EXPECT_EQ(first->getSize(), pref + Point(6, 4));
  // Each arrow is 0.85 of a tab's height wide, truncated to whole pixels.
  EXPECT_EQ(tabs.leftArrow().getSize(), Point(static_cast<int>(pref.y * 0.85), pref.y));
  EXPECT_EQ(tabs.stripHeight(), pref.y);
  int x = 0;
  for (int i = 0; i < 3; i++) {
    wvw::WTab* tab = tabs.tabAt(i);
    // Unselected tabs sit 1 pixel down in the strip, one after another from x 0, and each sheet
    // keeps its tab's box.
    EXPECT_EQ(tabs.strip().childPosition(tab), Point(x, 1));
    EXPECT_EQ(tabs.sheetAt(i)->getTabBox(), Rect(x, 1, x + tab->width(), 1 + tab->height()));
    x += tab->width();
  }
  EXPECT_EQ(tabs.strip().getSize(), Point(x, tabs.stripHeight()));
  // Inserting at an index moves the later ones on.
  Probe extra("extra", nullptr);
  EXPECT_EQ(tabs.addSheet("Zero", &extra, 0), 0);
  EXPECT_STREQ(tabs.tabAt(0)->label().getText(), "Zero");
  EXPECT_EQ(tabs.sheetAt(1)->getContent(), pages[0].get());
  // By this point there are 4 sheets; index 99 is past the end, so "Last" is placed at the end,
  // index 4 of 5.
  EXPECT_EQ(tabs.addSheet("Last", &extra, 99), 5 - 1);
}

TEST_F(TabSheetsFixture, SelectingShowsTheSheetUnderTheStripAndLiftsItsTab) {
  addAll();
  ChangeLog log;
  tabs.addCallback(&log);
  tabs.selectSheet(1);
  EXPECT_EQ(log.asked, (std::vector<std::string>{"-1>1"}));
  EXPECT_EQ(tabs.currentIndex(), 1);
  const int sh = tabs.stripHeight();
  wvw::WSheet* sheet = tabs.sheetAt(1);
  // The sheet starts 1 row up into the strip, so its top edge meets the tabs, and fills the rest
  // of the 200 rows.
  EXPECT_EQ(tabs.childRect(sheet), Rect(0, sh - 1, 400, sh - 1 + 200 - sh));
  // The page sits inside the sheet's default margin of 10 on each side.
  EXPECT_EQ(sheet->childRect(pages[1].get()), Rect(10, 10, 390, 200 - sh - 10));
  EXPECT_EQ(tabs.contentOrigin(), Point(10, sh - 1 + 10));
  EXPECT_TRUE(tabs.tabAt(1)->isSelected());
  // The selected tab is raised to y 0 while the others stay at 1.
  EXPECT_EQ(tabs.strip().childPosition(tabs.tabAt(1)).y, 0);
  EXPECT_EQ(tabs.strip().childPosition(tabs.tabAt(0)).y, 1);
  // The tab already selected cannot take focus; the others can.
  EXPECT_FALSE(tabs.tabAt(1)->acceptsFocus());
  EXPECT_TRUE(tabs.tabAt(0)->acceptsFocus());
  // Another sheet replaces it.
  tabs.selectSheet(2);
  // A sheet that is no longer current is taken out of the control's layout.
  EXPECT_EQ(sheet->getParentLayout(), nullptr);
  EXPECT_EQ(tabs.sheetAt(2)->getParentLayout(), &tabs);
  // -1 shows none.
  tabs.selectSheet(-1);
  EXPECT_EQ(tabs.currentIndex(), -1);
  EXPECT_EQ(tabs.sheetAt(2)->getParentLayout(), nullptr);
  // With no sheet shown there is no content origin, so it reads (0, 0).
  EXPECT_EQ(tabs.contentOrigin(), Point(0, 0));
  tabs.removeCallback(&log);
}

TEST_F(TabSheetsFixture, SelectingTheCurrentSheetAgainAsksButChangesNothingElse) {
  addAll();
  tabs.selectSheet(0);
  pages[0]->focusable = true;
  ChangeLog log;
  tabs.addCallback(&log);
  const Rect before = tabs.childRect(tabs.sheetAt(0));
  tabs.selectSheet(0);
  // The callback is still asked even when the sheet asked for is the current one.
  EXPECT_EQ(log.asked, (std::vector<std::string>{"0>0"}));
  // The current sheet keeps its rect and stays selected.
  EXPECT_EQ(tabs.childRect(tabs.sheetAt(0)), before);
  EXPECT_EQ(tabs.currentIndex(), 0);
  tabs.removeCallback(&log);
}

TEST_F(TabSheetsFixture, ARefusingCallbackKeepsTheOldSheetAndLaterCallbacksAreNotAsked) {
  addAll();
  tabs.selectSheet(0);
  ChangeLog refuse, later;
  refuse.allow = false;
  tabs.addCallback(&refuse);
  tabs.addCallback(&later);
  tabs.selectSheet(2);
  // The first callback refused, so sheet 0 stays current and in place.
  EXPECT_EQ(tabs.currentIndex(), 0);
  EXPECT_EQ(tabs.sheetAt(0)->getParentLayout(), &tabs);
  EXPECT_EQ(refuse.asked.size(), 1u);
  // The refusal stopped the asking before the second callback.
  EXPECT_TRUE(later.asked.empty());
  tabs.removeCallback(&refuse);
  tabs.selectSheet(2);
  EXPECT_EQ(tabs.currentIndex(), 2);
  // With the refusing callback gone the same request goes through, asking the remaining one.
  EXPECT_EQ(later.asked, (std::vector<std::string>{"0>2"}));
  tabs.removeCallback(&later);
}

TEST_F(TabSheetsFixture, RemovingSheetsKeepsTheSelectionOnTheSameSheet) {
  addAll();
  tabs.selectSheet(2);
  tabs.removeSheet(0);
  // Removing an earlier sheet shifts the current one from index 2 to 1 along with its page.
  EXPECT_EQ(tabs.currentIndex(), 1);
  EXPECT_EQ(tabs.sheetAt(1)->getContent(), pages[2].get());
  EXPECT_STREQ(tabs.tabAt(0)->label().getText(), "Second");
  // The remaining tabs close up from the strip's start.
  EXPECT_EQ(tabs.strip().childPosition(tabs.tabAt(0)).x, 0);
  tabs.removeSheet(1);
  // Removing the current sheet leaves none selected and takes its page out of any layout.
  EXPECT_EQ(tabs.currentIndex(), -1);
  EXPECT_EQ(pages[2]->getParentLayout(), nullptr);
  EXPECT_EQ(tabs.sheetCount(), 1);
}

TEST(WTabSheetsDeathTest, IndicesOutOfRangeAreFatal) {
  // Death tests run in the threadsafe style, which starts the test again in the child process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  wvw::WTabSheets tabs;
  Probe page("page", nullptr);
  tabs.addSheet("Only", &page, -1);
  // An index past the end, or below 0 where -1 has no meaning, fails an assertion and ends the
  // process.
  EXPECT_DEATH(tabs.removeSheet(1), "Assertion 'index < \\(int\\)sheets.size\\(\\)' failed");
  EXPECT_DEATH(tabs.removeSheet(-1), "Assertion 'index >= 0' failed");
  EXPECT_DEATH(tabs.selectSheet(1), "Assertion 'index < \\(int\\)sheets.size\\(\\)' failed");
  EXPECT_DEATH(tabs.setTabCaption(3, "x"), "Assertion 'index < \\(int\\)tabs.size\\(\\)' failed");
  EXPECT_DEATH(tabs.sheetAt(-2), "Assertion 'index >= 0' failed");
}

TEST_F(TabSheetsFixture, ANegativeIndexOtherThanMinusOneIsRefused) {
  addAll();
  tabs.selectSheet(1);
  ChangeLog log;
  tabs.addCallback(&log);
  // Unlike a positive index past the end, selectSheet with a negative index other than -1 is
  // ignored without failing and without asking any callback.
  tabs.selectSheet(-2);
  tabs.selectSheet(-100);
  EXPECT_EQ(tabs.currentIndex(), 1);
  EXPECT_TRUE(log.asked.empty());
  tabs.removeCallback(&log);
}

TEST_F(TabSheetsFixture, CtrlTabStepsThroughTheSheetsWithWrapAround) {
  addAll();
  std::vector<int> seen;
  for (int i = 0; i < 4; i++) {
    ctrlTab(false);
    seen.push_back(tabs.currentIndex());
  }
  tabs.selectSheet(0);
  for (int i = 0; i < 2; i++) {
    ctrlTab(true);
    seen.push_back(tabs.currentIndex());
  }
  // From no selection Ctrl+Tab goes to 0, then 1, 2 and back to 0; Ctrl+Shift+Tab from 0 wraps to
  // 2, then 1.
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0, 2, 1}));
  // Tab without Ctrl is left to the focus chain.
  EXPECT_FALSE(tabs.keyEvent(XK_Tab, true, pages[0].get()));
  EXPECT_EQ(tabs.currentIndex(), 1);
}

TEST_F(TabSheetsFixture, CtrlTabWithoutSheetsDoesNothing) {
  ctrlTab(false);
  ctrlTab(true);
  // With no sheets there is nothing to step to in either direction.
  EXPECT_EQ(tabs.currentIndex(), -1);
}

TEST_F(TabSheetsFixture, ClickingATabSelectsItsSheet) {
  addAll();
  const Rect r = tabs.strip().childRect(tabs.tabAt(1));
  const Point p(r.x1 + 5, r.y1 + 4);
  // The click is sent to the background, 5 right and 4 below the corner of the second tab.
  wvwtest::click(background, p);
  EXPECT_EQ(tabs.currentIndex(), 1);
}

TEST_F(TabSheetsFixture, ANarrowControlScrollsTheStripWithItsArrows) {
  for (int i = 0; i < 8; i++)
    tabs.addSheet(("Sheet number " + std::to_string(i)).c_str(), pages[0].get(), -1);
  int total = 0;
  for (int i = 0; i < 8; i++)
    total += tabs.tabAt(i)->width();
  ASSERT_GT(total, 400);
  EXPECT_TRUE(tabs.arrowsShown());
  const int aw = tabs.leftArrow().width();
  const int area = 400 - 2 * aw;
  // Both arrows sit at the right end of the strip's row, 2 pixels down, which leaves area = 400 -
  // 2 x aw for the tabs.
  EXPECT_EQ(tabs.childPosition(&tabs.leftArrow()), Point(400 - 2 * aw, 2));
  EXPECT_EQ(tabs.childPosition(&tabs.rightArrow()), Point(400 - aw, 2));
  // At offset 0 there is nothing to the left to scroll back to.
  EXPECT_FALSE(tabs.leftArrow().isEnabled());
  EXPECT_TRUE(tabs.rightArrow().isEnabled());
  std::vector<int> offsets;
  // The right arrow is pressed until it disables itself, with at most 100 presses.
  for (int i = 0; i < 100 && tabs.rightArrow().isEnabled(); i++) {
    tabs.activated(&tabs.rightArrow());
    offsets.push_back(tabs.getStripOffset());
  }
  EXPECT_EQ(offsets.front(), -25);
  // Every press moves the strip 25 pixels left, except the last, which is clamped so the strip's
  // end meets the area's right edge at area - total.
  EXPECT_EQ(offsets.back(), area - total);
  for (size_t i = 0; i + 1 < offsets.size(); i++)
    EXPECT_EQ(offsets[i], -25 * static_cast<int>(i + 1));
  EXPECT_EQ(tabs.childPosition(&tabs.strip()).x, area - total);
  // A further press at the end leaves the offset where it is.
  tabs.activated(&tabs.rightArrow());
  EXPECT_EQ(tabs.getStripOffset(), area - total);
  EXPECT_TRUE(tabs.leftArrow().isEnabled());
  tabs.activated(&tabs.leftArrow());
  EXPECT_EQ(tabs.getStripOffset(), area - total + 25);
  // Widening the control until the tabs fit takes the arrows away.
  tabs.resize({total + 10, 200});
  EXPECT_FALSE(tabs.arrowsShown());
  EXPECT_EQ(tabs.getStripOffset(), 0);
  EXPECT_EQ(tabs.leftArrow().getParentLayout(), nullptr);
}

TEST_F(TabSheetsFixture, SelectingAHiddenTabScrollsItIntoView) {
  for (int i = 0; i < 8; i++)
    tabs.addSheet(("Sheet number " + std::to_string(i)).c_str(), pages[0].get(), -1);
  const int area = 400 - 2 * tabs.leftArrow().width();
  tabs.selectSheet(7);
  Rect box = tabs.sheetAt(7)->getTabBox();
  // The right edge ends 10 pixels inside the area, or at the strip's end.
  EXPECT_LE(box.x2 + tabs.getStripOffset(), area);
  EXPECT_GE(box.x1 + tabs.getStripOffset(), 0);
  tabs.selectSheet(0);
  box = tabs.sheetAt(0)->getTabBox();
  // Selecting the first tab scrolls all the way back to 0.
  EXPECT_EQ(tabs.getStripOffset(), 0);
  tabs.selectSheet(4);
  box = tabs.sheetAt(4)->getTabBox();
  EXPECT_GE(box.x1 + tabs.getStripOffset(), 0);
  EXPECT_LE(box.x2 + tabs.getStripOffset(), area);
  // Each sheet reports the same strip offset as the control.
  EXPECT_EQ(tabs.sheetAt(4)->getStripOffset(), tabs.getStripOffset());
}

TEST_F(TabSheetsFixture, PreferredSizeIsTheLargestSheetUnderTheStrip) {
  addAll();
  // The largest page is 120x60; a margin of 10 on each side and the strip height are added to it.
  EXPECT_EQ(tabs.preferredSize(), Point(120 + 20, 60 + 20 + tabs.stripHeight()));
  // The margin is passed on to every sheet, and the preferred size follows it.
  tabs.setSheetMargin(4);
  EXPECT_EQ(tabs.preferredSize(), Point(120 + 8, 60 + 8 + tabs.stripHeight()));
  EXPECT_EQ(tabs.sheetAt(1)->getMargin(), 4u);
}

TEST_F(TabSheetsFixture, RenamingATabResizesItAndMovesTheOthers) {
  addAll();
  const int before = tabs.tabAt(0)->width();
  tabs.setTabCaption(0, "A much longer first caption");
  EXPECT_GT(tabs.tabAt(0)->width(), before);
  // The next tab moves to the renamed tab's new right edge.
  EXPECT_EQ(tabs.strip().childPosition(tabs.tabAt(1)).x, tabs.tabAt(0)->width());
}

TEST_F(TabSheetsFixture, TheSheetFrameOpensUnderTheSelectedTab) {
  addAll();
  tabs.selectSheet(1);
  host.paintAll();
  const wvw::WidgetStyle* style = tabs.getStyle();
  // Packs a style colour's red, green and blue into 0xRRGGBB, as the host's pixels are read.
  auto rgb = [](const plat::Color& c) { return static_cast<rfb::u32>((c.red << 16) | (c.green << 8) | c.blue); };
  // The sheet's top edge, one row above the strip's bottom.
  const int top = tabs.stripHeight() - 1;
  const Rect box = tabs.sheetAt(1)->getTabBox();
  // Under the selected tab the top edge is open; elsewhere it is dark.
  EXPECT_EQ(host.pixel((box.x1 + box.x2) / 2, top), rgb(style->colours[wvw::WidgetStyle::kBackground]));
  EXPECT_EQ(host.pixel(box.x2 + 20, top), rgb(style->colours[wvw::WidgetStyle::kDarkEdge]));
  // The page is painted inside the margin.
  EXPECT_EQ(host.pixel(20, top + 20), 0x204060u);
  host.savePng("WTabSheets");
}

// In dark mode the tabs are shaded like the buttons: nothing in the strip
// lighter than the style's face and edge colours (only the text is).
TEST_F(TabSheetsFixture, TabFacesFollowTheStyleInDarkMode) {
  plat::ConfigTestGuard guard;
  wvwtest::setDarkMode(true);
  addAll();
  tabs.selectSheet(1);
  host.paintAll();
  const wvw::WidgetStyle* style = tabs.getStyle();
  const rfb::u32 text = wvwtest::rgbOf(*style, wvw::WidgetStyle::kText);
  int lightest = 0;
  for (int y = 0; y < tabs.stripHeight(); y++) {
    for (int x = 0; x < 400; x++) {
      const rfb::u32 p = host.pixel(x, y);
      // Only the blue byte of each pixel is compared, leaving out the text colour.
      if (p != text)
        lightest = std::max<int>(lightest, static_cast<int>(p & 0xff));
    }
  }
  // The bound is the largest blue of the background, face, pressed and edge colours of the dark
  // style.
  int bound = 0;
  for (int role : {wvw::WidgetStyle::kBackground, wvw::WidgetStyle::kPressedFace, wvw::WidgetStyle::kFaceShade,
                   wvw::WidgetStyle::kLightEdge, wvw::WidgetStyle::kDarkEdge})
    bound = std::max(bound, style->colours[role].blue);
  EXPECT_LE(lightest, bound);
  host.savePng("WTabSheets-strip-dark");
  // Dark mode is switched back off by hand at the end of the test.
  wvwtest::setDarkMode(false);
}

}  // namespace
