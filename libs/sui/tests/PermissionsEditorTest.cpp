#include "sui/PermissionsEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorTestUtil.h"
#include "loc/Localize.h"
#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"
#include "plat/Exception.h"
#include "zoz/wvw/MuListWvw.h"

namespace {

using namespace suitest;

constexpr const char* kChoice = "settings.l.permset.choice";
constexpr const char* kHelp = "settings.l.permcustom.help";

// One word per registered letter, in registry order: the letter, then "+"
// for a checked Allow box, "!" for a checked Deny box (both when both are),
// "-" for neither.
std::string boxes(EditorSetup& s) {
  std::string out;
  for (const tdauth::PermissionDefn& defn : tdauth::Permissions::getPermissionDefns()) {
    zoz::MuCheck* allow = s.check(defn.code, false);
    zoz::MuCheck* deny = s.check(defn.code, true);
    if (!allow || !deny)
      continue;
    if (!out.empty())
      out += " ";
    out += defn.code;
    if (allow->getValue())
      out += "+";
    if (deny->getValue())
      out += "!";
    if (!allow->getValue() && !deny->getValue())
      out += "-";
  }
  return out;
}

// How many Allow and Deny boxes are sensitive, and how many locked.
template <typename Test>
int countBoxes(EditorSetup& s, Test test) {
  int n = 0;
  for (const tdauth::PermissionDefn& defn : tdauth::Permissions::getPermissionDefns()) {
    for (bool deny : {false, true}) {
      if (zoz::MuCheck* check = s.check(defn.code, deny))
        n += test(check) ? 1 : 0;
    }
  }
  return n;
}

int enabledBoxes(EditorSetup& s) {
  return countBoxes(s, [](zoz::MuCheck* check) { return check->isEnabled(); });
}

int lockedBoxes(EditorSetup& s) {
  return countBoxes(
      s, [](zoz::MuCheck* check) { return (check->getFlags() & zoz::MuElement::kLocked) != 0; });
}

// The names of the rows of "permcustom" in order ("heading" and "help" too).
std::string rowOrder(EditorSetup& s) {
  auto* permcustom = s.editor.getPermcustom();
  std::string out;
  for (int i = 0; i < permcustom->getChildCount(); i++)
    out += std::string(out.empty() ? "" : " ") + permcustom->getChild(i)->getName();
  return out;
}

zoz::MuChoice* levelChoice(EditorSetup& s) {
  return s.editor.getLevelChoice();
}

constexpr const char* kPrincipalLevels =
    "1:View-only permissions\n2:Normal permissions\n3:Administrative permissions\n4:Custom "
    "permissions\n";
constexpr const char* kAllLevels =
    "0:No access\n1:View-only permissions\n2:Normal permissions\n3:Administrative permissions\n"
    "4:Custom permissions\n";

// ---- Layout

TEST(PermissionsEditorLayout, TreeOfTheEditorWithOnlyTheBuiltInLetters) {
  // Only the built-in letters: the core rows from buildLayout, "q" from the
  // owner after the help line.
  zoz::HeadlessUi ui;
  BindingHooks hooks;
  tdauth::Permissions::ensureBuiltins();
  sui::PermissionsEditor editor;
  std::unique_ptr<zoz::MuDialog> dialog(
      zoz::MuDialog::create("dlg", "Permissions", {480, 400}, 0, nullptr, nullptr));
  auto* main = zoz::MuLayout::create(dialog.get(), "main", zoz::MuLayout::Vertical);
  editor.buildLayout(main);
  editor.addPermissionRow('q');
  dialog->setShown(true);

  const std::string row =
      "settings.l.permcustom.%c shown 1 enabled 1 locked 0 element Layout type Horizontal\n"
      "settings.l.permcustom.%c.allow shown 1 enabled 1 locked 0 element Layout type Horizontal\n"
      "settings.l.permcustom.%c.allow spacer\n"
      "settings.l.permcustom.%c.allow.check shown 1 enabled 1 locked 0 element Check type Normal "
      "value 0 "
      "indeterminate 0\n"
      "settings.l.permcustom.%c.allow spacer\n"
      "settings.l.permcustom.%c.deny shown 1 enabled 1 locked 0 element Layout type Horizontal\n"
      "settings.l.permcustom.%c.deny spacer\n"
      "settings.l.permcustom.%c.deny.check shown 1 enabled 1 locked 0 element Check type Normal "
      "value 0 "
      "indeterminate 0\n"
      "settings.l.permcustom.%c.deny spacer\n"
      "settings.l.permcustom.%c.name shown 1 enabled 1 locked 0 label %s element Static type "
      "LeftText bold 0\n";
  auto rowOf = [&row](char letter, const char* description) {
    std::string out;
    for (size_t i = 0; i < row.size(); i++) {
      if (row.compare(i, 2, "%c") == 0) {
        out += letter;
        i++;
      } else if (row.compare(i, 2, "%s") == 0) {
        out += description;
        i++;
      } else {
        out += row[i];
      }
    }
    return out;
  };
  const std::string expected =
      "split shown 1 enabled 1 locked 0 element Layout type Horizontal\n"
      "split.list shown 1 enabled 1 locked 0 element List value -1\n"
      "split.buttons shown 1 enabled 1 locked 0 element Layout type Vertical\n"
      "settings shown 1 enabled 1 locked 0 element Frame type Titled margin 8,8\n"
      "settings.l shown 1 enabled 1 locked 0 element Layout type Vertical\n"
      "settings.l.permset shown 1 enabled 1 locked 0 element Layout type Vertical\n"
      "settings.l.permset.choice shown 1 enabled 1 locked 0 element Choice value -1 valuestr \n"
      "settings.l.permcustom shown 1 enabled 1 locked 0 element Layout type Vertical\n"
      "settings.l.permcustom.heading shown 1 enabled 1 locked 0 element Layout type Horizontal\n"
      "settings.l.permcustom.heading.allow shown 1 enabled 1 locked 0 label Allow element Static "
      "type "
      "CenteredText bold 0\n"
      "settings.l.permcustom.heading.deny shown 1 enabled 1 locked 0 label Deny element Static "
      "type "
      "CenteredText bold 0\n" +
      rowOf('s', "View the desktop") + rowOf('k', "Control desktop using keyboard") +
      rowOf('p', "Control desktop using mouse") +
      rowOf('c', "Copy and paste text in either direction") +
      "settings.l.permcustom.help shown 1 enabled 1 locked 0 label Allow can be overridden, for "
      "example by "
      "individual members of a group. Deny cannot be overridden. element Static type Detail bold "
      "0\n" +
      rowOf('q', "Bypass connection accept/reject prompt");
  EXPECT_EQ(stateTree(main), expected);

  // The paths the owner and the schemes rely on.
  EXPECT_EQ(main->find("settings.l.permcustom.s.allow.check"),
            editor.getPermcustom()->find("s.allow.check"));
  EXPECT_EQ(editor.getList(), main->find("split.list"));
  EXPECT_EQ(editor.getButtons(), main->find("split.buttons"));
  EXPECT_EQ(editor.getSettings(), main->find("settings"));
  EXPECT_EQ(editor.getLevelChoice(), main->find(kChoice));

  // "split" has the fixed height of 210 units; the list stretches beside the
  // button column; the level choice keeps its natural width at the start.
  EXPECT_EQ(main->getChildMode(editor.getSplit()), zoz::MuLayout::ModeFixed);
  EXPECT_EQ(main->getChildValue(editor.getSplit()), zoz::Zoz::scale(210));
  EXPECT_EQ(editor.getSplit()->getChildMode(editor.getList()), zoz::MuLayout::ModeStretch);
  EXPECT_EQ(editor.getPermset()->getChildMode(editor.getLevelChoice()), 16u);

  // The Allow and Deny columns share the wider caption's width.
  auto* heading = dynamic_cast<zoz::MuLayout*>(main->find("settings.l.permcustom.heading"));
  ASSERT_NE(heading, nullptr);
  const int allowWidth = main->find("settings.l.permcustom.heading.allow")->preferredWidth(1);
  const int denyWidth = main->find("settings.l.permcustom.heading.deny")->preferredWidth(1);
  EXPECT_EQ(editor.getColumnWidth(), std::max(allowWidth, denyWidth));
  EXPECT_GT(editor.getColumnWidth(), 0);
  auto* sRow = dynamic_cast<zoz::MuLayout*>(editor.getPermcustom()->find("s"));
  ASSERT_NE(sRow, nullptr);
  EXPECT_EQ(sRow->getChildValue(sRow->find("allow")), editor.getColumnWidth());
  EXPECT_EQ(sRow->getChildValue(sRow->find("deny")), editor.getColumnWidth());

  // The list's columns: the image column and the untranslated "Name".
  editor.getList()->insertRow(0);
  editor.getList()->setCell(0, 0, "user");
  editor.getList()->setCell(0, 1, "alice");
  EXPECT_EQ(editor.getList()->dumpItems(), "0:\"user\"|\"alice\"\n");
}

TEST(PermissionsEditorLayout, RowsOfAllLettersAndLettersAddedAfterQ) {
  EditorSetup s;
  // Core rows from the layout, the owner's after the help line in registry
  // order; the help line goes last once a principal is shown.
  EXPECT_EQ(rowOrder(s), "heading s k p c help l h t r w q");
  s.useScheme("alice:d");
  s.selectRow(0);
  EXPECT_EQ(rowOrder(s), "heading s k p c l h t r w q help");

  // A letter registered after the "q" row exists gets its row before "q".
  tdauth::Permissions::registerPermission('x', "Extra feature", "", nullptr);
  s.editor.addPermissionRow('x');
  tdauth::Permissions::registerPermission('y', "Another feature", "", nullptr);
  s.editor.addPermissionRow('y');
  EXPECT_EQ(rowOrder(s), "heading s k p c l h t r w x y q help");
  tdauth::Permissions::unregisterPermission('y');
  tdauth::Permissions::unregisterPermission('x');
}

TEST(PermissionsEditorLayout, ListWithoutHeaderAndAnUntranslatedNameColumn) {
  loc::Localize::instance().init({});
  plat::ConfigTestGuard guard;
  plat::Configuration::global().setParam("Locale", "de", plat::kPriorityPreference);
  {
    EditorSetup s;
    // The captions follow the locale; the list's column title does not.
    EXPECT_STREQ(s.find("settings.l.permcustom.heading.allow")->getLabel(), "Zulassen");
    zoz::MuList* list = s.editor.getList();
    EXPECT_EQ(list->getListFlags(), 0xCu);
    EXPECT_EQ(list->getCallback(), nullptr);
    auto* wvwList = dynamic_cast<zoz::MuListWvw*>(list);
    ASSERT_NE(wvwList, nullptr);
    const auto& columns = wvwList->table().columns();
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].id, 0u);
    EXPECT_EQ(columns[0].kind, wvw::WTable::kImage);
    EXPECT_EQ(columns[0].caption.get() ? std::string(columns[0].caption.get()) : "", "");
    EXPECT_EQ(columns[1].id, 1u);
    EXPECT_EQ(columns[1].kind, wvw::WTable::kText);
    EXPECT_STREQ(columns[1].caption.get(), "Name");
    EXPECT_EQ(wvwList->table().headerHeight(), 0);
  }
  plat::Configuration::global().setParam("Locale", "en", plat::kPriorityPreference);
}

