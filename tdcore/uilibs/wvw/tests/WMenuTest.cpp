/*
 * Tests the root menu and its rows against fake popup hosting. It covers how rows measure and
 * stack, and how a tall menu wraps into columns. It also covers how keys, mnemonics, accelerators
 * and the pointer move the highlight and activate rows, how submenus open and close, how the menu
 * paints, and how showing it places it on the screen. The fixture's menu has a check column and
 * sits on a PopupRoot; its rows are WMenuItems held in the fixture's vector. A RowLog key handler
 * records each activation and each key the menu passes on. Tests read placement and grabs from the
 * PopupRoot's record of shown popups, and pixels from the host it gives a menu.
 */
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PopupTestUtil.h"
#include "rfb/Keysyms.h"
#include "tdutil/Font.h"
#include "wvw/WMenu.h"
#include "wvw/WRootMenu.h"

namespace {

using rfb::Point;
using rfb::Rect;
using wvw::WMenuItem;
using wvwtest::PopupRoot;
using wvwtest::RowLog;

class MenuFixture : public ::testing::Test {
protected:
  // The menu is built with a check column, as the `plain` menu in the first test shows by
  // contrast. RowLog receives both activations ("activated X") and keys the menu does not consume
  // ("key 0x.."), so its entries show what the menu let through.
  MenuFixture() : menu(true, &root, true, nullptr) { menu.setKeyHandler(&rows); }

  // A null caption makes a separator row, and `submenu` gives the row its own submenu. The null
  // third argument appends the row at the end; a row passed there instead inserts the new row
  // before it.
  WMenuItem* add(const char* caption, bool submenu = false) {
    items.push_back(std::make_unique<WMenuItem>(&menu, caption, nullptr, submenu));
    return items.back().get();
  }
  void show() {
    const Point at(100, 100);
    // Shown with a grab at (100, 100) and no owner widget, so the position is in root coordinates.
    menu.popup(true, &at, nullptr);
  }
  void key(wvw::WMenu& m, rfb::u32 keysym) {
    // Sends a press then a release, because some handlers act or consume on release as well.
    m.handleKey(keysym, true);
    m.handleKey(keysym, false);
  }
  // RowLog::name gives "-" for a separator row, and this helper gives "none" when nothing is
  // highlighted.
  std::string current(wvw::WMenu& m) { return m.getCurrent() ? RowLog::name(m.getCurrent()) : "none"; }

