/*
 * Checks MenuBar's bookkeeping through TestBar, whose top-level menus are submenu items in a plain
 * Menu, so names() reads any menu back as item names with "-" for a separator. The tests cover the
 * one-bar-at-a-time rule and standard menus and the About item made once, with captions in the
 * current language. They also cover reusable versus repeated file items and the sections of a
 * group. For each section, sections holds the entry that opens its run: a separator when an
 * earlier section comes before it, or null when the section is empty.
 */
#include "ui/MenuBar.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "loc/Localize.h"
#include "loc/TransMap.h"
#include "ui/tests/MenuTestUtil.h"

namespace {

using ui::Menu;
using ui::MenuBar;
using uitest::names;
using Names = std::vector<std::string>;

// A bar whose top-level menus are items with submenus in a plain model.
class TestBar : public MenuBar {
public:
  // manager is declared before bar, whose constructor takes its address; the link back to the menu
  // is set here once bar exists.
  TestBar() { manager.menu = &bar; }
  Menu::Item* createMenu(const char* caption, Menu::Item* before) override {
    // Counts each top-level menu made, so a test can tell a cached menu from a new one.
    created++;
    return bar.addItem(caption, 0, before, nullptr, Menu::kSubmenu);
  }
  std::vector<Menu::Item*> collectItems() override { return bar.collectItems(); }

  uitest::Log log;
  uitest::TestManager manager{&log};
  Menu bar{&manager, nullptr};
  int created = 0;
};

class MenuBarTest : public ::testing::Test {
protected:
  MenuBarTest() { loc::Localize::instance().setLocales({"en"}, &map); }

  // fileMenu() makes the File menu if it is not there yet.
  Names file() { return names(*bar.fileMenu()->getSubmenu()); }
  Menu::Item* add(int section, const char* name) { return bar.addFileItem(name, section, 0, nullptr); }
  void remove(Menu::Item* item) { bar.removeFromSection(bar.fileGroup(), &item); }

