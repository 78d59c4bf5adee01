// The single sign-on scheme in the headless editor: reading and writing the
// "uuid:display:perms" form (two-field entries, ':' inside display names,
// skipped pieces, a value that does not parse), the display-name map,
// locking by policy, remove, and adding groups by UUID through its dialog.
#include "cloudAuth/PermissionsSchemeCloudSso.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cloudAuth/CloudSsoAddDlg.h"
#include "plat/ConfigParameter.h"
#include "plat/Configuration.h"
#include "plat/Exception.h"
#include "sui/tests/SchemeHostTestUtil.h"

namespace {

using cloudAuth::PermissionsSchemeCloudSso;
using suitest::act;
using suitest::ChangeCounter;
using suitest::isRegistered;

constexpr const char* kSales = "550e8400-e29b-41d4-a716-446655440000";

using Names = std::map<std::string, std::string>;

// A configuration of its own holding the string parameter "Permissions".
struct Parameter {
  plat::Configuration group{"CloudSsoTest", nullptr};
  plat::StringParameter param{"Permissions", "", "", false, &group};
};


// The scheme current in the headless editor over a parameter holding `value`
// at preference priority (and `policy` at policy priority when given).
struct CloudScheme {
  explicit CloudScheme(const char* value, const char* policy = nullptr) {
    parameter.param.setParam(value, plat::kPriorityPreference);
    if (policy)
      parameter.param.setParam(policy, plat::kPriorityPolicy);
    scheme = host.use("CloudSso", std::make_unique<PermissionsSchemeCloudSso>(&host.editor, "Permissions"));
  }
  std::string value() const { return parameter.param.getValue(); }
  cloudAuth::CloudSsoAddDlg* openAdd() {
    EXPECT_TRUE(host.click("add"));
    return scheme->getAddDialog();
  }
  // Adds through the dialog as the user does.
  void add(const char* uuid, const char* displayName) {
    cloudAuth::CloudSsoAddDlg* dlg = openAdd();
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(act(dlg->getDialog(), "groupuuid", "settext", uuid));
    ASSERT_TRUE(act(dlg->getDialog(), "displayname", "settext", displayName));
    ASSERT_TRUE(act(dlg->getDialog(), "buttons.ok", "click"));
    host.runDeferred();
  }

