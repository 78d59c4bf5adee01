// The System scheme in the headless editor: loading the Permissions
// parameter (sorted rows, icons, a value that does not parse, a policy value
// that locks it), saving, removing (the selection goes to the row before) and
// adding through its dialog (canonical names, duplicates, refused names),
// round trips of the stored value, and each name looked up once.
#include "smisc/PermissionsSchemeSystemAuth.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <strings.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plat/ConfigParameter.h"
#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"
#include "plat/Exception.h"
#include "smisc/NameResolverSystemAuth.h"
#include "smisc/PermissionsControl.h"
#include "smisc/SystemAuthAddDlg.h"
#include "sui/tests/SchemeHostTestUtil.h"
#include "zoz/MuChoice.h"
#include "zoz/MuEdit.h"

namespace {

using smisc::PermissionsSchemeSystemAuth;
using suitest::act;
using suitest::ChangeCounter;
using suitest::isRegistered;

// A machine with the users alice (uid 1000) and bob and the groups staff
// and admins; it counts the display names it is asked for.
class TestResolver : public sysauth::SecurityPrincipal::NameResolver {
public:
  TestResolver() { sysauth::SecurityPrincipal::setNameResolver(this); }
  ~TestResolver() override { sysauth::SecurityPrincipal::setNameResolver(nullptr); }

  std::optional<std::string> resolveDisplayName(const char* name, const char*, bool isGroup) override {
    const std::string n = name ? name : "";
    asked[(isGroup ? "%" : "") + n]++;
    if (isGroup)
      return n == "staff" || n == "admins" ? n : "Unknown group (" + n + ")";
    if (n == "alice")
      return std::string("Alice Smith (alice)");
    if (n == "bob")
      return std::string("Bob Jones (bob)");
    return "Unknown user (" + n + ")";
  }
  std::string canonicalName(const char* name, bool isGroup) override {
    const std::string n = name ? name : "";
    if (!isGroup && n == "1000")
      return "alice";
    if (n == "odd")
      return "o:dd";  // a name the list could not carry
    return n;
  }

  std::map<std::string, int> asked;
};


// The scheme current in the headless editor, over the global Permissions
// parameter holding `value` at preference priority (and `policy` at policy
// priority when given).
struct SystemScheme {
  explicit SystemScheme(const char* value, const char* policy = nullptr) {
    smisc::permissionsParam().setParam(value, plat::kPriorityPreference);
    if (policy)
      smisc::permissionsParam().setParam(policy, plat::kPriorityPolicy);
    scheme = host.use("System", std::make_unique<PermissionsSchemeSystemAuth>(&host.editor));
  }
  std::string value() const { return smisc::permissionsParam().getValue(); }
  // Opens the add dialog and leaves it as the user would.
  smisc::SystemAuthAddDlg* openAdd() {
    EXPECT_TRUE(host.click("add"));
    return scheme->getAddDialog();
  }
  void add(const char* name, bool group = false) {
    smisc::SystemAuthAddDlg* dlg = openAdd();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(act(dlg->getDialog(), "type", "select", group ? "1" : "0"));
    ASSERT_TRUE(act(dlg->getDialog(), "name", "settext", name));
    ASSERT_TRUE(act(dlg->getDialog(), "buttons.ok", "click"));
    host.runDeferred();
  }