  loc::TransMap map;
  TestBar bar;
};

TEST(MenuBarInstance, OneBarAtATime) {
  EXPECT_EQ(MenuBar::instance(), nullptr);
  {
    TestBar first;
    EXPECT_EQ(MenuBar::instance(), &first);
    // A second bar while the first lives trips the assertion; the child process dies, not this
    // test.
    EXPECT_DEATH({ TestBar second; }, "Assertion '!inst_' failed");
  }
  EXPECT_EQ(MenuBar::instance(), nullptr);
  TestBar next;
  EXPECT_EQ(MenuBar::instance(), &next);
}

TEST_F(MenuBarTest, StandardMenusAreMadeOnceWithTranslatedCaptions) {
  Menu::Item* help = bar.helpMenu();
  Menu::Item* fileMenu = bar.fileMenu();
  EXPECT_EQ(bar.fileMenu(), fileMenu);
  bar.editMenu();
  bar.viewMenu();
  bar.windowMenu();
  EXPECT_EQ(bar.helpMenu(), help);
  // Five creations for seven calls: the repeated File and Help calls return the cached items.
  EXPECT_EQ(bar.created, 5);
  EXPECT_EQ(names(bar.bar), (Names{"&Help", "&File", "&Edit", "&View", "&Window"}));
}

TEST_F(MenuBarTest, CaptionsFollowTheLanguage) {
  // Localize is one shared instance, so English is set back at the end.
  loc::Localize::instance().setLocales({"de"}, &map);
  TestBar* b = &bar;
  b->fileMenu();
  b->aboutItem(0);
  // Asking for About makes the Help menu, after File.
  EXPECT_EQ(names(b->bar), (Names{"&Datei", "&Hilfe"}));
  EXPECT_EQ(names(*b->helpMenu()->getSubmenu()), (Names{"Ü&ber..."}));
  loc::Localize::instance().setLocales({"en"}, &map);
}

TEST_F(MenuBarTest, AboutItemIsMadeOnce) {
  Menu::Item* about = bar.aboutItem(1);
  EXPECT_EQ(bar.aboutItem(0), about);
  EXPECT_STREQ(about->getName(), "&About...");
  EXPECT_EQ(about->getMenu(), bar.helpMenu()->getSubmenu());
  // Section 0 is empty, and About opens section 1 with no separator because nothing comes before
  // it.
  EXPECT_EQ(bar.helpGroup().sections, (std::vector<Menu::Item*>{nullptr, about}));
}

TEST_F(MenuBarTest, ReusableFileItemsAreMadeOnceAddedItemsEachTime) {
  Menu::Item* a = bar.fileItemA("Open", 0);
  Menu::Item* b = bar.fileItemB("Close", 1);
  // A cached slot ignores later names and sections, while addFileItem makes a new item on every
  // call.
  EXPECT_EQ(bar.fileItemA("Other", 2), a);
  EXPECT_EQ(bar.fileItemB("Other", 2), b);
  uitest::Recorder cb;
  Menu::Item* x = bar.addFileItem("Quit", 1, 0, &cb);
  Menu::Item* y = bar.addFileItem("Quit", 1, 0, &cb);
  EXPECT_NE(x, y);
  // Open in section 0, a separator, then Close and both Quits in section 1.
  EXPECT_EQ(file(), (Names{"Open", "-", "Close", "Quit", "Quit"}));
  y->choose();
  // Choosing runs the item's own callback with the item itself.
  EXPECT_EQ(cb.chosen, (std::vector<Menu::Item*>{y}));
}

TEST_F(MenuBarTest, LaterSectionFirstThenEarlierGetsASeparatorBetween) {
  Menu::Item* late = add(2, "s2");
  EXPECT_EQ(file(), (Names{"s2"}));
  Menu::Item* early = add(0, "s0");
  // Section 0 goes above section 2 with a separator between them, and that separator becomes
  // section 2's first entry; sections[1] stays null.
  EXPECT_EQ(file(), (Names{"s0", "-", "s2"}));
  auto& sections = bar.fileGroup().sections;
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0], early);
  EXPECT_EQ(sections[1], nullptr);
  EXPECT_STREQ(sections[2]->getName(), nullptr) << "section 2 now opens with its separator";
  (void)late;
}

TEST_F(MenuBarTest, SectionsStayInOrderWhateverTheOrderOfAdding) {
  add(1, "a1");
  add(3, "a3");
  add(0, "a0");
  add(1, "b1");
  add(2, "a2");
  add(3, "b3");
  add(0, "b0");
  // Within a section new items go after the ones already there, and a separator marks each change
  // of section.
  EXPECT_EQ(file(), (Names{"a0", "b0", "-", "a1", "b1", "-", "a2", "-", "a3", "b3"}));
}

TEST_F(MenuBarTest, RemovingTheOnlyFirstSectionItemRemovesTheNextSeparator) {
  Menu::Item* s0 = add(0, "s0");
  add(2, "s2");
  remove(s0);
  // With section 0 empty, the separator before s2 would open the menu, so it goes and s2 itself
  // opens section 2.
  EXPECT_EQ(file(), (Names{"s2"}));
  EXPECT_STREQ(bar.fileGroup().sections[2]->getName(), "s2");
  add(0, "again");
  EXPECT_EQ(file(), (Names{"again", "-", "s2"}));
}

TEST_F(MenuBarTest, RemovingTheFirstItemPassesTheSectionOn) {
  Menu::Item* a0 = add(0, "a0");
  Menu::Item* b0 = add(0, "b0");
  add(1, "a1");
  remove(a0);
  // b0 takes over as section 0's entry; removing it too leaves a1 alone, without the separator.
  EXPECT_EQ(file(), (Names{"b0", "-", "a1"}));
  EXPECT_EQ(bar.fileGroup().sections[0], b0);
  remove(b0);
  EXPECT_EQ(file(), (Names{"a1"}));
}