TEST(PermissionsEditorLayout, CoreLetters) {
  for (char letter = 'a'; letter <= 'z'; letter++)
    EXPECT_EQ(sui::isCorePermission(letter),
              letter == 's' || letter == 'k' || letter == 'p' || letter == 'c')
        << letter;
}

// ---- Levels and check states

struct LevelCase {
  const char* stored;
  int level;
  const char* text;
  const char* boxes;
};

TEST(PermissionsEditorLevels, LevelShownByTheStoredStringForm) {
  const LevelCase cases[] = {
      {"v", 1, "View-only permissions", "s+ k- p- c- l+ h- t- r- w- q-"},
      {"d", 2, "Normal permissions", "s+ k+ p+ c+ l+ h+ t+ r+ w+ q-"},
      {"f", 3, "Administrative permissions", "s+ k+ p+ c+ l+ h+ t+ r+ w+ q+"},
      // The letters of a group spelled out, in any order, are Custom.
      {"ls", 4, "Custom permissions", "s+ k- p- c- l+ h- t- r- w- q-"},
      {"sl", 4, "Custom permissions", "s+ k- p- c- l+ h- t- r- w- q-"},
      {"chklprstw", 4, "Custom permissions", "s+ k+ p+ c+ l+ h+ t+ r+ w+ q-"},
      // The input-only group has no level of its own.
      {"i", 4, "Custom permissions", "s- k+ p+ c+ l- h- t- r- w- q-"},
      // Denied letters show only in custom mode.
      {"s!kq", 4, "Custom permissions", "s+ k! p- c- l- h- t- r- w- q!"},
      // A principal never shows "No access": an empty set is Custom.
      {"", 4, "Custom permissions", "s- k- p- c- l- h- t- r- w- q-"},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.stored);
    EditorSetup s;
    FakeScheme* scheme = s.useScheme((std::string("alice:") + c.stored).c_str());
    ASSERT_TRUE(s.selectRow(0));
    EXPECT_EQ(levelChoice(s)->getSelected(), c.level);
    EXPECT_STREQ(levelChoice(s)->getSelectedText(), c.text);
    EXPECT_EQ(levelChoice(s)->dumpItems(), kPrincipalLevels);
    EXPECT_EQ(boxes(s), c.boxes);
    const bool custom = c.level == 4;
    EXPECT_EQ(enabledBoxes(s), custom ? 20 : 0);
    EXPECT_EQ(s.find(kHelp)->isShown(), custom);
    EXPECT_TRUE(levelChoice(s)->isEnabled());
    EXPECT_EQ(s.editor.getCurrentPermissions(), &scheme->principals[0]->permissions);
    // Showing writes nothing.
    EXPECT_TRUE(scheme->saves.empty());
    EXPECT_STREQ(scheme->principals[0]->permissions.toString(), c.stored);
  }
}