  Parameter parameter;
  suitest::SchemeHostSetup host{&parameter.group};
  PermissionsSchemeCloudSso* scheme = nullptr;
};

TEST(PermissionsSchemeCloudSso, ReadsEntriesAndWritesThemInTheThreeFieldForm) {
  const struct {
    const char* value;
    const char* rows;
    Names names;
    const char* saved;
    bool whole = true;  // every piece read
  } cases[] = {
      {"550e8400-e29b-41d4-a716-446655440000:Sales:f", "Sales|group",
       {{kSales, "Sales"}}, "550e8400-e29b-41d4-a716-446655440000:Sales:f"},
      // Two fields: the display name is the UUID.
      {"abc:f", "abc|group", {{"abc", "abc"}}, "abc:abc:f"},
      {"abc::f", "|group", {{"abc", ""}}, "abc::f"},
      // Split at the first and the last ':'.
      {"abc:Team: A:f", "Team: A|group", {{"abc", "Team: A"}}, "abc:Team: A:f"},
      {"abc:a:b:c:skpc!q", "a:b:c|group", {{"abc", "a:b:c"}}, "abc:a:b:c:skpc!q"},
      // Empty permissions read as the defaults group.
      {"abc:", "abc|group", {{"abc", "abc"}}, "abc:abc:d"},
      {"abc:Name:", "Name|group", {{"abc", "Name"}}, "abc:Name:d"},
      // Empty pieces, pieces without ':' and with an empty UUID are skipped.
      // (What they hold is not read.)
      {",,abc,:f,def:D e f:v,", "D e f|group", {{"def", "D e f"}}, "def:D e f:v", false},
      {":f,def:v", "def|group", {{"def", "def"}}, "def:def:v", false},
      // Empty and blank pieces hold nothing.
      {",, \t,def:v,", "def|group", {{"def", "def"}}, "def:def:v"},
      // Ordered by UUID without regard to case (no resolver installed).
      {"B:two:v,a:one:f,C:three:d", "one|group,two|group,three|group",
       {{"B", "two"}, {"C", "three"}, {"a", "one"}}, "a:one:f,B:two:v,C:three:d"},
      // A later entry of the same UUID replaces the display name of both.
      {"abc:First:f,abc:Second:v", "Second|group,Second|group", {{"abc", "Second"}}, "abc:Second:f,abc:Second:v"},
      // A leading '%' makes a group named without it, its display name stays
      // under the text with it.
      {"%abc:f", "abc|group", {{"%abc", "%abc"}}, "abc:abc:f"},
      // The System form reads too.
      {"alice:f,%staff:d", "alice|group,staff|group", {{"alice", "alice"}, {"%staff", "%staff"}},
       "alice:alice:f,staff:staff:d"},
      {"", "", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    CloudScheme s(c.value);
    EXPECT_EQ(s.host.rows(), c.rows);
    EXPECT_EQ(s.scheme->getDisplayNames(), c.names);
    EXPECT_EQ(s.scheme->readWholeValue(), c.whole);
    EXPECT_EQ(s.host.editor.getSelectedIndex(), sui::GlobalIndex);
    // Loading alone stores nothing.
    EXPECT_EQ(s.value(), c.value);
    s.scheme->save(0, 0);
    EXPECT_EQ(s.value(), c.saved);
    // load(save(x)) == x.
    s.host.editor.setScheme(s.scheme);
    EXPECT_EQ(s.host.rows(), c.rows);
    EXPECT_TRUE(s.scheme->readWholeValue());
    s.scheme->save(0, 0);
    EXPECT_EQ(s.value(), c.saved);
  }
}

TEST(PermissionsSchemeCloudSso, AValueThatDoesNotParseShowsAnEmptyListWithItsButtons) {
  for (const char* value : {"abc:Sales:F", "abc:f,def:Team:sk!1", "abc:Sales:f,def:Team:#"}) {
    SCOPED_TRACE(value);
    CloudScheme s(value);
    EXPECT_EQ(s.host.rows(), "");
    EXPECT_EQ(s.scheme->getPrincipals().size(), 0);
    EXPECT_TRUE(s.scheme->getDisplayNames().empty());
    ASSERT_NE(s.host.button("add"), nullptr);
    ASSERT_NE(s.host.button("remove"), nullptr);
    EXPECT_TRUE(s.host.button("add")->isEnabled());
    EXPECT_FALSE(s.host.button("remove")->isEnabled());
    EXPECT_EQ(s.host.editor.getSelectedIndex(), sui::GlobalIndex);
    EXPECT_EQ(s.value(), value);
    EXPECT_FALSE(s.scheme->readWholeValue());
    // The list still takes new groups; what the last load read stays known.
    s.add(kSales, "Sales");
    EXPECT_EQ(s.host.rows(), "Sales|group");
    EXPECT_FALSE(s.scheme->readWholeValue());
  }
}

TEST(PermissionsSchemeCloudSso, ButtonsCarryTheSchemesLabelsAndTips) {
  CloudScheme s("abc:Sales:f");
  EXPECT_EQ(suitest::stateTree(s.host.editor.getButtons()),
            "add shown 1 enabled 1 locked 0 label &Add... element Button type Normal\n"
            "remove shown 1 enabled 0 locked 0 label &Remove element Button type Normal\n");
  ASSERT_TRUE(s.host.selectRow(0));
  EXPECT_TRUE(s.host.button("remove")->isEnabled());
}

TEST(PermissionsSchemeCloudSso, APolicyValueLocksTheScheme) {
  CloudScheme s("abc:Mine:v", "abc:Sales:f");
  EXPECT_EQ(s.host.rows(), "Sales|group");
  EXPECT_TRUE(s.scheme->isLocked());
  for (int row : {-1, 0}) {
    s.host.editor.selectRow(row);
    EXPECT_FALSE(s.host.button("add")->isEnabled());
    EXPECT_FALSE(s.host.button("remove")->isEnabled());
  }
  bool locked = false;
  bool editable = true;
  EXPECT_EQ(s.scheme->getPermissions(0, &locked, &editable), &s.scheme->getPrincipals().get(0).permissions);
  EXPECT_TRUE(locked);
  EXPECT_TRUE(editable);
  s.scheme->save(0, 0);
  EXPECT_EQ(s.value(), "abc:Sales:f");
}

TEST(PermissionsSchemeCloudSso, ChangesInTheEditorAreStoredAtPreferencePriority) {
  CloudScheme s("abc:Sales:f,def:Ops:v");
  ChangeCounter changes(s.parameter.param);
  ASSERT_TRUE(s.host.selectRow(1));
  // Administrative permissions for Ops.
  ASSERT_TRUE(act(s.host.dialog.get(), "main.settings.l.permset.choice", "select", "3"));
  EXPECT_EQ(s.value(), "abc:Sales:f,def:Ops:f");
  EXPECT_EQ(changes.priorities, std::vector<int>{plat::kPriorityPreference});
}

TEST(PermissionsSchemeCloudSso, RemoveDeletesTheGroupAndItsDisplayName) {
  CloudScheme s("abc:Sales:f,def:Ops:v,ghi:HR:d");
  ASSERT_TRUE(s.host.selectRow(1));
  ASSERT_TRUE(s.host.click("remove"));
  EXPECT_EQ(s.host.rows(), "Sales|group,HR|group");
  EXPECT_EQ(s.scheme->getDisplayNames(), (Names{{"abc", "Sales"}, {"ghi", "HR"}}));
  EXPECT_EQ(s.value(), "abc:Sales:f,ghi:HR:d");
  // The row before is the one highlighted and edited.
  EXPECT_EQ(s.host.list()->getSelected(), 0);
  EXPECT_EQ(s.host.editor.getCurrentPermissions(), &s.scheme->getPrincipals().get(0).permissions);

  s.scheme->onButton(nullptr);
  s.scheme->onButton("other");
  EXPECT_EQ(s.host.rows(), "Sales|group,HR|group");

  ASSERT_TRUE(s.host.selectRow(0));
  ASSERT_TRUE(s.host.click("remove"));
  EXPECT_EQ(s.host.list()->getSelected(), -1);
  EXPECT_FALSE(s.host.button("remove")->isEnabled());
  // Without a selection nothing goes.
  s.scheme->onButton("remove");
  EXPECT_EQ(s.host.rows(), "HR|group");
  ASSERT_TRUE(s.host.selectRow(0));
  ASSERT_TRUE(s.host.click("remove"));
  EXPECT_EQ(s.value(), "");
  EXPECT_TRUE(s.scheme->getDisplayNames().empty());
}

TEST(PermissionsSchemeCloudSso, AddingAGroupStoresItWithDefaultPermissionsAndSelectsIt) {
  CloudScheme s("zzz:Ops:v");
  ChangeCounter changes(s.parameter.param);
  s.add(kSales, "Sales");
  EXPECT_EQ(s.host.rows(), "Sales|group,Ops|group");
  EXPECT_EQ(s.value(), "550e8400-e29b-41d4-a716-446655440000:Sales:d,zzz:Ops:v");
  EXPECT_EQ(changes.priorities, std::vector<int>{plat::kPriorityPreference});
  EXPECT_EQ(s.host.editor.getSelectedIndex(), 0);
  EXPECT_EQ(s.host.editor.principalsAdded, 1);
  EXPECT_EQ(s.scheme->getAddDialog(), nullptr);
  // An empty display name stores the UUID.
  s.add("00112233445566778899AABBCCDDEEFF", "");
  EXPECT_EQ(s.host.rows(), "00112233445566778899AABBCCDDEEFF|group,Sales|group,Ops|group");
  EXPECT_EQ(s.value(),
            "00112233445566778899AABBCCDDEEFF:00112233445566778899AABBCCDDEEFF:d,"
            "550e8400-e29b-41d4-a716-446655440000:Sales:d,zzz:Ops:v");
}

TEST(PermissionsSchemeCloudSso, AListedUuidIsSelectedKeepsItsDisplayNameAndStoresNothing) {
  CloudScheme s("aaa:First:f,550e8400-e29b-41d4-a716-446655440000:Sales:v");
  ChangeCounter changes(s.parameter.param);
  s.add(kSales, "Other name");
  EXPECT_EQ(s.host.rows(), "Sales|group,First|group");
  EXPECT_EQ(s.host.editor.getSelectedIndex(), 0);
  EXPECT_EQ(s.host.editor.principalsAdded, 1);
  EXPECT_EQ(s.scheme->getDisplayNames().at(kSales), "Sales");
  EXPECT_TRUE(changes.priorities.empty());
  // Written in capitals it is another entry.
  s.add("550E8400-E29B-41D4-A716-446655440000", "Loud");
  EXPECT_EQ(s.scheme->getPrincipals().size(), 3);
  // A null or empty UUID adds and selects nothing.
  const int before = s.host.editor.principalsAdded;
  s.scheme->addGroup(nullptr, "x");
  s.scheme->addGroup("", "x");
  EXPECT_EQ(s.host.editor.principalsAdded, before);
  EXPECT_EQ(s.scheme->getPrincipals().size(), 3);
}

TEST(PermissionsSchemeCloudSso, CancelAndEscapeAddNothingAndTheDialogIsDeletedLater) {
  CloudScheme s("abc:Sales:f");
  for (bool escape : {false, true}) {
    cloudAuth::CloudSsoAddDlg* dlg = s.openAdd();
    zoz::MuDialog* window = dlg->getDialog();
    ASSERT_TRUE(act(window, "groupuuid", "settext", kSales));
    if (escape)
      window->handleKey(zoz::MuDialog::KeyEscape);
    else
      ASSERT_TRUE(act(window, "buttons.cancel", "click"));
    EXPECT_EQ(s.scheme->getAddDialog(), nullptr);
    EXPECT_TRUE(isRegistered(window));
    s.host.runDeferred();
    EXPECT_FALSE(isRegistered(window));
  }
  EXPECT_EQ(s.host.rows(), "Sales|group");
  EXPECT_EQ(s.value(), "abc:Sales:f");
  EXPECT_EQ(s.host.editor.principalsAdded, 0);
}

TEST(PermissionsSchemeCloudSso, NothingTheDialogAcceptsMakesAValueThatFailsToLoad) {
  const struct {
    const char* uuid;
    const char* displayName;
  } entries[] = {
      {kSales, "Sales"},
      {"-00112233445566778899aabbccddeeff", "%percent"},
      {"0011-2233-4455-6677-8899-aabb-ccdd-eeff", "  blanks  "},
      {"ffeeddccbbaa99887766554433221100", "Ünïcödé グループ"},
      {"a0a1a2a3a4a5a6a7a8a9aaabacadaeaf", "semi;colon!bang"},
      {"b0b1b2b3b4b5b6b7b8b9babbbcbdbebf", ""},
  };
  CloudScheme s("");
  int added = 0;
  for (const auto& e : entries) {
    SCOPED_TRACE(e.uuid);
    s.add(e.uuid, e.displayName);
    added++;
    EXPECT_EQ(s.scheme->getPrincipals().size(), added);
  }
  // Refused: display names with ',' or ':' stay in the dialog.
  for (const char* displayName : {"Sales, EU", "Team: A", ":", ","}) {
    SCOPED_TRACE(displayName);
    cloudAuth::CloudSsoAddDlg* dlg = s.openAdd();
    ASSERT_TRUE(act(dlg->getDialog(), "groupuuid", "settext", "c0c1c2c3c4c5c6c7c8c9cacbcccdcecf"));
    ASSERT_TRUE(act(dlg->getDialog(), "displayname", "settext", displayName));
    ASSERT_TRUE(act(dlg->getDialog(), "buttons.ok", "click"));
    EXPECT_TRUE(dlg->getDialog()->isShown());
    EXPECT_EQ(s.scheme->getAddDialog(), dlg);
    ASSERT_TRUE(act(dlg->getDialog(), "buttons.cancel", "click"));
    s.host.runDeferred();
  }
  const std::string stored = s.value();
  s.host.editor.setScheme(s.scheme);
  EXPECT_EQ(s.scheme->getPrincipals().size(), added);
  EXPECT_EQ(s.host.list()->rowCount(), added);
  s.scheme->save(0, 0);
  EXPECT_EQ(s.value(), stored);
}

TEST(PermissionsSchemeCloudSso, TheEditorsConfigurationMustHoldTheNamedParameter) {
  Parameter parameter;
  suitest::SchemeHostSetup host(&parameter.group);
  try {
    PermissionsSchemeCloudSso scheme(&host.editor, "CloudAuthGroupPermissions");
    FAIL() << "constructed without a parameter";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ(e.message(), "Parameter CloudAuthGroupPermissions not found");
  }
}

}  // namespace
