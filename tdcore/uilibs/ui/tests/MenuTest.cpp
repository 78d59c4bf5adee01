/*
 * Tests the ui::Menu model against the recording manager, items and callback from MenuTestUtil.h:
 * where items are inserted, what removal reports and in which order, the remembered item,
 * depth-first collection, separators, copied texts and how a choice finds its callback. Each test
 * gets a fresh fixture whose manager points back at its menu, so every item the manager creates
 * belongs to that menu. The shared Log records "create", "removed" and "deleted" entries in call
 * order, and the manager counts its itemsChanged calls in `changes`.
 */
#include "ui/Menu.h"

#include <gtest/gtest.h>

#include "ui/tests/MenuTestUtil.h"

#include <string>
#include <vector>

namespace {

using ui::Menu;
using uitest::Log;
using uitest::Recorder;
using uitest::TestManager;
using uitest::names;

class MenuTest : public ::testing::Test {
protected:
  // The manager hands `manager.menu` to every item it creates, so it must point at the menu before
  // the first addItem. It is set here because `menu` is declared after `manager` and does not
  // exist yet when `manager` is initialised.
  MenuTest() { manager.menu = &menu; }

  Log log;
  TestManager manager{&log};
  Recorder menuCallback;
  // Declared last so that the manager and callback it receives are already built when it is
  // constructed, and it is destroyed before them.
  Menu menu{&manager, &menuCallback};
};

// b and d are appended, then a goes before b and c before d, giving a, b, c, d; each of the four
// additions is expected to call itemsChanged once.
TEST_F(MenuTest, AddsBeforeTheGivenItemOrLast) {
  Menu::Item* b = menu.addItem("b", 0, nullptr, nullptr, 0);
  Menu::Item* d = menu.addItem("d", 0, nullptr, nullptr, 0);
  menu.addItem("a", 0, b, nullptr, 0);
  menu.addItem("c", 0, d, nullptr, 0);
  EXPECT_EQ(names(menu), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(menu.count(), 4);
  EXPECT_EQ(manager.changes, 4);
  EXPECT_EQ(manager.lastExtra, 0u);
}

// The extra value is expected to reach createItem exactly as given; the menu itself does nothing
// with it.
TEST_F(MenuTest, PassesExtraToTheManagerUnread) {
  menu.addItem("a", 0x1234, nullptr, nullptr, 0);
  EXPECT_EQ(manager.lastExtra, 0x1234u);
}

// `foreign` is not one of this menu's items, so the test expects b to be appended as if no
// position had been given.
TEST_F(MenuTest, ItemFromAnotherMenuAsBeforeAppends) {
  Log otherLog;
  TestManager otherManager(&otherLog);
  Menu other(&otherManager, nullptr);
  otherManager.menu = &other;
  Menu::Item* foreign = other.addItem("x", 0, nullptr, nullptr, 0);
  menu.addItem("a", 0, nullptr, nullptr, 0);
  menu.addItem("b", 0, foreign, nullptr, 0);
  EXPECT_EQ(names(menu), (std::vector<std::string>{"a", "b"}));
}

TEST_F(MenuTest, RemovingReportsDeletesAndClearsThePointer) {
  Menu::Item* a = menu.addItem("a", 0, nullptr, nullptr, 0);
  menu.addItem("b", 0, nullptr, nullptr, 0);
  // Clearing the log and counter here leaves only the effects of the removal below to be checked.
  log.clear();
  manager.changes = 0;
  menu.removeItem(&a);
  EXPECT_EQ(a, nullptr);
  // The manager hears of the removal while the item still exists, and only then is the item
  // destroyed.
  EXPECT_EQ(log, (Log{"removed a", "deleted a"}));
  EXPECT_EQ(manager.changes, 1);
  EXPECT_EQ(names(menu), (std::vector<std::string>{"b"}));
  EXPECT_EQ(menu.count(), 1);
}

// The three calls cover a pointer to null, a null pointer and an item owned by another menu; none
// of them may change either menu or clear `foreign`.
TEST_F(MenuTest, RemovingNothingOrAStrangerChangesNothing) {
  menu.addItem("a", 0, nullptr, nullptr, 0);
  Log otherLog;
  TestManager otherManager(&otherLog);
  Menu other(&otherManager, nullptr);
  otherManager.menu = &other;
  Menu::Item* foreign = other.addItem("x", 0, nullptr, nullptr, 0);
  Menu::Item* none = nullptr;
  log.clear();
  manager.changes = 0;
  menu.removeItem(&none);
  menu.removeItem(nullptr);
  menu.removeItem(&foreign);
  EXPECT_NE(foreign, nullptr);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(manager.changes, 0);
  EXPECT_EQ(menu.count(), 1);
  EXPECT_EQ(other.count(), 1);
}

// The remembered item survives the removal of other items and is cleared only when that item
// itself is removed.
TEST_F(MenuTest, RemovingTheRememberedItemClearsTheReference) {
  Menu::Item* a = menu.addItem("a", 0, nullptr, nullptr, 0);
  Menu::Item* b = menu.addItem("b", 0, nullptr, nullptr, 0);
  menu.setRememberedItem(b);
  menu.removeItem(&a);
  EXPECT_EQ(menu.getRememberedItem(), b);
  menu.removeItem(&b);
  EXPECT_EQ(menu.getRememberedItem(), nullptr);
}

// Each item is reported to the manager and then destroyed before the next one, in list order, and
// the remembered item is dropped too.
TEST_F(MenuTest, RemoveAllGoesFirstToLastAndForgetsTheRememberedItem) {
  menu.addItem("a", 0, nullptr, nullptr, 0);
  Menu::Item* b = menu.addItem("b", 0, nullptr, nullptr, 0);
  menu.setRememberedItem(b);
  log.clear();
  menu.removeAll();
  EXPECT_EQ(log, (Log{"removed a", "deleted a", "removed b", "deleted b"}));
  EXPECT_EQ(menu.count(), 0);
  EXPECT_EQ(menu.getRememberedItem(), nullptr);
}

// Unlike removeAll, this destroys the items without calling itemRemoved or itemsChanged.
TEST_F(MenuTest, DeleteAllDoesNotTellTheManager) {
  menu.addItem("a", 0, nullptr, nullptr, 0);
  menu.addItem("b", 0, nullptr, nullptr, 0);
  log.clear();
  manager.changes = 0;
  menu.deleteAll();
  EXPECT_EQ(log, (Log{"deleted a", "deleted b"}));
  EXPECT_EQ(manager.changes, 0);
  EXPECT_EQ(menu.count(), 0);
}

// The separator is skipped and the submenu item is replaced by its own items, so the expected list
// is a, b, c, d without `sub`.
TEST_F(MenuTest, CollectsItemsDepthFirstWithoutSeparators) {
  Menu::Item* a = menu.addItem("a", 0, nullptr, nullptr, 0);
  menu.addItem(nullptr, 0, nullptr, nullptr, 0);
  Menu::Item* sub = menu.addItem("sub", 0, nullptr, nullptr, Menu::kSubmenu);
  Menu::Item* d = menu.addItem("d", 0, nullptr, nullptr, 0);
  Menu* inner = sub->getSubmenu();
  ASSERT_NE(inner, nullptr);
  Menu::Item* b = inner->addItem("b", 0, nullptr, nullptr, 0);
  Menu::Item* c = inner->addItem("c", 0, nullptr, nullptr, 0);
  EXPECT_EQ(menu.collectItems(), (std::vector<Menu::Item*>{a, b, c, d}));
}

// An item counts as a separator only while it has neither a name nor a label.
TEST_F(MenuTest, LabelAloneIsNoSeparator) {
  Menu::Item* item = menu.addItem(nullptr, 0, nullptr, nullptr, 0);
  EXPECT_TRUE(item->isSeparator());
  item->setLabel("l");
  EXPECT_FALSE(item->isSeparator());
  EXPECT_EQ(menu.collectItems(), (std::vector<Menu::Item*>{item}));
  item->setLabel(nullptr);
  item->setName("n");
  EXPECT_FALSE(item->isSeparator());
}

// The name is copied on add, so changing `text` afterwards leaves it unchanged; setting an equal
// text keeps the same stored pointer, and null clears it.
TEST_F(MenuTest, TextsAreCopiedAndEqualTextsKept) {
  char text[] = "&Open";
  Menu::Item* item = menu.addItem(text, 0, nullptr, nullptr, 0);
  text[1] = 'X';
  EXPECT_STREQ(item->getName(), "&Open");
  const char* before = item->getName();
  item->setName("&Open");
  EXPECT_EQ(item->getName(), before) << "an equal text keeps the stored copy";
  item->setName(nullptr);
  EXPECT_EQ(item->getName(), nullptr);
  item->setLabel("x");
  const char* label = item->getLabel();
  item->setLabel("x");
  EXPECT_EQ(item->getLabel(), label);
  item->setLabel("y");
  EXPECT_STREQ(item->getLabel(), "y");
}

// An item's own callback takes priority; an item without one falls back to its menu's callback.
TEST_F(MenuTest, ChoosingUsesTheNearestCallback) {
  Recorder own;
  Menu::Item* mine = menu.addItem("mine", 0, nullptr, &own, 0);
  Menu::Item* plain = menu.addItem("plain", 0, nullptr, nullptr, 0);
  mine->choose();
  plain->choose();
  EXPECT_EQ(own.chosen, (std::vector<Menu::Item*>{mine}));
  EXPECT_EQ(menuCallback.chosen, (std::vector<Menu::Item*>{plain}));
}

// The submenus made by TestManager have no callback of their own, so the choice passes up two
// parent menus to the fixture's callback.
TEST_F(MenuTest, ChoosingInASubSubmenuReachesTheGrandparentsCallback) {
  Menu::Item* sub = menu.addItem("sub", 0, nullptr, nullptr, Menu::kSubmenu);
  Menu::Item* subsub = sub->getSubmenu()->addItem("subsub", 0, nullptr, nullptr, Menu::kSubmenu);
  Menu::Item* leaf = subsub->getSubmenu()->addItem("leaf", 0, nullptr, nullptr, 0);
  leaf->choose();
  EXPECT_EQ(menuCallback.chosen, (std::vector<Menu::Item*>{leaf}));
}

// The second half only checks that choosing in a menu with no callback anywhere returns without
// failing.
TEST_F(MenuTest, ChoosingADisabledItemOrWithoutCallbackDoesNothing) {
  Menu::Item* item = menu.addItem("a", 0, nullptr, nullptr, 0);
  item->setEnabled(false);
  item->choose();
  EXPECT_TRUE(menuCallback.chosen.empty());

  Log otherLog;
  TestManager otherManager(&otherLog);
  Menu silent(&otherManager, nullptr);
  otherManager.menu = &silent;
  silent.addItem("b", 0, nullptr, nullptr, 0)->choose();  // nobody to tell
}

// A plain Menu::Item ignores enable and check changes, so it stays enabled and unchecked, and it
// has no submenu.
TEST_F(MenuTest, BaseItemDefaultsAreInert) {
  Menu::Item item(&menu, nullptr, "x");
  item.setEnabled(false);
  EXPECT_TRUE(item.isEnabled());
  item.setChecked(true);
  EXPECT_FALSE(item.isChecked());
  item.setAccelerator(0x4000061);
  EXPECT_EQ(item.getSubmenu(), nullptr);
}

}  // namespace