TEST(PermissionsEditorLevels, ChoosingALevelWritesItsStringFormIntoThePrincipal) {
  EditorSetup s;
  FakeScheme* scheme = s.useScheme("alice:v,%staff:d");
  ASSERT_TRUE(s.selectRow(1));

  // Custom keeps the letters and spells the set out.
  ASSERT_TRUE(s.chooseLevel(4));
  EXPECT_STREQ(scheme->principals[1]->permissions.toString(), "chklprstw");
  EXPECT_EQ(scheme->value, "alice:v,%staff:chklprstw");
  EXPECT_EQ(boxes(s), "s+ k+ p+ c+ l+ h+ t+ r+ w+ q-");
  EXPECT_EQ(enabledBoxes(s), 20);
  EXPECT_TRUE(s.find(kHelp)->isShown());
  EXPECT_EQ(rowOrder(s), "heading s k p c l h t r w q help");

  // The standard levels store their group letter literally.
  const struct {
    int level;
    const char* form;
    const char* boxes;
  } levels[] = {
      {1, "v", "s+ k- p- c- l+ h- t- r- w- q-"},
      {3, "f", "s+ k+ p+ c+ l+ h+ t+ r+ w+ q+"},
      {2, "d", "s+ k+ p+ c+ l+ h+ t+ r+ w+ q-"},
  };
  for (const auto& l : levels) {
    ASSERT_TRUE(s.chooseLevel(l.level));
    EXPECT_STREQ(scheme->principals[1]->permissions.toString(), l.form);
    EXPECT_EQ(boxes(s), l.boxes);
    EXPECT_EQ(enabledBoxes(s), 0);
    EXPECT_FALSE(s.find(kHelp)->isShown());
  }
  EXPECT_EQ(scheme->value, "alice:v,%staff:d");
  // Each change saved the changed row, with no letter for a whole level.
  EXPECT_EQ(scheme->saves, (std::vector<std::string>{"1*", "1*", "1*", "1*"}));
  // The other principal is untouched.
  EXPECT_STREQ(scheme->principals[0]->permissions.toString(), "v");
}

