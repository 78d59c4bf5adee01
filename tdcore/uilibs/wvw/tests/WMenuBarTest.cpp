/*
 * Tests of WMenuBar, whose titles sit side by side and open drop-down menus through a PopupRoot.
 * The fixture builds File, Edit and Help, gives each rows with accelerators, and attaches the bar
 * to a PopupHost at (100,50). State is read back through open(), which spells each open title by
 * its mnemonic key. Pointer events, arrow keys and Alt or Ctrl accelerators are sent to the bar or
 * to a drop-down. Keys the bar passes on, and rows whose handler is set to log, show up in
 * log.entries.
 */
#include "wvw/WMenuBar.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ControlTestUtil.h"
#include "PopupTestUtil.h"
#include "rfb/Keysyms.h"

namespace {

using rfb::Point;
using rfb::Rect;
using wvw::WMenuBar;
using wvw::WMenuItem;
using wvwtest::PopupHost;
using wvwtest::PopupRoot;
using wvwtest::RowLog;

// A bar with one title in a window of its own at the screen's corner.
struct LoneBar {
  // A second bar with its own host at the screen's origin, for cases that need exactly one title.
  explicit LoneBar(PopupRoot* root) : host({200, 40}, root, Point(0, 0)) {
    only = bar.addMenu("&Only", nullptr);
    bar.resize(bar.preferredSize());
    host.attach(&bar);
  }
  ~LoneBar() {
    host.detach();
  }
  PopupHost host;
  WMenuBar bar;
  WMenuBar::Menu* only;
};

// A bar with File, Edit and Help in a window at (100, 50) of a screen root
// whose popups are in-memory hosts.
class MenuBarFixture : public ::testing::Test {
protected:
  MenuBarFixture() : host({600, 40}, &root, Point(100, 50)) {
    file = bar.addMenu("&File", nullptr);
    edit = bar.addMenu("&Edit", nullptr);
    help = bar.addMenu("&Help", nullptr);
    // The & marks each mnemonic, and accelerators combine modifier flags with a lower-case letter.
    row(file, "&Open", rfb::kShortcutCtrl | 'o');
    row(file, "&Quit", rfb::kShortcutCtrl | rfb::kShortcutAlt | 'f');
    row(edit, "&Copy", rfb::kShortcutCtrl | 'c');
    row(help, "&About", 0);
    bar.resize(bar.preferredSize());
    bar.setKeyHandler(&log);
    host.attach(&bar);
    // Cleared so that no modifier is left held from setup.
    host.keysDown.clear();
  }
  ~MenuBarFixture() override {
    // Forgets the shown popups before the bar is detached.
    root.popups.clear();
    host.detach();
  }