  plat::ConfigTestGuard guard;
  TestResolver resolver;
  suitest::SchemeHostSetup host{&plat::Configuration::global()};
  PermissionsSchemeSystemAuth* scheme = nullptr;
};

TEST(PermissionsSchemeSystemAuth, LoadsUsersAboveGroupsSortedByDisplayNameWithNothingSelected) {
  SystemScheme s("%staff:d,bob:v,alice:f,%admins:f,carol:s");
  EXPECT_EQ(s.host.rows(),
            "Alice Smith (alice)|user,Bob Jones (bob)|user,Unknown user (carol)|user,admins|group,staff|group");
  EXPECT_EQ(s.host.editor.getSelectedIndex(), sui::GlobalIndex);
  EXPECT_EQ(s.host.editor.getCurrentPermissions(), nullptr);
  EXPECT_FALSE(s.scheme->isLocked());
  EXPECT_EQ(suitest::stateTree(s.host.editor.getButtons()),
            "add shown 1 enabled 1 locked 0 label &Add... element Button type Normal\n"
            "remove shown 1 enabled 0 locked 0 label &Remove element Button type Normal\n");
  // Loading alone stores nothing.
  EXPECT_EQ(s.value(), "%staff:d,bob:v,alice:f,%admins:f,carol:s");
}

TEST(PermissionsSchemeSystemAuth, AValueThatDoesNotParseShowsAnEmptyListAndStaysUntilTheNextSave) {
  // The last is the single sign-on scheme's three-field form.
  for (const char* value : {"alice:F", "alice:f,bob:sk!1", "%staff:?", "alice:Alice Smith:f"}) {
    SCOPED_TRACE(value);
    SystemScheme s(value);
    EXPECT_EQ(s.host.rows(), "");
    EXPECT_EQ(s.scheme->getPrincipals().size(), 0);
    EXPECT_NE(s.host.button("add"), nullptr);
    EXPECT_NE(s.host.button("remove"), nullptr);
    EXPECT_TRUE(s.host.button("add")->isEnabled());
    EXPECT_FALSE(s.host.button("remove")->isEnabled());
    EXPECT_EQ(s.host.editor.getSelectedIndex(), sui::GlobalIndex);
    EXPECT_EQ(s.value(), value);
    // The load reports it; a save of the (empty) list does not change that,
    // the next load of the saved value does.
    EXPECT_FALSE(s.scheme->readWholeValue());
    s.scheme->save(0, 0);
    EXPECT_FALSE(s.scheme->readWholeValue());
    s.host.editor.setScheme(s.scheme);
    EXPECT_TRUE(s.scheme->readWholeValue());
  }
}

// However many principals come before the bad piece, none is looked up:
// a long list with one bad entry is refused at once.
TEST(PermissionsSchemeSystemAuth, AValueThatDoesNotParseLooksUpNoName) {
  std::string value;
  for (int i = 0; i < 5000; ++i)
    value += "user" + std::to_string(i) + ":f,";
  value += "bad:Q,alice:f";
  SystemScheme s(value.c_str());
  EXPECT_EQ(s.host.rows(), "");
  EXPECT_TRUE(s.resolver.asked.empty());
  EXPECT_EQ(s.value(), value);
}

TEST(PermissionsSchemeSystemAuth, AnEmptyParameterShowsNoPrincipals) {
  SystemScheme s("");
  EXPECT_EQ(s.host.rows(), "");
  EXPECT_TRUE(s.host.button("add")->isEnabled());
}

TEST(PermissionsSchemeSystemAuth, APolicyValueLocksTheSchemeWhateverIsSelected) {
  SystemScheme s("bob:v", "alice:f,%staff:d");
  EXPECT_EQ(s.host.rows(), "Alice Smith (alice)|user,staff|group");
  EXPECT_TRUE(s.scheme->isLocked());
  EXPECT_TRUE(s.host.editor.isSchemeLocked());
  for (int row : {-1, 0, 1}) {
    SCOPED_TRACE(row);
    s.host.editor.selectRow(row);
    EXPECT_FALSE(s.host.button("add")->isEnabled());
    EXPECT_FALSE(s.host.button("remove")->isEnabled());
  }
  bool locked = false;
  bool editable = true;
  EXPECT_EQ(s.scheme->getPermissions(1, &locked, &editable), &s.scheme->getPrincipals().get(1).permissions);
  EXPECT_TRUE(locked);
  EXPECT_TRUE(editable);
  // The disabled buttons refuse the user's click.
  EXPECT_FALSE(s.host.click("remove"));
  EXPECT_FALSE(s.host.click("add"));
  // A save cannot outrank the policy.
  s.scheme->save(0, 0);
  EXPECT_EQ(s.value(), "alice:f,%staff:d");
}

TEST(PermissionsSchemeSystemAuth, AnUnlockedSchemeHandsOutItsSetsUnlocked) {
  SystemScheme s("alice:f");
  bool locked = true;
  bool editable = false;
  EXPECT_EQ(s.scheme->getPermissions(0, &locked, &editable), &s.scheme->getPrincipals().get(0).permissions);
  EXPECT_FALSE(locked);
  EXPECT_FALSE(editable);  // left as the caller set it
}

TEST(PermissionsSchemeSystemAuth, ChangesInTheEditorAreStoredAsAPrincipalListAtPreferencePriority) {
  SystemScheme s("bob:v,alice:f,%staff:d");
  ChangeCounter changes(smisc::permissionsParam());
  ASSERT_TRUE(s.host.selectRow(1));
  // The level choice of the editor: Normal for bob.
  ASSERT_TRUE(act(s.host.dialog.get(), "main.settings.l.permset.choice", "select", "2"));
  EXPECT_EQ(s.value(), "alice:f,bob:d,%staff:d");
  EXPECT_EQ(changes.priorities, std::vector<int>{plat::kPriorityPreference});
  EXPECT_EQ(smisc::permissionsParam().getPriority(), plat::kPriorityPreference);
}

TEST(PermissionsSchemeSystemAuth, RemoveDeletesTheSelectedPrincipalAndTheRowBeforeBecomesTheEditedOne) {
  SystemScheme s("alice:f,bob:v,carol:s!k");
  ASSERT_TRUE(s.host.selectRow(2));
  ASSERT_TRUE(s.host.click("remove"));
  EXPECT_EQ(s.host.rows(), "Alice Smith (alice)|user,Bob Jones (bob)|user");
  EXPECT_EQ(s.value(), "alice:f,bob:v");
  // The highlighted row and the principal being edited are the same one.
  EXPECT_EQ(s.host.list()->getSelected(), 1);
  EXPECT_EQ(s.host.editor.getSelectedIndex(), 1);
  EXPECT_EQ(s.host.editor.getCurrentPermissions(), &s.scheme->getPrincipals().get(1).permissions);
  EXPECT_EQ(s.host.editor.getLevelChoice()->getSelected(), sui::PermissionsEditor::kViewOnly);
  EXPECT_TRUE(s.host.button("remove")->isEnabled());

  // The first row: nothing is selected and "remove" is disabled.
  ASSERT_TRUE(s.host.selectRow(0));
  ASSERT_TRUE(s.host.click("remove"));
  EXPECT_EQ(s.host.rows(), "Bob Jones (bob)|user");
  EXPECT_EQ(s.value(), "bob:v");
  EXPECT_EQ(s.host.list()->getSelected(), -1);
  EXPECT_EQ(s.host.editor.getCurrentPermissions(), nullptr);
  EXPECT_FALSE(s.host.button("remove")->isEnabled());

  // Without a selection "remove" changes nothing.
  ChangeCounter changes(smisc::permissionsParam());
  s.scheme->onButton("remove");
  s.scheme->onButton("other");
  s.scheme->onButton(nullptr);
  EXPECT_EQ(s.host.rows(), "Bob Jones (bob)|user");
  EXPECT_TRUE(changes.priorities.empty());

  // The last principal: the empty list is stored.
  ASSERT_TRUE(s.host.selectRow(0));
  ASSERT_TRUE(s.host.click("remove"));
  EXPECT_EQ(s.host.rows(), "");
  EXPECT_EQ(s.value(), "");
}

TEST(PermissionsSchemeSystemAuth, AddOpensAModalDialogOverTheEditorsDialogAndReturnsAtOnce) {
  SystemScheme s("bob:v");
  smisc::SystemAuthAddDlg* dlg = s.openAdd();
  ASSERT_NE(dlg, nullptr);
  EXPECT_TRUE(dlg->getDialog()->isShown());
  EXPECT_TRUE(dlg->getDialog()->getDialogFlags() & zoz::MuDialog::Modal);
  EXPECT_FALSE(dlg->getDialog()->getDialogFlags() & zoz::MuDialog::RunModal);
  EXPECT_EQ(s.host.editor.principalsAdded, 0);
  EXPECT_EQ(s.host.rows(), "Bob Jones (bob)|user");
}

TEST(PermissionsSchemeSystemAuth, OkAddsTheCanonicalNameWithDefaultPermissionsAndSelectsIt) {
  SystemScheme s("bob:v,%staff:f");
  ChangeCounter changes(smisc::permissionsParam());
  smisc::SystemAuthAddDlg* dlg = s.openAdd();
  zoz::MuDialog* window = dlg->getDialog();
  ASSERT_TRUE(act(window, "name", "settext", "1000"));
  ASSERT_TRUE(act(window, "buttons.ok", "click"));
  EXPECT_EQ(s.host.rows(), "Alice Smith (alice)|user,Bob Jones (bob)|user,staff|group");
  EXPECT_EQ(s.value(), "alice:d,bob:v,%staff:f");
  EXPECT_EQ(changes.priorities, std::vector<int>{plat::kPriorityPreference});
  EXPECT_EQ(s.host.editor.getSelectedIndex(), 0);
  EXPECT_EQ(s.host.editor.getCurrentPermissions(), &s.scheme->getPrincipals().get(0).permissions);
  EXPECT_EQ(s.host.editor.principalsAdded, 1);
  // The dialog is let go at once and deleted from the main loop later.
  EXPECT_EQ(s.scheme->getAddDialog(), nullptr);
  EXPECT_FALSE(window->isShown());
  EXPECT_TRUE(isRegistered(window));
  s.host.runDeferred();
  EXPECT_FALSE(isRegistered(window));

  // A group.
  s.add("admins", true);
  EXPECT_EQ(s.host.rows(), "Alice Smith (alice)|user,Bob Jones (bob)|user,admins|group,staff|group");
  EXPECT_EQ(s.value(), "alice:d,bob:v,%admins:d,%staff:f");
  EXPECT_EQ(s.host.editor.getSelectedIndex(), 2);
  EXPECT_EQ(s.host.editor.principalsAdded, 2);
}

TEST(PermissionsSchemeSystemAuth, AListedNameAndKindSelectsItsRowAndStoresNothing) {
  SystemScheme s("bob:v,alice:s,%staff:f");
  ChangeCounter changes(smisc::permissionsParam());
  s.add("bob");
  EXPECT_EQ(s.host.rows(), "Alice Smith (alice)|user,Bob Jones (bob)|user,staff|group");
  EXPECT_EQ(s.host.editor.getSelectedIndex(), 1);
  EXPECT_EQ(s.host.editor.principalsAdded, 1);
  // Through its canonical name too.
  s.add("1000");
  EXPECT_EQ(s.host.editor.getSelectedIndex(), 0);
  EXPECT_TRUE(changes.priorities.empty());
  EXPECT_EQ(s.value(), "bob:v,alice:s,%staff:f");
  // Names compare exactly; the same name as the other kind is another entry.
  s.add("Bob");
  s.add("bob", true);
  // (This machine's resolver calls the group bob "Unknown group (bob)".)
  EXPECT_EQ(s.value(), "alice:s,bob:v,Bob:d,%staff:f,%bob:d");
  EXPECT_EQ(s.scheme->getPrincipals().size(), 5);
}

TEST(PermissionsSchemeSystemAuth, CancelEscapeAndTheWindowsCloseAddNothing) {
  for (int how = 0; how < 3; how++) {
    SCOPED_TRACE(how);
    SystemScheme s("bob:v");
    smisc::SystemAuthAddDlg* dlg = s.openAdd();
    zoz::MuDialog* window = dlg->getDialog();
    ASSERT_TRUE(act(window, "name", "settext", "alice"));
    if (how == 0)
      ASSERT_TRUE(act(window, "buttons.cancel", "click"));
    else if (how == 1)
      window->handleKey(zoz::MuDialog::KeyEscape);
    else
      window->close();
    EXPECT_EQ(s.host.rows(), "Bob Jones (bob)|user");
    EXPECT_EQ(s.value(), "bob:v");
    EXPECT_EQ(s.host.editor.principalsAdded, 0);
    EXPECT_EQ(s.scheme->getAddDialog(), nullptr);
    s.host.runDeferred();
    EXPECT_FALSE(isRegistered(window));
  }
}

TEST(PermissionsSchemeSystemAuth, NamesTheListCannotCarryAreNotAdded) {
  SystemScheme s("bob:v");
  for (const char* name : {"a:b", "a,b", "%staff", ""}) {
    SCOPED_TRACE(name);
    smisc::SystemAuthAddDlg* dlg = s.openAdd();
    ASSERT_TRUE(act(dlg->getDialog(), "name", "settext", name));
    // OK is disabled: neither its click nor Return gets through.
    EXPECT_FALSE(act(dlg->getDialog(), "buttons.ok", "click"));
    dlg->getDialog()->handleKey(zoz::MuDialog::KeyReturn);
    EXPECT_TRUE(dlg->getDialog()->isShown());
    // Even when the dialog is left as accepted, the scheme keeps the name out.
    dlg->onClick(dlg->getButtons().getElement(zoz::MuButtonBar::Ok, nullptr));
    EXPECT_EQ(s.scheme->getAddDialog(), nullptr);
    s.host.runDeferred();
  }
  EXPECT_EQ(s.value(), "bob:v");
  EXPECT_EQ(s.host.rows(), "Bob Jones (bob)|user");
  // A canonical name that the list could not carry: the name as typed.
  s.add("odd");
  EXPECT_EQ(s.value(), "bob:v,odd:d");
}

TEST(PermissionsSchemeSystemAuth, EveryNameTheDialogAcceptsIsStoredInAValueThatLoadsAgain) {
  const char* const names[] = {" ",   "*",      "a b",   "Jürgen", "x!y", "-5",     "4294967296",
                               "a%",  "名前",   "semi;", "tab\tin", "q",   "f!q",    "\"quoted\"",
                               "a=b", "user.1", "d",     "v",      "~",   "back\\"};
  SystemScheme s("");
  int added = 0;
  for (const char* name : names) {
    for (bool group : {false, true}) {
      SCOPED_TRACE(std::string(name) + (group ? " (group)" : ""));
      ASSERT_TRUE(smisc::SystemAuthAddDlg::isAcceptableName(name));
      s.add(name, group);
      added++;
      sysauth::SecurityPrincipalList reread;
      EXPECT_NO_THROW(reread.fromString(s.value().c_str(), false));
      EXPECT_EQ(reread.size(), added);
    }
  }
  // Loaded again, the scheme shows every one of them and stores the same text.
  const std::string stored = s.value();
  s.host.editor.setScheme(s.scheme);
  EXPECT_EQ(s.scheme->getPrincipals().size(), added);
  EXPECT_EQ(s.host.list()->rowCount(), added);
  s.scheme->save(0, 0);
  EXPECT_EQ(s.value(), stored);
}

TEST(PermissionsSchemeSystemAuth, TheAllUsersNameAddsTheAllUsersPrincipal) {
  SystemScheme s("bob:v");
  s.add("*");
  EXPECT_EQ(s.value(), "*:d,bob:v");
  EXPECT_EQ(s.host.rows(), "All users|user,Bob Jones (bob)|user");
}

TEST(PermissionsSchemeSystemAuth, SavedValuesLoadBackToTheSameList) {
  const struct {
    const char* value;
    const char* saved;
  } cases[] = {
      {"alice:f,%staff:d", "alice:f,%staff:d"},
      {"%staff:d,alice:f", "alice:f,%staff:d"},
      {"carol:skpc!q,bob:s!k,%admins:v", "bob:s!k,carol:skpc!q,%admins:v"},
      {"", ""},
      {",alice:f,,", "alice:f"},
      {"*:d,alice:", "alice:,*:d"},
      {"zed:dlt!w,Amy:v", "Amy:v,zed:dlt!w"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    SystemScheme s(c.value);
    EXPECT_TRUE(s.scheme->readWholeValue());
    s.scheme->save(0, 0);
    EXPECT_EQ(s.value(), c.saved);
    const std::string rows = s.host.rows();
    // load(save(x)) == x: the same principals in the same order, saved alike.
    s.host.editor.setScheme(s.scheme);
    EXPECT_EQ(s.host.rows(), rows);
    s.scheme->save(0, 0);
    EXPECT_EQ(s.value(), c.saved);
  }
}

TEST(PermissionsSchemeSystemAuth, EachPrincipalIsLookedUpOnceForLoadingShowingAndSaving) {
  SystemScheme s("bob:v,alice:f,%staff:d,carol:s");
  EXPECT_EQ(s.resolver.asked, (std::map<std::string, int>{{"%staff", 1}, {"alice", 1}, {"bob", 1}, {"carol", 1}}));
  for (int row : {0, 1, 2, 3})
    ASSERT_TRUE(s.host.selectRow(row));
  ASSERT_TRUE(act(s.host.dialog.get(), "main.settings.l.permset.choice", "select", "3"));
  s.host.dialog->relayout();
  s.scheme->save(0, 0);
  EXPECT_EQ(s.resolver.asked, (std::map<std::string, int>{{"%staff", 1}, {"alice", 1}, {"bob", 1}, {"carol", 1}}));
  // An added principal is looked up once as well.
  s.add("dave");
  EXPECT_EQ(s.resolver.asked["dave"], 1);
  EXPECT_EQ(s.resolver.asked["bob"], 1);
}

TEST(PermissionsSchemeSystemAuth, ASecondAddLetsTheOpenDialogGo) {
  SystemScheme s("bob:v");
  smisc::SystemAuthAddDlg* first = s.openAdd();
  zoz::MuDialog* firstWindow = first->getDialog();
  smisc::SystemAuthAddDlg* second = s.openAdd();
  ASSERT_NE(second, first);
  s.host.runDeferred();
  EXPECT_FALSE(isRegistered(firstWindow));
  ASSERT_TRUE(act(second->getDialog(), "name", "settext", "alice"));
  ASSERT_TRUE(act(second->getDialog(), "buttons.ok", "click"));
  EXPECT_EQ(s.value(), "alice:d,bob:v");
}

TEST(PermissionsSchemeSystemAuth, AnAddDialogOutlivingItsSchemeIsDeletedLater) {
  plat::ConfigTestGuard guard;
  suitest::SchemeHostSetup host(&plat::Configuration::global());
  auto scheme = std::make_unique<PermissionsSchemeSystemAuth>(&host.editor);
  scheme->showAddDialog();
  zoz::MuDialog* window = scheme->getAddDialog()->getDialog();
  scheme.reset();
  // The dialog no longer reports to the scheme.
  ASSERT_TRUE(act(window, "name", "settext", "alice"));
  ASSERT_TRUE(act(window, "buttons.ok", "click"));
  EXPECT_TRUE(isRegistered(window));
  host.runDeferred();
  EXPECT_FALSE(isRegistered(window));
  EXPECT_STREQ(smisc::permissionsParam().getValue(), "");
}

TEST(PermissionsSchemeSystemAuth, WithThisMachinesResolverIdsBecomeAccountNames) {
  struct passwd* pw = getpwuid(0);
  struct group* gr = getgrgid(0);
  ASSERT_TRUE(pw && gr);
  const std::string user = pw->pw_name;
  const std::string group = gr->gr_name;
  plat::ConfigTestGuard guard;
  smisc::NameResolverSystemAuth resolver;
  sysauth::SecurityPrincipal::setNameResolver(&resolver);
  {
    smisc::permissionsParam().setParam("", plat::kPriorityPreference);
    suitest::SchemeHostSetup host(&plat::Configuration::global());
    auto* scheme = host.use("System", std::make_unique<PermissionsSchemeSystemAuth>(&host.editor));
    for (bool isGroup : {false, true}) {
      ASSERT_TRUE(host.click("add"));
      zoz::MuDialog* window = scheme->getAddDialog()->getDialog();
      ASSERT_TRUE(act(window, "type", "select", isGroup ? "1" : "0"));
      ASSERT_TRUE(act(window, "name", "settext", "0"));
      ASSERT_TRUE(act(window, "buttons.ok", "click"));
      host.runDeferred();
    }
    EXPECT_EQ(std::string(smisc::permissionsParam().getValue()), user + ":d,%" + group + ":d");
    EXPECT_EQ(host.list()->getCell(0, 1), *resolver.resolveDisplayName(user.c_str(), nullptr, false));
    EXPECT_EQ(host.list()->getCell(1, 1), group);
    // A name that no account has is stored as typed.
    ASSERT_TRUE(host.click("add"));
    zoz::MuDialog* window = scheme->getAddDialog()->getDialog();
    ASSERT_TRUE(act(window, "name", "settext", "no-such-account-7f3a"));
    ASSERT_TRUE(act(window, "buttons.ok", "click"));
    host.runDeferred();
    // Users are ordered by their display names.
    const std::string shownUser = *resolver.resolveDisplayName(user.c_str(), nullptr, false);
    const bool unknownFirst = strcasecmp("Unknown user (no-such-account-7f3a)", shownUser.c_str()) < 0;
    EXPECT_EQ(std::string(smisc::permissionsParam().getValue()),
              unknownFirst ? "no-such-account-7f3a:d," + user + ":d,%" + group + ":d"
                           : user + ":d,no-such-account-7f3a:d,%" + group + ":d");
  }
  sysauth::SecurityPrincipal::setNameResolver(nullptr);
}

TEST(PermissionsSchemeSystemAuth, TheEditorsConfigurationMustHoldThePermissionsParameter) {
  plat::Configuration empty("Empty", nullptr);
  suitest::SchemeHostSetup host(&empty);
  try {
    PermissionsSchemeSystemAuth scheme(&host.editor);
    FAIL() << "constructed without a parameter";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ(e.message(), "Parameter Permissions not found");
  }
}

}  // namespace