  wvwtest::FakeClockManager timers;
  PopupRoot root;
  RowLog rows;
  wvw::WRootMenu menu;
  // Members are destroyed in reverse order: the rows go first, then the menu that lays them out,
  // then the root it was shown on and the fake timers.
  std::vector<std::unique_ptr<WMenuItem>> items;
};

// ---- Rows and layout

TEST_F(MenuFixture, RowsMeasureCaptionPlusRightPartAndSeparatorsTwoByFive) {
  // The leading '&' marks the mnemonic and is not part of the caption text.
  WMenuItem* open = add("&Open");
  WMenuItem* sep = add(nullptr);
  WMenuItem* more = add("More", true);
  open->setAccelerator(rfb::kShortcutCtrl | 'o');
  EXPECT_EQ(sep->preferredSize(), Point(2, 5));
  EXPECT_TRUE(sep->isSeparator());
  EXPECT_EQ(sep->childCount(), 0);
  // A text row is caption plus accelerator label plus 13 wide, and 2 taller than the larger of the
  // font height and 11. A submenu row uses the arrow size in place of the label. For a 30-pixel
  // caption and a 40-pixel label this gives 83 with the check column and, from the later check, 73
  // without it: the column adds 10 and shifts the caption to x = 10.
  const int fh = open->getStyle()->font->lineHeight();
  EXPECT_EQ(open->caption().width(), open->caption().preferredSize().x);
  EXPECT_EQ(open->preferredSize(),
            Point(open->caption().width() + open->acceleratorLabel().width() + 13, std::max(fh, 11) + 2));
  EXPECT_EQ(more->preferredSize(),
            Point(more->caption().width() + WMenuItem::kArrowSize + 13, std::max(fh, WMenuItem::kArrowSize) + 2));
  EXPECT_STREQ(open->acceleratorLabel().getText(), "Ctrl+O");
  EXPECT_STREQ(open->caption().getText(), "Open");
  // Without the check column the caption starts at the left edge.
  wvw::WRootMenu plain(false, &root, true, nullptr);
  WMenuItem row(&plain, "Open", nullptr, false);
  EXPECT_EQ(row.preferredSize().x, row.caption().width() + row.acceleratorLabel().width() + 3);
  EXPECT_EQ(row.caption().getPosition(), Point(0, 0));
  EXPECT_EQ(open->caption().getPosition(), Point(10, 0));
}

// Rows stack inside a 4-pixel margin, and every row takes the widest row's preferred width. A
// separator is 5 tall. The menu is 4 + widest + 4 wide and ends 4 below the last row.
TEST_F(MenuFixture, RowsStackFromTheMarginAtTheWidestRowsWidth) {
  WMenuItem* a = add("A");
  WMenuItem* sep = add(nullptr);
  WMenuItem* b = add("A much longer caption");
  const int widest = b->preferredSize().x;
  EXPECT_EQ(menu.childRect(a), Rect(4, 4, 4 + widest, 4 + a->preferredSize().y));
  EXPECT_EQ(menu.childRect(sep), Rect(4, menu.childRect(a).y2, 4 + widest, menu.childRect(a).y2 + 5));
  EXPECT_EQ(menu.childRect(b).y1, menu.childRect(sep).y2);
  EXPECT_EQ(menu.getSize(), Point(4 + widest + 4, menu.childRect(b).y2 + 4));
  // Parts sit at the row's edges.
  EXPECT_EQ(b->acceleratorLabel().getPosition().x, b->width() - b->acceleratorLabel().width());
  // A minimum width widens the column.
  menu.setMinWidth(widest + 50);
  menu.relayout();
  EXPECT_EQ(a->width(), widest + 50);
  // Removing a row relayouts.
  items.erase(items.begin() + 1);
  EXPECT_EQ(menu.childRect(b).y1, menu.childRect(a).y2);
  EXPECT_EQ(menu.items().size(), 2u);
}

TEST_F(MenuFixture, AddingBeforeARowInsertsThere) {
  WMenuItem* last = add("last");
  items.push_back(std::make_unique<WMenuItem>(&menu, "first", last, false));
  ASSERT_EQ(menu.items().size(), 2u);
  EXPECT_EQ(RowLog::name(menu.items()[0]), "first");
  EXPECT_LT(menu.childRect(menu.items()[0]).y1, menu.childRect(last).y1);
}

// Ten rows with room for four per column fill columns of 4, 4 and 2. Columns are 4 apart. Their
// width is the minimum width shared out, but never below the row width. With w = 60: (280 + 4) / 3
// - 4 = 90, and the menu is 4 + 270 + 8 + 4 = 286 wide.
TEST_F(MenuFixture, AMenuTallerThanMaxHeightWrapsIntoColumns) {
  for (int i = 0; i < 10; i++)
    add(("row " + std::to_string(i)).c_str());
  const int h = items[0]->preferredSize().y;
  const int w = items[0]->preferredSize().x;
  menu.setMaxHeight(4 + 4 * h);
  menu.setMinWidth(3 * w + 100);
  menu.relayout();
  // Four rows per column, three columns; the column width divides the minimum width.
  const int colW = std::max((3 * w + 100 + 4) / 3 - 4, w);
  EXPECT_EQ(menu.childRect(items[0].get()), Rect(4, 4, 4 + colW, 4 + h));
  EXPECT_EQ(menu.childRect(items[3].get()).y1, 4 + 3 * h);
  EXPECT_EQ(menu.childRect(items[4].get()), Rect(4 + colW + 4, 4, 8 + 2 * colW, 4 + h));
  EXPECT_EQ(menu.childRect(items[8].get()).x1, 4 + 2 * (colW + 4));
  EXPECT_EQ(menu.getSize(), Point(4 + 3 * colW + 8 + 4, 4 + 4 * h + 4));
}

// Even a max height too small for any row puts one row in the first column; the next row still
// starts a new column.
TEST_F(MenuFixture, AFirstRowTallerThanMaxHeightStillGoesIntoTheFirstColumn) {
  add("a");
  add("b");
  menu.setMaxHeight(3);
  menu.relayout();
  EXPECT_EQ(menu.childRect(items[0].get()).x1, 4);
  EXPECT_GT(menu.childRect(items[1].get()).x1, 4);
}

// ---- Keyboard

TEST_F(MenuFixture, ShowingHighlightsTheFirstRow) {
  add(nullptr);
  add("b");
  show();
  // The first row is highlighted even when it is a separator.
  EXPECT_EQ(current(menu), "-");  // whatever it is
  // The highlight is carried as the row's own style, and it is cleared back to null when the
  // highlight moves on.
  EXPECT_EQ(menu.getCurrent()->getOwnStyle(), menu.highlightStyle());
  key(menu, XK_Down);
  EXPECT_EQ(current(menu), "b");
  EXPECT_EQ(menu.items()[0]->getOwnStyle(), nullptr);
}

// Rows: one, separator, two (disabled), three, separator. Starting on "one", Down skips to
// "three", then wraps past the trailing separator to "one". Up retraces the same two rows.
TEST_F(MenuFixture, UpAndDownSkipSeparatorsAndDisabledRowsAndWrap) {
  add("one");
  add(nullptr);
  add("two")->setEnabled(false);
  add("three");
  add(nullptr);
  show();
  std::vector<std::string> seen;
  for (int i = 0; i < 3; i++) {
    key(menu, XK_Down);
    seen.push_back(current(menu));
  }
  for (int i = 0; i < 3; i++) {
    key(menu, XK_Up);
    seen.push_back(current(menu));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"three", "one", "three", "one", "three", "one"}));
  EXPECT_TRUE(rows.entries.empty());  // consumed
}

