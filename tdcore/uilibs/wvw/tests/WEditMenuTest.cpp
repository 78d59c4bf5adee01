/*
 * Checks WEditMenu, a popup whose entries are picked by a mask (1 Copy, 2 Paste, 4 Select All) and
 * whose captions follow the loc translations. Choosing an entry calls editMenuAction with that
 * entry's bit while the menu is still shown, then closes it. Later tests check that a selectable
 * label and an edit open the menu on a right click and place it at the pointer, offset by the
 * host's position.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PopupTestUtil.h"
#include "loc/Localize.h"
#include "loc/TransMap.h"
#include "wvw/WEdit.h"
#include "wvw/WEditMenu.h"
#include "wvw/WLabel.h"
#include "wvw/WRootMenu.h"

namespace {

using rfb::Point;
using wvwtest::PopupHost;
using wvwtest::PopupRoot;

// Records the actions and whether the menu was still shown when each came.
struct ActionLog : wvw::WEditMenu::Callback {
  void editMenuAction(int action) override {
    actions.push_back(action);
    // Records whether the menu was still shown when the action arrived, which proves the action
    // runs before the close. menu and root stay null unless a test sets them, and the && keeps
    // those tests from dereferencing null.
    shownAtAction.push_back(menu && root->isShown(menu->rootMenu()));
  }
  std::vector<int> actions;
  std::vector<bool> shownAtAction;
  wvw::WEditMenu* menu = nullptr;
  PopupRoot* root = nullptr;
};

std::vector<std::string> captions(const wvw::WEditMenu& menu) {
  std::vector<std::string> out;
  for (wvw::WMenuItem* row : menu.rootMenu()->items())
    out.emplace_back(row->caption().getText());
  return out;
}

// Presses and releases the right button at p.
void editMenuRightClick(wvw::Widget& w, const Point& p) {
  // Mask 4 presses the right button and 0 releases it.
  w.pointerEvent(p, 4);
  w.pointerEvent(p, 0);
}

class EditMenuFixture : public ::testing::Test {
protected:
  // Every test starts in English; tests that switch language do so themselves.
  EditMenuFixture() { loc::Localize::instance().setLocales({"en"}, &translations); }

  wvwtest::FakeClockManager timers;
  loc::TransMap translations;
  PopupRoot root;
  // The host sits at 200,300 on the root, so a popup at widget point 10,5 appears at 210,305.
  PopupHost host{{300, 100}, &root, Point(200, 300)};
};

TEST_F(EditMenuFixture, TheEntriesAskedForComeInTheirOrderWithTranslatedCaptions) {
  ActionLog log;
  struct Case {
    int entries;
    std::vector<std::string> captions;
  };
  const Case cases[] = {
      {7, {"Copy", "Paste", "Select All"}},
      {5, {"Copy", "Select All"}},
      {2, {"Paste"}},
      {0, {}},
  };
  for (const Case& c : cases) {
    wvw::WEditMenu menu(&log, c.entries);
    EXPECT_EQ(captions(menu), c.captions);
    // Each item exists exactly when its bit is in the mask: 5 gives Copy and Select All, and 2
    // gives Paste only.
    EXPECT_EQ(menu.copyItem() != nullptr, (c.entries & 1) != 0);
    EXPECT_EQ(menu.pasteItem() != nullptr, (c.entries & 2) != 0);
    EXPECT_EQ(menu.selectAllItem() != nullptr, (c.entries & 4) != 0);
    EXPECT_FALSE(menu.rootMenu()->isVisible());
    EXPECT_FALSE(menu.rootMenu()->hasCheckColumn());
    EXPECT_TRUE(menu.rootMenu()->showsMnemonics());
  }
}

TEST_F(EditMenuFixture, CaptionsFollowTheLanguage) {
  ActionLog log;
  loc::Localize::instance().setLocales({"fr"}, &translations);
  EXPECT_EQ(captions(wvw::WEditMenu(&log, 7)), (std::vector<std::string>{"Copier", "Coller", "Tout sélectionner"}));
  loc::Localize::instance().setLocales({"de"}, &translations);
  EXPECT_EQ(captions(wvw::WEditMenu(&log, 5)), (std::vector<std::string>{"Kopieren", "Alles auswählen"}));
}

TEST_F(EditMenuFixture, ChoosingAnEntryRunsItsActionFirstThenCloses) {
  wvwtest::Probe owner("owner", nullptr);
  owner.resize({100, 20});
  host.attach(&owner);
  ActionLog log;
  wvw::WEditMenu menu(&log, 7);
  log.menu = &menu;
  log.root = &root;
  const struct {
    wvw::WMenuItem* item;
    int action;
  } cases[] = {{menu.copyItem(), 1}, {menu.pasteItem(), 2}, {menu.selectAllItem(), 4}};
  for (const auto& c : cases) {
    menu.show(true, Point(10, 5), &owner);
    EXPECT_EQ(root.shown[menu.rootMenu()].pos, Point(210, 305));
    ASSERT_TRUE(root.isShown(menu.rootMenu()));
    // Activates the item as the menu would; the callback sees the menu still shown.
    c.item->activated(c.item);
    EXPECT_FALSE(root.isShown(menu.rootMenu()));
  }
  EXPECT_EQ(log.actions, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(log.shownAtAction, (std::vector<bool>{true, true, true}));
  // Something else activated only closes the menu.
  menu.show(true, Point(0, 0), &owner);
  // Activation by a widget that is not one of the menu's items returns false and only closes the
  // menu.
  EXPECT_FALSE(menu.activated(&owner));
  EXPECT_FALSE(root.isShown(menu.rootMenu()));
  EXPECT_EQ(log.actions.size(), 3u);
  host.detach();
}

TEST_F(EditMenuFixture, KeysInTheShownMenuChooseEntries) {
  wvwtest::Probe owner("owner", nullptr);
  owner.resize({100, 20});
  host.attach(&owner);
  ActionLog log;
  wvw::WEditMenu menu(&log, 7);
  menu.show(true, Point(0, 0), &owner);
  // 0xff54 and 0xff0d are the X11 keysyms for Down and Return. One Down from Copy reaches Paste,
  // so the action logged is 2.
  menu.rootMenu()->handleKey(0xff54, true);  // Down to Paste
  menu.rootMenu()->handleKey(0xff0d, true);  // Return
  EXPECT_EQ(log.actions, (std::vector<int>{2}));
  EXPECT_FALSE(root.isShown(menu.rootMenu()));
  host.detach();
}

TEST_F(EditMenuFixture, TheWidgetSetInstallsTheMenuForLabelsBeforeMain) {
  // Both the factory and the select-all translation must exist before this test body runs, without
  // any set-up of its own.
  ASSERT_NE(wvw::getEditMenuFactory(), nullptr);
  EXPECT_NE(loc::translateIfPresent("tdutil_editmenu_select_all", false), nullptr);
  wvw::WLabel label("label text", 0);
  label.setSelectable(true);
  label.resize({120, 20});
  host.attach(&label);
  editMenuRightClick(label, Point(5, 5));
  auto* menu = dynamic_cast<wvw::WEditMenu*>(label.editMenu());
  ASSERT_NE(menu, nullptr);
  // A selectable label gets mask 5, with no Paste.
  EXPECT_EQ(captions(*menu), (std::vector<std::string>{"Copy", "Select All"}));
  // The right click at 5,5 plus the host offset 200,300 gives 205,305.
  EXPECT_EQ(root.shown[menu->rootMenu()].pos, Point(205, 305));
  menu->selectAllItem()->activated(menu->selectAllItem());
  rfb::u32 start = 1, end = 0;
  label.getSelection(&start, &end);
  EXPECT_EQ(start, 0u);
  // Select All spans from 0 to the label's full text length.
  EXPECT_EQ(end, label.textLength());
  EXPECT_FALSE(root.isShown(menu->rootMenu()));
  host.detach();
}

TEST_F(EditMenuFixture, AnEditsRightClickOpensAllThreeEntriesAtThePointer) {
  wvw::WEdit edit(100, "some text", true);
  edit.resize({150, 24});
  host.attach(&edit);
  editMenuRightClick(edit, Point(30, 10));
  wvw::WEditMenu* menu = edit.getMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(captions(*menu), (std::vector<std::string>{"Copy", "Paste", "Select All"}));
  EXPECT_EQ(root.shown[menu->rootMenu()].pos, Point(230, 310));
  // Select All, then Copy, then Paste over the selection.
  menu->selectAllItem()->activated(menu->selectAllItem());
  EXPECT_EQ(edit.selectionStart(), 0);
  EXPECT_EQ(edit.selectionEnd(), 9);
  // Select All also asks the host to focus the edit.
  EXPECT_EQ(host.focusRequests.back(), &edit);
  editMenuRightClick(edit, Point(31, 10));
  // The edit builds its menu once and reuses it on later right clicks.
  EXPECT_EQ(edit.getMenu(), menu);  // made once
  menu->copyItem()->activated(menu->copyItem());
  EXPECT_EQ(host.clipboard, "some text");
  host.clipboard = "new";
  editMenuRightClick(edit, Point(31, 10));
  menu->pasteItem()->activated(menu->pasteItem());
  EXPECT_STREQ(edit.getText(), "new");
  host.detach();
}

TEST_F(EditMenuFixture, AnEditWithoutContextMenuPassesTheRightClickOn) {
  wvw::WEdit edit(100, "x", false);
  edit.resize({150, 24});
  host.attach(&edit);
  editMenuRightClick(edit, Point(30, 10));
  EXPECT_EQ(edit.getMenu(), nullptr);
  // No popup of any kind reached the root.
  EXPECT_TRUE(root.popups.empty());
  host.detach();
}

}  // namespace