TEST(PermissionsEditorLevels, AllowAndDenyOfALetterExcludeEachOther) {
  EditorSetup s;
  FakeScheme* scheme = s.useScheme("alice:sk");
  ASSERT_TRUE(s.selectRow(0));
  ASSERT_EQ(levelChoice(s)->getSelected(), 4);
  tdauth::Permissions& set = scheme->principals[0]->permissions;

  const struct {
    char letter;
    bool deny;
    bool on;
    tdauth::Permissions::Slot slot;
    const char* form;
    const char* boxes;
  } steps[] = {
      // Deny on an allowed letter denies it; Allow shows off.
      {'k', true, true, tdauth::Permissions::kDenied, "s!k", "s+ k! p- c-"},
      // Deny off leaves it unset.
      {'k', true, false, tdauth::Permissions::kUnset, "s", "s+ k- p- c-"},
      // Allow on a denied letter allows it; Deny shows off.
      {'p', true, true, tdauth::Permissions::kDenied, "s!p", "s+ k- p! c-"},
      {'p', false, true, tdauth::Permissions::kAllowed, "ps", "s+ k- p+ c-"},
      // Allow off leaves it unset.
      {'s', false, false, tdauth::Permissions::kUnset, "p", "s- k- p+ c-"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(1, step.letter) + (step.deny ? " deny " : " allow ") +
                 (step.on ? "on" : "off"));
    ASSERT_TRUE(s.clickBox(step.letter, step.deny, step.on));
    EXPECT_EQ(set.getSlot(step.letter), step.slot);
    EXPECT_STREQ(set.toString(), step.form);
    EXPECT_EQ(boxes(s).substr(0, 11), step.boxes);
    EXPECT_EQ(scheme->saves.back(), std::string("0") + step.letter);
    // Still custom, every box still sensitive.
    EXPECT_EQ(levelChoice(s)->getSelected(), 4);
    EXPECT_EQ(enabledBoxes(s), 20);
  }
  EXPECT_EQ(scheme->value, "alice:p");
}