// With nothing current and the menu never shown, Down searches from the top and Up from the
// bottom, skipping separators at either end.
TEST_F(MenuFixture, WithoutACurrentRowTheSearchStartsAtAnEnd) {
  add(nullptr);
  add("a");
  add("b");
  add(nullptr);
  menu.moveSelection(true);
  EXPECT_EQ(current(menu), "a");
  menu.setCurrent(nullptr);
  menu.moveSelection(false);
  EXPECT_EQ(current(menu), "b");
}

// When no other row can take the highlight, the current row keeps it, whether it is a separator or
// the only row.
TEST_F(MenuFixture, OnlySeparatorsAndDisabledRowsKeepTheCurrentRow) {
  add(nullptr);
  add("off")->setEnabled(false);
  add(nullptr);
  show();
  key(menu, XK_Down);
  EXPECT_EQ(current(menu), "-");
  key(menu, XK_Up);
  EXPECT_EQ(current(menu), "-");
  // A single row stays current.
  wvw::WRootMenu single(false, &root, true, nullptr);
  WMenuItem only(&single, "only", nullptr, false);
  single.setCurrent(&only);
  single.moveSelection(true);
  EXPECT_EQ(single.getCurrent(), &only);
}

// Mnemonics match either case ('E' opens "&Edit"). A plain accelerator key also activates its row.
// A disabled row's key reaches the handler as a passed-on key.
TEST_F(MenuFixture, MnemonicsAndAcceleratorsActivateTheirRow) {
  add("&File");
  add("&Edit");
  add("Quit")->setAccelerator('q');
  add("&Gone")->setEnabled(false);
  show();
  key(menu, 'E');
  key(menu, 'f');
  key(menu, 'q');
  key(menu, 'g');  // disabled: passes on
  EXPECT_EQ(rows.entries, (std::vector<std::string>{"activated Edit", "activated File", "activated Quit", "key 0x67"}));
}

// Return activates the highlighted "b". Unbound keys are passed on, and so is Right on a row
// without a submenu.
TEST_F(MenuFixture, ReturnActivatesTheCurrentRowAndOtherKeysPassOn) {
  add("a");
  add("b");
  show();
  key(menu, XK_Down);
  key(menu, XK_Return);
  key(menu, 'z');
  key(menu, XK_Right);  // no submenu: passes on
  EXPECT_EQ(rows.entries, (std::vector<std::string>{"activated b", "key 0x7a", "key 0xff53"}));
}

