/*
 * Tests ui::MenuWvw, the menu model whose items are rows of a wvw widget menu and which acts as
 * its own item manager, and then a menu-bar model built on wvw::WMenuBar. The fixture shows a
 * WRootMenu over a PopupRoot that lists the shown popups, with a RowLog as its key handler to
 * record row activations. The chooser records each chosen name together with the number of popups
 * shown at that moment. This lets the tests check that every menu is closed before the action
 * runs. Rows are compared by caption, so mnemonic marks are stripped while the model keeps the raw
 * names.
 */
#include "ui/MenuWvw.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "loc/Localize.h"
#include "loc/TransMap.h"
#include "rfb/Keysyms.h"
#include "ui/tests/WvwMenuBar.h"
#include "wvw/WRootMenu.h"
#include "wvw/tests/PopupTestUtil.h"

namespace {

using rfb::Point;
using ui::Menu;
using ui::MenuWvw;
using wvwtest::PopupRoot;
using wvwtest::RowLog;

// Records the chosen items and whether any widget menu was still shown then.
struct PopupCountingChooser : Menu::ActionCallback {
  explicit PopupCountingChooser(PopupRoot* root) : root(root) {}
  // Names are stored as the model holds them, with their "&" marks, and a separator is recorded as
  // "-".
  void itemActivated(Menu::Item* item) override {
    chosen.push_back(item->getName() ? item->getName() : "-");
    // The popup count at the moment of the choice shows whether any widget menu was still shown
    // when the action ran.
    menusShownThen.push_back(static_cast<int>(root->popups.size()));
  }
  PopupRoot* root;
  std::vector<std::string> chosen;
  std::vector<int> menusShownThen;
};

// Collects row captions through RowLog::name, which the tests expect to show "Save" for "&Save"
// and "-" for a separator.
std::vector<std::string> rowNames(const wvw::WMenu& m) {
  std::vector<std::string> out;
  for (wvw::WMenuItem* row : m.items())
    out.push_back(RowLog::name(row));
  return out;
}

class MenuWvwTest : public ::testing::Test {
protected:
  // The model's constructor takes the widget menu, so `widgetMenu` is declared and built before
  // `model`.
  MenuWvwTest() : widgetMenu(true, &root, true, nullptr), model(&widgetMenu, &chooser) {
    widgetMenu.setKeyHandler(&rows);
  }
  // Empties the root's popup list before the members, among them the widget menu and the model,
  // are destroyed.
  ~MenuWvwTest() override { root.popups.clear(); }

  void show() {
    const Point at(10, 10);
    widgetMenu.popup(true, &at, nullptr);
  }