TEST(PermissionsEditorLevels, LockedAndReadOnlyRows) {
  {
    EditorSetup s;
    FakeScheme* scheme = s.useScheme("alice:s");
    scheme->locked = true;
    ASSERT_TRUE(s.selectRow(0));
    EXPECT_EQ(levelChoice(s)->getSelected(), 4);
    EXPECT_TRUE(levelChoice(s)->getFlags() & zoz::MuElement::kLocked);
    EXPECT_EQ(lockedBoxes(s), 20);
    // Nothing the user does reaches the set.
    EXPECT_FALSE(s.clickBox('k', false, true));
    EXPECT_FALSE(s.chooseLevel(2));
    EXPECT_STREQ(scheme->principals[0]->permissions.toString(), "s");
    EXPECT_TRUE(scheme->saves.empty());
    EXPECT_TRUE(s.editor.isSchemeLocked());
  }
  {
    EditorSetup s;
    FakeScheme* scheme = s.useScheme("alice:s");
    scheme->editable = false;
    ASSERT_TRUE(s.selectRow(0));
    EXPECT_FALSE(levelChoice(s)->isEnabled());
    EXPECT_EQ(enabledBoxes(s), 0);
    EXPECT_EQ(lockedBoxes(s), 0);
    EXPECT_FALSE(s.editor.isSchemeLocked());
  }
}

TEST(PermissionsEditorLevels, DeselectingDisablesEverythingAndOffersNoAccess) {
  EditorSetup s;
  FakeScheme* scheme = s.useScheme("alice:s,bob:d");
  ASSERT_TRUE(s.selectRow(0));
  ASSERT_EQ(enabledBoxes(s), 20);
  ASSERT_TRUE(s.selectRow(-1));
  EXPECT_EQ(s.editor.getCurrentPermissions(), nullptr);
  EXPECT_FALSE(levelChoice(s)->isEnabled());
  EXPECT_EQ(levelChoice(s)->dumpItems(), kAllLevels);
  EXPECT_EQ(enabledBoxes(s), 0);
  EXPECT_FALSE(s.find(kHelp)->isShown());
  // The values stay as they were.
  EXPECT_EQ(boxes(s), "s+ k- p- c- l- h- t- r- w- q-");
  EXPECT_EQ(scheme->buttonUpdates.back(), sui::GlobalIndex);
  EXPECT_EQ(s.editor.getSelectedIndex(), sui::GlobalIndex);

  // Selecting another row shows it, with the principal's items again.
  ASSERT_TRUE(s.selectRow(1));
  EXPECT_EQ(levelChoice(s)->getSelected(), 2);
  EXPECT_EQ(levelChoice(s)->dumpItems(), kPrincipalLevels);
  EXPECT_EQ(scheme->buttonUpdates.back(), 1);
}

TEST(PermissionsEditorLevels, NoSchemeLeavesNothingToEdit) {
  // A custom principal is shown with every box sensitive; then the editor
  // loses its scheme: the list is empty, so the settings may not keep
  // offering the old principal's level and boxes.
  EditorSetup s;
  FakeScheme* scheme = s.useScheme("alice:s!k");
  ASSERT_TRUE(s.selectRow(0));
  ASSERT_EQ(enabledBoxes(s), 20);
  s.editor.setScheme(nullptr);
  EXPECT_EQ(s.editor.getCurrentPermissions(), nullptr);
  EXPECT_FALSE(levelChoice(s)->isEnabled());
  EXPECT_EQ(levelChoice(s)->dumpItems(), kAllLevels);
  EXPECT_EQ(enabledBoxes(s), 0);
  EXPECT_FALSE(s.find(kHelp)->isShown());
  EXPECT_FALSE(s.clickBox('k', true, false));
  EXPECT_STREQ(scheme->principals[0]->permissions.toString(), "s!k");
}