// Modifier bits are part of the code, so a plain 's' does not match Ctrl+S. A disabled row's
// accelerator returns false.
TEST_F(MenuFixture, HandleAcceleratorMatchesTheFullCode) {
  add("Save")->setAccelerator(rfb::kShortcutCtrl | 's');
  add("Off")->setAccelerator('x');
  items.back()->setEnabled(false);
  show();
  EXPECT_FALSE(menu.handleAccelerator('s'));
  EXPECT_TRUE(menu.handleAccelerator(rfb::kShortcutCtrl | 's'));
  EXPECT_FALSE(menu.handleAccelerator('x'));
  EXPECT_EQ(rows.entries, (std::vector<std::string>{"activated Save"}));
}

// Right opens the submenu at the row's top-right corner in screen coordinates, highlights its
// first row and links it back to the parent. Left in the submenu hides only the submenu, while
// Escape hides the whole chain.
TEST_F(MenuFixture, RightOpensTheSubmenuLeftInItClosesItThroughTheParent) {
  WMenuItem* more = add("More", true);
  add("other");
  WMenuItem inner(more->getSubmenu(), "Inner", nullptr, false);
  show();
  ASSERT_EQ(menu.getCurrent(), more);
  key(menu, XK_Right);
  wvw::WMenu* sub = more->getSubmenu();
  ASSERT_TRUE(root.isShown(sub));
  // At the row's right edge, level with its top.
  Point rowOnScreen = menu.childPosition(more) + root.shown[&menu].pos;
  EXPECT_EQ(root.shown[sub].pos, rowOnScreen + Point(more->width(), 0));
  EXPECT_EQ(sub->getCurrent(), &inner);
  EXPECT_EQ(sub->getParentMenu(), &menu);
  key(*sub, XK_Left);
  EXPECT_FALSE(root.isShown(sub));
  EXPECT_TRUE(root.isShown(&menu));
  // Right again opens it; Escape in the submenu closes the whole chain.
  key(menu, XK_Right);
  ASSERT_TRUE(root.isShown(sub));
  key(*sub, XK_Escape);
  EXPECT_FALSE(root.isShown(sub));
  EXPECT_FALSE(root.isShown(&menu));
}

// A row with a submenu reports the activation as handled and does not forward it to the key
// handler.
TEST_F(MenuFixture, ActivatingARowWithASubmenuGoesNoFurther) {
  WMenuItem* more = add("More", true);
  EXPECT_TRUE(more->activated(more));
  EXPECT_TRUE(rows.entries.empty());
}

// ---- Pointer

TEST_F(MenuFixture, PointerOverARowHighlightsItAndOpensItsSubmenu) {
  add("a");
  add(nullptr);
  WMenuItem* more = add("More", true);
  WMenuItem inner(more->getSubmenu(), "Inner", nullptr, false);
  show();
  const Rect r = menu.childRect(more);
  menu.pointerEvent(Point(r.x1 + 5, r.y1 + 2), 0);
  EXPECT_EQ(menu.getCurrent(), more);
  EXPECT_TRUE(root.isShown(more->getSubmenu()));
  // A separator ignores the pointer; moving to another row closes the submenu.
  const Rect s = menu.childRect(menu.items()[1]);
  menu.pointerEvent(Point(s.x1 + 5, s.y1 + 2), 0);
  EXPECT_EQ(menu.getCurrent(), more);
  const Rect a = menu.childRect(menu.items()[0]);
  menu.pointerEvent(Point(a.x1 + 5, a.y1 + 2), 0);
  EXPECT_EQ(current(menu), "a");
  EXPECT_FALSE(root.isShown(more->getSubmenu()));
  // Press and release inside activate.
  menu.pointerEvent(Point(a.x1 + 5, a.y1 + 2), 1);
  menu.pointerEvent(Point(a.x1 + 5, a.y1 + 2), 0);
  EXPECT_EQ(rows.entries, (std::vector<std::string>{"activated a"}));
}

// openSubmenu returns true only when it actually shows a hidden submenu, and false for a row
// without one. Hiding the parent hides its open submenu too.
TEST_F(MenuFixture, HidingTheMenuClosesTheOpenSubmenu) {
  WMenuItem* more = add("More", true);
  WMenuItem inner(more->getSubmenu(), "Inner", nullptr, false);
  show();
  EXPECT_TRUE(more->openSubmenu(true));
  EXPECT_FALSE(more->openSubmenu(true));
  menu.popup(false, nullptr, nullptr);
  EXPECT_FALSE(root.isShown(more->getSubmenu()));
  EXPECT_FALSE(add("plain")->openSubmenu(true));
}