  wvwtest::FakeClockManager timers;
  PopupRoot root;
  PopupCountingChooser chooser{&root};
  RowLog rows;
  wvw::WRootMenu widgetMenu;
  MenuWvw model;
};

// Open goes before Save, and the separator is appended after it; the extra value 99 has no visible
// effect on the rows.
TEST_F(MenuWvwTest, ItemsAreRowsInModelOrder) {
  Menu::Item* save = model.addItem("&Save", 99, nullptr, nullptr, 0);
  model.addItem(nullptr, 0, nullptr, nullptr, 0);
  model.addItem("&Open", 0, save, nullptr, 0);
  EXPECT_EQ(rowNames(widgetMenu), (std::vector<std::string>{"Open", "Save", "-"}));
  EXPECT_EQ(model.getItemManager(), &model);
  EXPECT_EQ(save->getMenu(), &model);
}

// The row caption shows the name without the mnemonic mark while getName keeps it, and Ctrl plus
// 's' is expected to be labelled "Ctrl+S".
TEST_F(MenuWvwTest, ItemStateIsTheRows) {
  auto* item = static_cast<MenuWvw::Item*>(model.addItem("&Save", 0, nullptr, nullptr, 0));
  item->setName("Save &As");
  EXPECT_STREQ(item->row().caption().getText(), "Save As");
  EXPECT_STREQ(item->getName(), "Save &As");
  item->setAccelerator(rfb::kShortcutCtrl | 's');
  EXPECT_EQ(item->row().getAccelerator(), static_cast<rfb::u32>(rfb::kShortcutCtrl | 's'));
  EXPECT_STREQ(item->row().acceleratorLabel().getText(), "Ctrl+S");
  item->setEnabled(false);
  EXPECT_FALSE(item->row().isEnabled());
  EXPECT_FALSE(item->isEnabled());
  item->setChecked(true);
  EXPECT_TRUE(item->row().isChecked());
  EXPECT_TRUE(item->isChecked());
  EXPECT_EQ(item->getSubmenu(), nullptr);
}

// Down moves from Open to Quit and Return chooses it. The chooser sees no popup shown, and the
// RowLog still records the activation, so the model does not consume it.
TEST_F(MenuWvwTest, ChoosingARowClosesTheMenuRunsTheActionAndPassesOn) {
  model.addItem("&Open", 0, nullptr, nullptr, 0);
  model.addItem("&Quit", 0, nullptr, nullptr, 0);
  show();
  ASSERT_TRUE(widgetMenu.isAttached());
  widgetMenu.handleKey(XK_Down, true);
  widgetMenu.handleKey(XK_Return, true);
  EXPECT_EQ(chooser.chosen, (std::vector<std::string>{"&Quit"}));
  EXPECT_EQ(chooser.menusShownThen, (std::vector<int>{0}));
  EXPECT_FALSE(widgetMenu.isAttached());
  EXPECT_EQ(rows.entries.back(), "activated Quit") << "the activation is not consumed";
}

// activate on a disabled row must not reach any callback.
TEST_F(MenuWvwTest, DisabledItemDoesNothing) {
  Menu::Item* item = model.addItem("&Open", 0, nullptr, nullptr, 0);
  item->setEnabled(false);
  static_cast<MenuWvw::Item*>(item)->activate();
  EXPECT_TRUE(chooser.chosen.empty());
}

// An item with its own callback uses only that one, and the menu's chooser is not called.
TEST_F(MenuWvwTest, ItemCallbackComesFirst) {
  PopupCountingChooser own(&root);
  auto* item = static_cast<MenuWvw::Item*>(model.addItem("&Open", 0, nullptr, &own, 0));
  item->activate();
  EXPECT_EQ(own.chosen.size(), 1u);
  EXPECT_TRUE(chooser.chosen.empty());
}

// The submenu model's parent is the outer model, and its widget menu is the row's submenu. Right
// opens it, leaving two popups shown, and the mnemonic 'd' chooses Deep, after which the chooser
// sees no popup at all.
TEST_F(MenuWvwTest, ChoosingInASubmenuClosesEveryMenuFirst) {
  Menu::Item* more = model.addItem("&More", 0, nullptr, nullptr, Menu::kSubmenu);
  ASSERT_NE(more->getSubmenu(), nullptr);
  auto* sub = static_cast<MenuWvw*>(more->getSubmenu());
  EXPECT_EQ(sub->getParentMenu(), &model);
  EXPECT_EQ(sub->getWidgetMenu(), static_cast<MenuWvw::Item*>(more)->row().getSubmenu());
  sub->addItem("&Deep", 0, nullptr, nullptr, 0);
  show();
  widgetMenu.handleKey(XK_Right, true);
  ASSERT_TRUE(sub->getWidgetMenu()->isAttached());
  EXPECT_EQ(root.popups.size(), 2u);
  sub->getWidgetMenu()->handleKey('d', true);
  EXPECT_EQ(chooser.chosen, (std::vector<std::string>{"&Deep"}));
  EXPECT_EQ(chooser.menusShownThen, (std::vector<int>{0})) << "both menus were closed before the action";
  EXPECT_FALSE(widgetMenu.isAttached());
}

// Activating the row that carries a submenu must not run any action.
TEST_F(MenuWvwTest, SubmenuRowItselfRunsNoAction) {
  Menu::Item* more = model.addItem("&More", 0, nullptr, nullptr, Menu::kSubmenu);
  auto* item = static_cast<MenuWvw::Item*>(more);
  item->row().activated(&item->row());
  EXPECT_TRUE(chooser.chosen.empty());
}

// A second model on the same widget menu adds its own row, and destroying that model removes only
// that row, leaving B.
TEST_F(MenuWvwTest, RemovingAnItemRemovesItsRowAndDestroyingTheModelAllRows) {
  Menu::Item* a = model.addItem("&A", 0, nullptr, nullptr, 0);
  model.addItem("&B", 0, nullptr, nullptr, Menu::kSubmenu);
  model.removeItem(&a);
  EXPECT_EQ(rowNames(widgetMenu), (std::vector<std::string>{"B"}));
  {
    MenuWvw other(&widgetMenu, nullptr);
    other.addItem("&C", 0, nullptr, nullptr, 0);
    EXPECT_EQ(widgetMenu.items().size(), 2u);
  }
  EXPECT_EQ(rowNames(widgetMenu), (std::vector<std::string>{"B"}));
}

// The submenu item is replaced by its items, so the result is a then b.
TEST_F(MenuWvwTest, CollectsRowsOfSubmenus) {
  Menu::Item* a = model.addItem("&A", 0, nullptr, nullptr, 0);
  Menu::Item* more = model.addItem("&More", 0, nullptr, nullptr, Menu::kSubmenu);
  Menu::Item* b = more->getSubmenu()->addItem("&B", 0, nullptr, nullptr, 0);
  EXPECT_EQ(model.collectItems(), (std::vector<Menu::Item*>{a, b}));
}

// ---- The menu-bar model on the widget set's menu bar

class WvwMenuBarTest : public ::testing::Test {
protected:
  // Sets English locales so that the standard titles read "File", "Edit" and "Help".
  WvwMenuBarTest() : host({600, 40}, &root, Point(0, 0)) {
    loc::Localize::instance().setLocales({"en"}, &map);
  }
  // Clears the popups, then detaches the bar from the host if it is still attached, and drops the
  // host's pointer to it before the bar is destroyed.
  ~WvwMenuBarTest() override {
    root.popups.clear();
    if (bar.widgetBar.isAttached())
      host.detach();
    host.content = nullptr;
  }
  void attach() {
    // Gives the bar its preferred size before it is attached.
    bar.widgetBar.resize(bar.widgetBar.preferredSize());
    host.attach(&bar.widgetBar);
  }
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (wvw::WMenuBar::Menu* t : bar.widgetBar.menus())
      out.push_back(t->caption().getText());
    return out;
  }