TEST(PermissionsEditorLevels, DumpOfTheSettingsWithACustomPrincipalSelected) {
  EditorSetup s;
  s.useScheme("alice:s!k,%staff:v");
  ASSERT_TRUE(s.selectRow(0));
  EXPECT_EQ(
      stateTree(s.editor.getPermset()),
      "choice shown 1 enabled 1 locked 0 element Choice value 4 valuestr Custom permissions\n");
  EXPECT_EQ(s.editor.getList()->dump().substr(s.editor.getList()->dump().find("element")),
            "element List\nvalue 0\n");
  EXPECT_EQ(s.editor.getList()->dumpItems(), "0:\"user\"|\"alice\"\n1:\"group\"|\"staff\"\n");
  const std::string tree = stateTree(s.editor.getPermcustom()->find("k"));
  EXPECT_EQ(
      tree,
      "allow shown 1 enabled 1 locked 0 element Layout type Horizontal\n"
      "allow spacer\n"
      "allow.check shown 1 enabled 1 locked 0 element Check type Normal value 0 indeterminate 0\n"
      "allow spacer\n"
      "deny shown 1 enabled 1 locked 0 element Layout type Horizontal\n"
      "deny spacer\n"
      "deny.check shown 1 enabled 1 locked 0 element Check type Normal value 1 indeterminate 0\n"
      "deny spacer\n"
      "name shown 1 enabled 1 locked 0 label Control desktop using keyboard element Static type "
      "LeftText "
      "bold 0\n");
}

// ---- Rows, buttons and the registry (the scheme side)

TEST(PermissionsEditorRows, InsertAndRemoveCheckTheirBounds) {
  EditorSetup s;
  FakeScheme* scheme = s.useScheme("");
  s.editor.insertRow(0, "a", "user");
  s.editor.insertRow(1, "b", "group");
  s.editor.insertRow(1, "c", "user");
  EXPECT_EQ(s.editor.getList()->dumpItems(),
            "0:\"user\"|\"a\"\n1:\"user\"|\"c\"\n2:\"group\"|\"b\"\n");
  EXPECT_EQ(s.editor.getSchemeStart(), 0);
  EXPECT_EQ(s.editor.getSchemeEndIndex(), 3);

  auto failure = [](auto call) -> std::string {
    try {
      call();
    } catch (const plat::AssertionFail& e) {
      return e.expression();
    }
    return "no failure";
  };
  EXPECT_EQ(failure([&] { s.editor.insertRow(4, "x", "user"); }), "index <= schemeEndIndex");
  EXPECT_EQ(failure([&] { s.editor.insertRow(-1, "x", "user"); }), "index >= 0");
  EXPECT_EQ(failure([&] { s.editor.removeRow(-1); }), "index >= 0");
  EXPECT_EQ(failure([&] { s.editor.removeRow(3); }), "index < schemeEndIndex - schemeStart");
  EXPECT_EQ(s.editor.getSchemeEndIndex(), 3);
  s.editor.insertRow(3, "d", "user");
  EXPECT_EQ(s.editor.getSchemeEndIndex(), 4);
  EXPECT_EQ(s.editor.getList()->rowCount(), 4);
  (void)scheme;
}

TEST(PermissionsEditorRows, RemovingSelectsTheRowBeforeThroughTheEditor) {
  EditorSetup s;
  FakeScheme* scheme = s.useScheme("a:v,b:d,c:f");
  // Removing the last of three (selected) selects the one before it, and the
  // set shown is that principal's.
  ASSERT_TRUE(s.selectRow(2));
  ASSERT_TRUE(s.act("split.buttons.remove", "click", nullptr));
  EXPECT_EQ(scheme->buttons, std::vector<std::string>{"remove"});
  EXPECT_EQ(s.editor.getList()->getSelected(), 1);
  EXPECT_EQ(s.editor.getSelectedIndex(), 1);
  EXPECT_EQ(s.editor.getCurrentPermissions(), &scheme->principals[1]->permissions);
  EXPECT_EQ(levelChoice(s)->getSelected(), 2);
  EXPECT_EQ(scheme->buttonUpdates.back(), 1);
  EXPECT_EQ(scheme->value, "a:v,b:d");

  // A change now lands in the highlighted principal.
  ASSERT_TRUE(s.chooseLevel(3));
  EXPECT_EQ(scheme->value, "a:v,b:f");

  // Removing the first row leaves nothing selected and nothing to edit.
  ASSERT_TRUE(s.selectRow(0));
  ASSERT_TRUE(s.act("split.buttons.remove", "click", nullptr));
  EXPECT_EQ(s.editor.getList()->getSelected(), -1);
  EXPECT_EQ(s.editor.getCurrentPermissions(), nullptr);
  EXPECT_EQ(scheme->buttonUpdates.back(), sui::GlobalIndex);
  EXPECT_FALSE(levelChoice(s)->isEnabled());
  EXPECT_FALSE(s.find("split.buttons.remove")->isEnabled());
  EXPECT_EQ(s.editor.getList()->dumpItems(), "0:\"user\"|\"b\"\n");
  EXPECT_EQ(scheme->value, "b:f");
}