// ---- Painting

class MenuPaintFixture : public MenuFixture {
protected:
  // Packs 8-bit channels as 0xRRGGBB, the format the host's pixels are compared in.
  static rfb::u32 rgb(const plat::Color& c) { return static_cast<rfb::u32>((c.red << 16) | (c.green << 8) | c.blue); }
  rfb::u32 colour(int index) { return rgb(menu.getStyle()->colours[index]); }
};

TEST_F(MenuPaintFixture, FrameBackgroundHighlightCheckMarkAndSeparator) {
  WMenuItem* checked = add("Checked");
  checked->setChecked(true);
  WMenuItem* sep = add(nullptr);
  add("Plain");
  show();
  wvwtest::PopupHost* host = root.host(&menu);
  ASSERT_NE(host, nullptr);
  host->paintAll();
  EXPECT_EQ(host->pixel(0, 0), colour(wvw::WidgetStyle::kDarkEdge));
  EXPECT_EQ(host->pixel(menu.width() - 1, 5), colour(wvw::WidgetStyle::kDarkEdge));
  EXPECT_EQ(host->pixel(2, 2), colour(wvw::WidgetStyle::kBackground));
  // The first row is current: blue, with the check mark in white.
  const Rect r = menu.childRect(checked);
  EXPECT_EQ(host->pixel(r.x2 - 2, r.y1), rgb(wvw::palette::blue));
  const int markTop = r.y1 + (r.height() - 8) / 2;
  // Row 4 of the mark is 0xf8: pixels 0 to 4.
  for (int x = 0; x < 8; x++)
    EXPECT_EQ(host->pixel(r.x1 + 1 + x, markTop + 4) == rgb(wvw::palette::white), x <= 4) << x;
  // Separator: dark line, then light line.
  const Rect s = menu.childRect(sep);
  EXPECT_EQ(host->pixel(s.x1 + 5, s.y1 + 2), colour(wvw::WidgetStyle::kDarkEdge));
  EXPECT_EQ(host->pixel(s.x1 + 5, s.y1 + 3), colour(wvw::WidgetStyle::kLightEdge));
  EXPECT_EQ(host->pixel(s.x1, s.y1 + 2), colour(wvw::WidgetStyle::kBackground));
  host->savePng("WMenu-rows");
}

// The highlight style takes text from the selection-text colour, and both backgrounds from the
// selection background. Other colours, such as the frame, come from the menu's style.
TEST_F(MenuPaintFixture, TheHighlightStyleFollowsTheMenusStyle) {
  wvw::WidgetStyle style = *wvw::getDefaultStyle();
  style.colours[wvw::WidgetStyle::kSelectionBg] = {1, 2, 3};
  style.colours[wvw::WidgetStyle::kSelectionText] = {4, 5, 6};
  menu.setStyle(&style);
  const wvw::WidgetStyle* h = menu.highlightStyle();
  EXPECT_EQ(h->colours[wvw::WidgetStyle::kText], (plat::Color{4, 5, 6}));
  EXPECT_EQ(h->colours[wvw::WidgetStyle::kBackground], (plat::Color{1, 2, 3}));
  EXPECT_EQ(h->colours[wvw::WidgetStyle::kDisabledContentBg], (plat::Color{1, 2, 3}));
  EXPECT_EQ(h->colours[wvw::WidgetStyle::kFrame], style.colours[wvw::WidgetStyle::kFrame]);
  // Cleared so the menu does not keep pointing at this local style once the test returns.
  menu.setStyle(nullptr);
}

// ---- Root menu

TEST_F(MenuFixture, ShowingClampsTheMenuIntoTheScreen) {
  add("Some row");
  struct Case {
    Point wanted;
    Point placed;
  };
  const Rect s = root.screen;
  // Width and height are only known after a layout, so one is forced before reading them.
  const int w = [&] {
    menu.relayout();
    return menu.width();
  }();
  const int h = menu.height();
  const Case cases[] = {
      {{100, 100}, {100, 100}},
      {{s.x2 - 5, 100}, {s.x2 - w, 100}},
      {{100, s.y2 - 2}, {100, s.y2 - h}},
      {{-50, -50}, {0, 0}},
  };
  for (const Case& c : cases) {
    menu.popup(true, &c.wanted, nullptr);
    EXPECT_EQ(root.shown[&menu].pos, c.placed);
    EXPECT_TRUE(root.shown[&menu].grab);
  }
  EXPECT_EQ(menu.getMaxHeight(), s.y2 - s.y1);
}