  loc::TransMap map;
  wvwtest::FakeClockManager timers;
  PopupRoot root;
  wvwtest::PopupHost host;
  PopupCountingChooser chooser{&root};
  uitest::WvwMenuBar bar{&chooser};
};

// The test expects titles in the order File, Edit, Help; Open... before a separator and Quit in
// File's drop-down; About... in Help's; and three collected items.
TEST_F(WvwMenuBarTest, StandardMenusBecomeTitlesWithTheirSectionsAsRows) {
  bar.fileMenu();
  bar.editMenu();
  bar.helpMenu();
  bar.addFileItem("&Quit", 2, 0, nullptr);
  bar.fileItemA("&Open...", 0);
  bar.aboutItem(0);
  EXPECT_EQ(titles(), (std::vector<std::string>{"File", "Edit", "Help"}));
  const auto menus = bar.widgetBar.menus();
  EXPECT_EQ(rowNames(menus[0]->dropDown()), (std::vector<std::string>{"Open...", "-", "Quit"}));
  EXPECT_EQ(rowNames(menus[2]->dropDown()), (std::vector<std::string>{"About..."}));
  EXPECT_EQ(bar.collectItems().size(), 3u);
}

// Only File and Help exist here, so index 1 is Help. With Alt held, 'h' opens it; with Ctrl held,
// 'q' fires Quit's accelerator, which reaches the chooser through the model.
TEST_F(WvwMenuBarTest, AltMnemonicOpensAndAcceleratorsChooseThroughTheModel) {
  Menu::Item* quit = bar.addFileItem("&Quit", 0, 0, nullptr);
  quit->setAccelerator(rfb::kShortcutCtrl | 'q');
  bar.aboutItem(0);
  attach();
  host.keysDown = {XK_Alt_L};
  EXPECT_TRUE(bar.widgetBar.handleAccelerator('h'));
  EXPECT_TRUE(bar.widgetBar.menus()[1]->isOpen());
  bar.widgetBar.menus()[1]->showDropDown(false);
  host.keysDown = {XK_Control_L};
  EXPECT_TRUE(bar.widgetBar.handleAccelerator('q'));
  EXPECT_EQ(chooser.chosen, (std::vector<std::string>{"&Quit"}));
}

// The mnemonic 'q' in the open drop-down chooses Quit, and the chooser sees no popup shown, so the
// drop-down was closed before the action ran.
TEST_F(WvwMenuBarTest, ChoosingFromAnOpenDropDownClosesItFirst) {
  bar.addFileItem("&Quit", 0, 0, nullptr);
  attach();
  wvw::WMenuBar::Menu* file = bar.widgetBar.menus()[0];
  file->showDropDown(true);
  ASSERT_TRUE(file->isOpen());
  file->dropDown().handleKey('q', true);
  EXPECT_EQ(chooser.chosen, (std::vector<std::string>{"&Quit"}));
  EXPECT_EQ(chooser.menusShownThen, (std::vector<int>{0}));
  EXPECT_FALSE(file->isOpen());
}

}  // namespace