TEST(PermissionsEditorRows, AddedPrincipalIsSelectedAndEdited) {
  EditorSetup s;
  FakeScheme* scheme = s.useScheme("a:v");
  ASSERT_TRUE(s.act("split.buttons.add", "click", nullptr));
  EXPECT_EQ(s.editor.getList()->getSelected(), 1);
  EXPECT_EQ(s.editor.getCurrentPermissions(), &scheme->principals[1]->permissions);
  EXPECT_EQ(levelChoice(s)->getSelected(), 2);
  EXPECT_EQ(scheme->value, "a:v,new1:d");
}

TEST(PermissionsEditorRows, ButtonsOfTheScheme) {
  EditorSetup s;
  FakeScheme* scheme = s.useScheme("a:v");
  zoz::MuLayout* buttons = s.editor.getButtons();
  EXPECT_TRUE(buttons->isShown());
  EXPECT_EQ(buttons->getChildCount(), 2);
  // Nothing is selected after the load: the scheme disabled "remove".
  EXPECT_FALSE(buttons->find("remove")->isEnabled());

  // An id that exists keeps its button and label and does not show a hidden
  // column.
  buttons->setShown(false);
  s.editor.addButton("add", "Other", "Other tip");
  EXPECT_EQ(buttons->getChildCount(), 2);
  EXPECT_STREQ(buttons->find("add")->getLabel(), "Add...");
  EXPECT_FALSE(buttons->isShown());
  s.editor.addButton("extra", "Extra", nullptr);
  EXPECT_TRUE(buttons->isShown());
  EXPECT_EQ(buttons->getChildCount(), 3);

  // An unknown id changes nothing.
  const std::string before = stateTree(buttons);
  s.editor.setControlEnabled("nothing", false);
  EXPECT_EQ(stateTree(buttons), before);
  s.editor.setControlEnabled("add", false);
  EXPECT_FALSE(buttons->find("add")->isEnabled());
  s.editor.setControlEnabled("add", true);

  // Activation reaches the scheme only on one of its rows.
  s.editor.getList()->notify(s.editor.getList(), zoz::kNotifyRowActivated);
  EXPECT_EQ(scheme->activations, 0);
  ASSERT_TRUE(s.selectRow(0));
  s.editor.getList()->notify(s.editor.getList(), zoz::kNotifyRowActivated);
  EXPECT_EQ(scheme->activations, 1);

  // Only clicks on the column's buttons reach the scheme.
  ASSERT_TRUE(s.act("split.buttons.extra", "click", nullptr));
  ASSERT_TRUE(s.act(kChoice, "click", nullptr));
  s.editor.onClick(s.editor.getList());
  EXPECT_EQ(scheme->buttons, std::vector<std::string>{"extra"});

  // No scheme: an empty list, no buttons, nothing reaches the old scheme.
  s.editor.setScheme(nullptr);
  EXPECT_EQ(s.editor.getCurrentScheme(), nullptr);
  EXPECT_EQ(s.editor.getList()->rowCount(), 0);
  EXPECT_EQ(buttons->getChildCount(), 0);
  EXPECT_FALSE(buttons->isShown());
  s.editor.getList()->notify(s.editor.getList(), zoz::kNotifyRowActivated);
  s.editor.onClick(s.editor.getList());
  EXPECT_EQ(scheme->activations, 1);
  EXPECT_EQ(scheme->buttons, std::vector<std::string>{"extra"});

  // Made current again, it loads its rows again.
  s.editor.setScheme(scheme);
  EXPECT_EQ(s.editor.getList()->dumpItems(), "0:\"user\"|\"a\"\n");
  EXPECT_EQ(buttons->getChildCount(), 2);
}