  // Appends a row to the title's drop-down; an accelerator of 0 sets none.
  WMenuItem* row(WMenuBar::Menu* title, const char* caption, rfb::u32 accelerator) {
    rows.push_back(std::make_unique<WMenuItem>(&title->dropDown(), caption, nullptr, false));
    if (accelerator)
      rows.back()->setAccelerator(accelerator);
    return rows.back().get();
  }
  // Which titles are open, e.g. "-F-" for File.
  std::string open() {
    std::string s;
    for (WMenuBar::Menu* t : bar.menus())
      s += t->isOpen() ? std::string(1, static_cast<char>(t->caption().mnemonicKey())) : "-";
    return s;
  }
  void key(wvw::Widget& w, rfb::u32 keysym) {
    w.handleKey(keysym, true);
    w.handleKey(keysym, false);
  }
  // Midpoint of the title's rect in bar coordinates.
  Point centre(wvw::Widget* title) {
    const Rect r = bar.childRect(title);
    return {(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2};
  }

  wvwtest::FakeClockManager timers;
  PopupRoot root;
  PopupHost host;
  RowLog log;
  WMenuBar bar;
  WMenuBar::Menu* file;
  WMenuBar::Menu* edit;
  WMenuBar::Menu* help;
  std::vector<std::unique_ptr<WMenuItem>> rows;
};

// ---- Layout

TEST_F(MenuBarFixture, TitlesSitSideBySideAtTheirCaptionSizePlusMargins) {
  int x = 0;
  int tallest = 0;
  for (WMenuBar::Menu* t : bar.menus()) {
    const wvw::Size caption = t->caption().getSize();
    EXPECT_EQ(t->caption().getPosition(), Point(3, 3));
    // Each title is its caption plus 3 pixels on every side, and the bar is two pixels taller than
    // its tallest title.
    EXPECT_EQ(t->getSize(), Point(caption.x + 6, caption.y + 6));
    EXPECT_EQ(bar.childPosition(t), Point(x, 0));
    x += t->width();
    tallest = std::max(tallest, t->height());
  }
  EXPECT_EQ(bar.preferredSize(), Point(x, tallest + 2));
  // The & is dropped from the shown text, and the mnemonic reads as upper case.
  EXPECT_STREQ(file->caption().getText(), "File");
  EXPECT_EQ(file->caption().mnemonicKey(), static_cast<rfb::u32>('F'));
  EXPECT_FALSE(bar.acceptsFocus());
}

TEST_F(MenuBarFixture, MenuAddedBeforeAnotherTakesItsPlace) {
  // Inserting View before Help shifts Help right by View's width.
  WMenuBar::Menu* view = bar.addMenu("&View", help);
  const std::vector<WMenuBar::Menu*> expected{file, edit, view, help};
  EXPECT_EQ(bar.menus(), expected);
  EXPECT_EQ(bar.childPosition(view).x, bar.childPosition(edit).x + edit->width());
  EXPECT_EQ(bar.childPosition(help).x, bar.childPosition(view).x + view->width());
}

TEST_F(MenuBarFixture, EmptyBarPrefersTwoPixelsOfHeight) {
  WMenuBar empty;
  EXPECT_EQ(empty.preferredSize(), Point(0, 2));
}

// ---- Opening by pointer

TEST_F(MenuBarFixture, ClickOpensTheDropDownUnderTheTitleAndAgainClosesIt) {
  wvwtest::click(bar, centre(edit));
  EXPECT_EQ(open(), "-E-");
  const Point title = bar.childPosition(edit);
  // The drop-down is shown at the title's bottom-left in screen terms: 100 + title.x across and 50
  // + the title height down. It grabs the pointer.
  EXPECT_EQ(root.log.back(), "show " + std::to_string(100 + title.x) + "," + std::to_string(50 + edit->height()));
  EXPECT_TRUE(root.shown[&edit->dropDown()].grab);
  wvwtest::click(bar, centre(edit));
  EXPECT_EQ(open(), "---");
}

TEST_F(MenuBarFixture, SlidingOntoAnotherTitleSwitchesTheOpenMenu) {
  wvwtest::click(bar, centre(file));
  // While a menu is open, moving over another title without a button switches to it.
  bar.pointerEvent(centre(edit), 0);
  EXPECT_EQ(open(), "-E-");
  bar.pointerEvent(centre(help), 0);
  EXPECT_EQ(open(), "--H");
  // Back over the open title or off the titles changes nothing.
  bar.pointerEvent(centre(help), 0);
  bar.pointerEvent(Point(bar.width() + 50, 5), 0);
  EXPECT_EQ(open(), "--H");
}

TEST_F(MenuBarFixture, SlidingWithNothingOpenOpensNothing) {
  for (WMenuBar::Menu* t : bar.menus())
    bar.pointerEvent(centre(t), 0);
  EXPECT_EQ(open(), "---");
}

TEST_F(MenuBarFixture, PointerMovingInTheDropDownOverAnotherTitleSwitches) {
  wvwtest::click(bar, centre(file));
  wvw::WRootMenu& drop = file->dropDown();
  PopupHost* popup = root.host(&drop);
  ASSERT_NE(popup, nullptr);
  // The drop-down starts at the title's bottom-left: the Edit title lies
  // above it, at negative y in the drop-down's coordinates.
  const Point overEdit = centre(edit) - Point(bar.childPosition(file).x, file->height());
  drop.pointerEvent(overEdit, 0);
  EXPECT_EQ(open(), "-E-");
}

// ---- Keys

TEST_F(MenuBarFixture, LeftAndRightWithNothingOpenOpenTheLastAndTheFirst) {
  // With nothing open, Left opens the last title.
  key(bar, XK_Left);
  EXPECT_EQ(open(), "--H");
  // popup(false, ...) closes each menu left open.
  file->dropDown().popup(false, nullptr, nullptr);
  help->dropDown().popup(false, nullptr, nullptr);
  EXPECT_EQ(open(), "---");
  key(bar, XK_Right);
  EXPECT_EQ(open(), "F--");
}

TEST_F(MenuBarFixture, RightAndLeftMoveBetweenTitlesAndWrap) {
  struct Step {
    rfb::u32 keysym;
    const char* open;
  };
  // Right and Left step through the titles and wrap at both ends.
  const Step steps[] = {{XK_Right, "F--"}, {XK_Right, "-E-"}, {XK_Right, "--H"}, {XK_Right, "F--"},
                        {XK_Left, "--H"},  {XK_Left, "-E-"},  {XK_Left, "F--"}};
  for (const Step& s : steps) {
    key(bar, s.keysym);
    EXPECT_EQ(open(), s.open) << s.keysym;
  }
}

TEST_F(MenuBarFixture, LeftAndRightInsideTheDropDownReachTheBar) {
  wvwtest::click(bar, centre(file));
  // Arrow keys in an open drop-down move the bar to the next or previous title.
  key(file->dropDown(), XK_Right);
  EXPECT_EQ(open(), "-E-");
  key(edit->dropDown(), XK_Left);
  EXPECT_EQ(open(), "F--");
}

TEST_F(MenuBarFixture, ASingleTitleReopensItself) {
  LoneBar lone(&root);
  // With one title, moving right lands on the same title, which stays open.
  key(lone.bar, XK_Right);
  EXPECT_TRUE(lone.only->isOpen());
  key(lone.bar, XK_Right);
  EXPECT_TRUE(lone.only->isOpen());
}

TEST_F(MenuBarFixture, OtherKeysAndReleasesPassOn) {
  key(bar, 'x');
  key(bar, XK_Return);
  EXPECT_EQ(open(), "---");
  // A release of Right neither opens a menu nor reaches the log.
  bar.keyEvent(XK_Right, false, &bar);
  EXPECT_EQ(open(), "---");
  EXPECT_EQ(log.entries, (std::vector<std::string>{"key 0x78", "key 0xff0d"}));
}

TEST_F(MenuBarFixture, EscapeInTheDropDownClosesItAndRepaintsTheTitle) {
  wvwtest::click(bar, centre(file));
  host.damaged = rfb::Region();
  key(file->dropDown(), XK_Escape);
  EXPECT_EQ(open(), "---");
  // The title's whole rect must be inside the damage, so it repaints without its bevel.
  rfb::Region missing(bar.childRect(file));
  missing.subtract(host.damaged);
  EXPECT_TRUE(missing.isEmpty()) << "the title repaints without its bevel";
}

// ---- Accelerators

TEST_F(MenuBarFixture, AltWithAMnemonicOpensThatMenu) {
  // Alt alone with a mnemonic letter opens that title.
  host.keysDown = {XK_Alt_L};
  EXPECT_TRUE(bar.handleAccelerator('h'));
  EXPECT_EQ(open(), "--H");
  help->dropDown().popup(false, nullptr, nullptr);
  EXPECT_TRUE(bar.handleAccelerator('E')) << "upper case matches too";
  EXPECT_EQ(open(), "-E-");
  // No title has z as its mnemonic.
  EXPECT_FALSE(bar.handleAccelerator('z'));
}

TEST_F(MenuBarFixture, MnemonicNeedsAltAlone) {
  // Ctrl+Alt+F is the Quit row's accelerator, not File's mnemonic.
  host.keysDown = {XK_Alt_L, XK_Control_L};
  // rows[1] is Quit, whose accelerator is Ctrl+Alt+f.
  rows[1]->setKeyHandler(&log);
  EXPECT_TRUE(bar.handleAccelerator('f'));
  EXPECT_EQ(open(), "---");
  EXPECT_EQ(log.entries, (std::vector<std::string>{"activated Quit"}));
  // Shift+Alt+F: neither.
  host.keysDown = {XK_Alt_L, XK_Shift_R};
  EXPECT_FALSE(bar.handleAccelerator('f'));
  // No modifier: neither.
  host.keysDown = {};
  EXPECT_FALSE(bar.handleAccelerator('f'));
  EXPECT_EQ(open(), "---");
}

TEST_F(MenuBarFixture, AnOpenMenusMnemonicGoesToItsRowsInstead) {
  host.keysDown = {XK_Alt_L};
  // Once File is open, the bar no longer handles its own mnemonic.
  bar.handleAccelerator('f');
  ASSERT_EQ(open(), "F--");
  EXPECT_FALSE(bar.handleAccelerator('f'));
  EXPECT_EQ(open(), "F--");
}

TEST_F(MenuBarFixture, RowAcceleratorsActivateTheirRowWithTheMenusClosed) {
  // rows[0] is Open and rows[2] is Copy.
  rows[0]->setKeyHandler(&log);
  rows[2]->setKeyHandler(&log);
  host.keysDown = {XK_Control_L};
  EXPECT_TRUE(bar.handleAccelerator('o'));
  EXPECT_TRUE(bar.handleAccelerator('c'));
  // No row takes Ctrl+q, so the bar does not handle it.
  EXPECT_FALSE(bar.handleAccelerator('q'));
  EXPECT_EQ(log.entries, (std::vector<std::string>{"activated Open", "activated Copy"}));
  // A disabled row's accelerator is not handled.
  rows[0]->setEnabled(false);
  EXPECT_FALSE(bar.handleAccelerator('o'));
}

TEST_F(MenuBarFixture, KeysWithoutAUnicodeCharacterNeverMatchAMnemonic) {
  // A caption without & has no mnemonic to match.
  WMenuBar::Menu* plain = bar.addMenu("Plain", nullptr);
  host.keysDown = {XK_Alt_L};
  EXPECT_FALSE(bar.handleAccelerator(0xffbe));  // F1
  EXPECT_FALSE(plain->isOpen());
}

// ---- Titles

TEST_F(MenuBarFixture, DisablingATitleDisablesItsCaption) {
  edit->setEnabled(false);
  EXPECT_FALSE(edit->caption().isEnabled());
  edit->setEnabled(true);
  EXPECT_TRUE(edit->caption().isEnabled());
}

TEST_F(MenuBarFixture, OpenTitlePaintsABevel) {
  host.paintAll();
  const Rect r = bar.childRect(file);
  // A pixel just inside the title's corner is sampled before opening, so the bevel must change it.
  const rfb::u32 closedCorner = host.pixel(r.x1 + 1, r.y1 + 1);
  wvwtest::click(bar, centre(file));
  host.paintAll();
  EXPECT_NE(host.pixel(r.x1 + 1, r.y1 + 1), closedCorner);
  host.savePng("WMenuBar-open-title");
}

TEST_F(MenuBarFixture, DestroyingATitleClosesItsDropDown) {
  {
    LoneBar lone(&root);
    // The drop-down is shown; when lone is destroyed at the end of this block, the root logs its
    // hide.
    lone.only->showDropDown(true);
    EXPECT_TRUE(root.isShown(&lone.only->dropDown()));
  }
  EXPECT_EQ(root.log.back(), "hide 0,0");
}

}  // namespace