// The screen is 50 wide and the menu is wider, so the left edge wins: x becomes the screen's left
// (10) while y stays 30.
TEST_F(MenuFixture, AMenuWiderThanTheScreenStartsAtItsLeftEdge) {
  root.screen = Rect(10, 20, 60, 1000);
  add("A caption much wider than fifty pixels");
  const Point at(30, 30);
  menu.popup(true, &at, nullptr);
  EXPECT_EQ(root.shown[&menu].pos, Point(10, 30));
}

// With a 100-pixel-high screen, showing sets the max height, so 20 rows wrap and the last row sits
// beyond the first column.
TEST_F(MenuFixture, AMenuWithMoreRowsThanTheScreenHoldsIsShownInColumns) {
  root.screen = Rect(0, 0, 1920, 100);
  for (int i = 0; i < 20; i++)
    add("row");
  show();
  EXPECT_LE(menu.height(), 100);
  EXPECT_GT(menu.childRect(items.back().get()).x1, 4);
}

// With an owner widget, the position is relative to that widget. The menu takes the owner's root,
// so (10, 15) inside a host at (500, 400) lands at (510, 415).
TEST_F(MenuFixture, ShownRelativeToAWidgetTheMenuLearnsItsRoot) {
  PopupRoot other;
  wvw::WRootMenu rootless(false, nullptr, true, nullptr);
  WMenuItem row(&rootless, "row", nullptr, false);
  wvwtest::PopupHost host({300, 200}, &other, Point(500, 400));
  wvwtest::Probe owner("owner", nullptr);
  owner.resize({50, 20});
  host.attach(&owner);
  const Point at(10, 15);
  rootless.popup(true, &at, &owner);
  EXPECT_EQ(rootless.getRootWindow(), &other);
  EXPECT_EQ(other.shown[&rootless].pos, Point(510, 415));
  // Hiding needs no widget.
  rootless.popup(false, nullptr, nullptr);
  EXPECT_FALSE(other.isShown(&rootless));
  host.detach();
}

// A submenu has no root until its row opens it, and then it takes the parent's root. It also has
// the parent's check column and mnemonics.
TEST_F(MenuFixture, ASubmenuKeepsTheRootLearntFromItsRow) {
  WMenuItem* more = add("More", true);
  show();
  auto* sub = dynamic_cast<wvw::WRootMenu*>(more->getSubmenu());
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->getRootWindow(), nullptr);
  more->openSubmenu(true);
  EXPECT_EQ(sub->getRootWindow(), &root);
  sub->popup(false, nullptr, nullptr);
  EXPECT_FALSE(root.isShown(sub));
  EXPECT_TRUE(sub->hasCheckColumn());
  EXPECT_TRUE(sub->showsMnemonics());
}

TEST_F(MenuFixture, HidingAMenuThatWasNeverShownDoesNothing) {
  wvw::WRootMenu never(false, nullptr, true, nullptr);
  never.popup(false, nullptr, nullptr);
  EXPECT_TRUE(root.log.empty());
}

// The threadsafe style re-runs the test binary in the child, so the failed assertion does not
// disturb the parent's threads.
TEST(WRootMenuDeathTest, ShowingWithoutARootOrAWidgetEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  wvw::WRootMenu lost(false, nullptr, true, nullptr);
  const Point at(0, 0);
  EXPECT_DEATH(lost.popup(true, &at, nullptr), "Assertion 'root' failed");
}

// The raw pointer is only compared after the reset, never dereferenced.
TEST_F(MenuFixture, DestroyingAShownMenuClosesItsPopup) {
  auto temp = std::make_unique<wvw::WRootMenu>(false, &root, true, nullptr);
  show();
  const Point at(1, 1);
  temp->popup(true, &at, nullptr);
  EXPECT_TRUE(root.isShown(temp.get()));
  wvw::Widget* raw = temp.get();
  temp.reset();
  EXPECT_FALSE(root.isShown(raw));
}

}  // namespace