TEST(PermissionsEditorRegistry, SchemesByNameAndAlias) {
  std::vector<std::string> deaths;
  {
    EditorSetup s;
    auto* system = new FakeScheme(&s.editor, "a:d", &deaths, "System");
    auto* cloud = new FakeScheme(&s.editor, "b:v", &deaths, "CloudSso");
    auto* unnamed = new FakeScheme(&s.editor, "", &deaths, "(null)");
    s.editor.addScheme("System", system);
    s.editor.addScheme("CloudSso", cloud);
    s.editor.addScheme(nullptr, unnamed);

    // Without aliases nothing is found, even by a registered name.
    EXPECT_EQ(s.editor.findScheme("System"), nullptr);
    s.editor.setSchemeAlias("sys", "System");
    s.editor.setSchemeAlias("sso", "CloudSso");
    s.editor.setSchemeAlias("gone", "Nothing");
    EXPECT_EQ(s.editor.findScheme("sys"), system);
    EXPECT_EQ(s.editor.findScheme("sso"), cloud);
    EXPECT_EQ(s.editor.findScheme("gone"), nullptr);
    s.editor.setSchemeAlias("sys", "CloudSso");
    EXPECT_EQ(s.editor.findScheme("sys"), cloud);

    EXPECT_FALSE(s.editor.isSchemeLocked());
    s.editor.setScheme(cloud);
    cloud->locked = true;
    EXPECT_TRUE(s.editor.isSchemeLocked());

    // A name registered again keeps the later scheme; the earlier is deleted.
    auto* system2 = new FakeScheme(&s.editor, "", &deaths, "System2");
    s.editor.addScheme("System", system2);
    EXPECT_EQ(deaths, std::vector<std::string>{"System"});
    s.editor.setSchemeAlias("sys", "System");
    EXPECT_EQ(s.editor.findScheme("sys"), system2);
    deaths.clear();
  }
  // The editor deletes its schemes in name order, a null name first.
  EXPECT_EQ(deaths, (std::vector<std::string>{"(null)", "CloudSso", "System2"}));
}

TEST(PermissionsEditorRegistry, ReplacingTheCurrentSchemeLeavesNoneCurrent) {
  std::vector<std::string> deaths;
  EditorSetup s;
  auto* first = new FakeScheme(&s.editor, "a:d", &deaths, "first");
  s.editor.addScheme("System", first);
  s.editor.setScheme(first);
  ASSERT_TRUE(s.selectRow(0));
  s.editor.addScheme("System", new FakeScheme(&s.editor, "", &deaths, "second"));
  EXPECT_EQ(deaths, std::vector<std::string>{"first"});
  EXPECT_EQ(s.editor.getCurrentScheme(), nullptr);
  EXPECT_EQ(s.editor.getCurrentPermissions(), nullptr);
  EXPECT_EQ(s.editor.getList()->rowCount(), 0);
}

// ---- A list longer than its view

// A scheme that selects each row as it goes in, as the main dialog's row
// insertion does, and then leaves row `keep` selected (-1: none).
class SelectingScheme : public FakeScheme {
public:
  SelectingScheme(sui::PermissionsEditor& editor, std::string value, int keep)
      : FakeScheme(&editor, std::move(value)), editor_(editor), keep_(keep) {}
  void load() override {
    FakeScheme::load();
    for (int row = 0; row < editor_.getList()->rowCount(); row++)
      editor_.getList()->setSelected(row);
    editor_.selectRow(keep_);
  }

private:
  sui::PermissionsEditor& editor_;
  int keep_;
};

TEST(PermissionsEditorRows, AFilledListShowsItsFirstRowsOrScrollsJustToTheSelectedOne) {
  std::string thirty;
  for (int i = 0; i < 30; i++)
    thirty += (i ? ",zq" : "zq") + std::to_string(100 + i) + ":d";
  const struct {
    int keep;
    bool atTop;
  } cases[] = {{-1, true}, {3, true}, {25, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keep);
    EditorSetup s;
    auto* scheme = new SelectingScheme(s.editor, thirty, c.keep);
    s.editor.addScheme("System", scheme);
    s.editor.setScheme(scheme);
    zoz::MuList* list = s.editor.getList();
    const wvw::WTable& table = dynamic_cast<zoz::MuListWvw*>(list)->table();
    ASSERT_EQ(list->rowCount(), 30);
    ASSERT_GT(table.visibleRows(), 3);
    ASSERT_LT(table.visibleRows(), 26);
    EXPECT_EQ(list->getSelected(), c.keep);
    if (c.atTop) {
      EXPECT_EQ(table.firstVisibleRow(), 0);
    } else {
      // The selected row is the last one in view.
      EXPECT_EQ(table.firstVisibleRow(), c.keep - table.visibleRows() + 1);
    }
  }
}

}  // namespace