TEST_F(MenuBarTest, RemovingTheLastItemOfALaterSectionRemovesItsSeparator) {
  add(0, "a0");
  Menu::Item* a1 = add(1, "a1");
  add(2, "a2");
  remove(a1);
  EXPECT_EQ(file(), (Names{"a0", "-", "a2"}));
  // The emptied section 1 becomes null, leaving one separator between a0 and a2; adding to it
  // again puts a separator back on each side.
  EXPECT_EQ(bar.fileGroup().sections[1], nullptr);
  add(1, "b1");
  EXPECT_EQ(file(), (Names{"a0", "-", "b1", "-", "a2"}));
}

TEST_F(MenuBarTest, RemovingNothingDoesNothing) {
  add(0, "a0");
  bar.removeFromSection(bar.fileGroup(), nullptr);
  Menu::Item* none = nullptr;
  // A null pointer and a pointer to null both leave the menu as it was.
  bar.removeFromSection(bar.fileGroup(), &none);
  EXPECT_EQ(file(), (Names{"a0"}));
}

TEST_F(MenuBarTest, RemovedReusableItemIsMadeAgain) {
  Menu::Item* a = bar.fileItemA("Open", 0);
  remove(a);
  Menu::Item* again = bar.fileItemA("Open", 0);
  EXPECT_EQ(file(), (Names{"Open"}));
  // Removing the item forgets the cached slot, so the next call makes a fresh item in the File
  // menu.
  EXPECT_EQ(again->getMenu(), bar.fileMenu()->getSubmenu());
}

TEST_F(MenuBarTest, GroupWithoutAMenuTakesNothing) {
  MenuBar::SectionGroup empty;
  // A default group has no menu, so nothing is made and null comes back.
  EXPECT_EQ(bar.addToSection(empty, 0, "x", 0, nullptr, 0), nullptr);
}

// Whatever is added and removed, separators stand exactly between runs of
// different sections and the entries open their runs.
TEST_F(MenuBarTest, RandomAddsAndRemovesKeepTheSectionsWellFormed) {
  // A fixed seed makes the 400 steps the same on every run.
  std::mt19937 random(1234);
  std::vector<std::pair<Menu::Item*, int>> live;
  int serial = 0;
  for (int step = 0; step < 400; step++) {
    // About two steps in three add an item, and a removal needs something live.
    if (live.empty() || random() % 3 != 0) {
      int section = static_cast<int>(random() % 5);
      // A name's first character is its section digit, 0 to 4, which the check reads back.
      std::string name = std::to_string(section) + ":" + std::to_string(serial++);
      live.push_back({add(section, name.c_str()), section});
    } else {
      size_t i = random() % live.size();
      remove(live[i].first);
      live.erase(live.begin() + static_cast<long>(i));
    }
    Names got = file();
    // Every row except the separators is a live item.
    ASSERT_EQ(got.size() - static_cast<size_t>(std::count(got.begin(), got.end(), "-")), live.size());
    int previous = -1;
    bool separatorPending = false;
    for (size_t i = 0; i < got.size(); i++) {
      if (got[i] == "-") {
        // A separator is never first, never last and never next to another.
        ASSERT_TRUE(i > 0 && i + 1 < got.size() && got[i + 1] != "-") << "step " << step;
        separatorPending = true;
        continue;
      }
      int section = got[i][0] - '0';
      ASSERT_GE(section, previous) << "step " << step;
      // A separator must come exactly where the section changes, and never before the first item.
      ASSERT_EQ(separatorPending, previous >= 0 && section != previous) << "step " << step << " at " << i;
      previous = section;
      separatorPending = false;
    }
    const auto& sections = bar.fileGroup().sections;
    for (size_t s = 0; s < sections.size(); s++) {
      bool present = std::any_of(live.begin(), live.end(), [&](auto& l) { return l.second == static_cast<int>(s); });
      // sections[s] is set exactly when section s has a live item.
      ASSERT_EQ(sections[s] != nullptr, present) << "step " << step << " section " << s;
    }
  }
}

}  // namespace
