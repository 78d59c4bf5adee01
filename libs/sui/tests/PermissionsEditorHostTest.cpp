// The rows that exist only for an editor host: the global row with its
// three-state boxes and the guest row with its "No access" level.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "EditorTestUtil.h"
#include "plat/String.h"
#include "sui/PermissionsEditor.h"
#include "zoz/MuFrame.h"

namespace {

using namespace suitest;

class FakeHost : public sui::PermissionsEditor::Host {
public:
  bool isParameterLocked(const char* name) override { return lockedParameters.count(name) != 0; }
  void onInfoLink() override { infoLinks++; }
  tdauth::Permissions* getGlobalPermissions() override { return &global; }
  void globalPermissionsChanged() override { globalChanges++; }
  bool hasGuest() override { return guestExists; }
  tdauth::Permissions* getGuestPermissions(bool* locked) override {
    if (locked && guestLocked)
      *locked = true;
    return &guest;
  }
  void guestPermissionsChanged() override { guestChanges++; }
  plat::String getGuestName() override { return plat::String::copy("Guest"); }

  tdauth::Permissions global{"k!p"};
  tdauth::Permissions guest;
  bool guestExists = true;
  bool guestLocked = false;
  std::set<std::string> lockedParameters{"AcceptCutText"};
  int infoLinks = 0;
  int globalChanges = 0;
  int guestChanges = 0;
};

// Each global box: the letter, then "+" on, "!" off, "?" indeterminate, and
// "L" when locked.
std::string globalBoxes(EditorSetup& s) {
  std::string out;
  for (const tdauth::PermissionDefn& defn : tdauth::Permissions::getPermissionDefns()) {
    const std::string path = std::string("settings.l.global.") + defn.code;
    auto* check = dynamic_cast<zoz::MuCheck*>(s.find(path.c_str()));
    if (!check)
      continue;
    if (!out.empty())
      out += " ";
    out += defn.code;
    out += check->isIndeterminate() ? "?" : check->getValue() ? "+" : "!";
    if (check->getFlags() & zoz::MuElement::kLocked)
      out += "L";
  }
  return out;
}

TEST(PermissionsEditorHost, GlobalRowShowsSlotsAsThreeStateBoxes) {
  FakeHost host;
  EditorSetup s(&host);
  FakeScheme* scheme = s.useScheme("alice:d");

  // Global row first, the guest row last, the scheme's rows between them.
  EXPECT_EQ(s.editor.getList()->dumpItems(),
            "0:\"global\"|\"Global permissions\"\n1:\"user\"|\"alice\"\n2:\"noguest\"|\"Guest - "
            "disabled\"\n");
  EXPECT_EQ(s.editor.getSchemeStart(), 1);
  EXPECT_EQ(s.editor.getSchemeEndIndex(), 2);

  // The scheme selected GlobalIndex: the global row.
  EXPECT_EQ(s.editor.getList()->getSelected(), 0);
  EXPECT_EQ(s.editor.getSelectedIndex(), sui::GlobalIndex);
  EXPECT_EQ(s.editor.getCurrentPermissions(), &host.global);
  EXPECT_TRUE(s.find("settings.l.global")->isShown());
  EXPECT_TRUE(s.find("settings.l.global.help")->isShown());
  EXPECT_FALSE(s.find("settings.l.permset")->isShown());
  EXPECT_FALSE(s.find("settings.l.permcustom")->isShown());
  // Only letters that govern parameters have a global box; unset shows
  // indeterminate, allowed on, denied off; "c" governs a locked parameter.
  EXPECT_EQ(globalBoxes(s), "k+ p! c?L l? h? t? r? w?");

  // Indeterminate or off to on allows; on to off denies.
  ASSERT_TRUE(s.act("settings.l.global.l", "click", "1"));
  EXPECT_STREQ(host.global.toString(), "kl!p");
  ASSERT_TRUE(s.act("settings.l.global.k", "click", "0"));
  EXPECT_STREQ(host.global.toString(), "l!kp");
  EXPECT_EQ(host.globalChanges, 2);
  EXPECT_EQ(globalBoxes(s), "k! p! c?L l+ h? t? r? w?");
  // A locked box takes no click.
  EXPECT_FALSE(s.act("settings.l.global.c", "click", "1"));
  // The scheme saved nothing.
  EXPECT_TRUE(scheme->saves.empty());

  // A box back to indeterminate (set from code, then told) unsets the slot.
  auto* h = dynamic_cast<zoz::MuCheck*>(s.find("settings.l.global.l"));
  h->setIndeterminate();
  s.editor.onChange(h);
  EXPECT_STREQ(host.global.toString(), "!kp");
}

TEST(PermissionsEditorHost, GuestRowOffersNoAccess) {
  FakeHost host;
  EditorSetup s(&host);
  FakeScheme* scheme = s.useScheme("alice:d");

  ASSERT_TRUE(s.selectRow(2));
  EXPECT_EQ(s.editor.getSelectedIndex(), sui::GuestIndex);
  EXPECT_EQ(scheme->buttonUpdates.back(), sui::GuestIndex);
  EXPECT_EQ(s.editor.getCurrentPermissions(), &host.guest);
  EXPECT_FALSE(s.find("settings.l.global")->isShown());
  EXPECT_TRUE(s.find("settings.l.permset")->isShown());
  auto* choice = s.editor.getLevelChoice();
  EXPECT_EQ(
      choice->dumpItems(),
      "0:No access\n1:View-only permissions\n2:Normal permissions\n3:Administrative permissions\n"
      "4:Custom permissions\n");
  EXPECT_EQ(choice->getSelected(), 0);

  // A level for the guest goes to the host, and the guest row follows.
  ASSERT_TRUE(s.chooseLevel(1));
  EXPECT_STREQ(host.guest.toString(), "v");
  EXPECT_EQ(host.guestChanges, 1);
  EXPECT_EQ(s.editor.getList()->dumpItems(),
            "0:\"global\"|\"Global permissions\"\n1:\"user\"|\"alice\"\n2:\"guest\"|\"Guest\"\n");
  ASSERT_TRUE(s.chooseLevel(4));
  ASSERT_TRUE(s.clickBox('s', false, false));
  ASSERT_TRUE(s.clickBox('l', false, false));
  EXPECT_STREQ(host.guest.toString(), "");
  EXPECT_EQ(host.guestChanges, 4);
  EXPECT_EQ(s.editor.getList()->dumpItems(),
            "0:\"global\"|\"Global permissions\"\n1:\"user\"|\"alice\"\n2:\"noguest\"|\"Guest - "
            "disabled\"\n");
  ASSERT_TRUE(s.chooseLevel(0));
  EXPECT_STREQ(host.guest.toString(), "");
  EXPECT_TRUE(scheme->saves.empty());

  // Principals are still edited through the scheme, without "No access".
  ASSERT_TRUE(s.selectRow(1));
  EXPECT_EQ(s.editor.getSelectedIndex(), 0);
  EXPECT_EQ(choice->getSelected(), 2);
  EXPECT_EQ(choice->itemCount(), 4);
  ASSERT_TRUE(s.chooseLevel(3));
  EXPECT_EQ(scheme->value, "alice:f");

  // Rows the scheme inserts stay before the guest row.
  s.editor.insertRow(1, "bob", "user");
  EXPECT_EQ(s.editor.getList()->dumpItems(),
            "0:\"global\"|\"Global permissions\"\n1:\"user\"|\"alice\"\n2:\"user\"|\"bob\"\n"
            "3:\"noguest\"|\"Guest - disabled\"\n");
  s.editor.selectRow(sui::GuestIndex);
  EXPECT_EQ(s.editor.getList()->getSelected(), 3);
  s.editor.selectRow(sui::GlobalIndex);
  EXPECT_EQ(s.editor.getList()->getSelected(), 0);
}

TEST(PermissionsEditorHost, DetailLineInfoBannerAndLinks) {
  FakeHost host;
  host.guestExists = false;
  EditorSetup s(&host);
  s.useScheme("alice:d");
  EXPECT_EQ(s.editor.getList()->rowCount(), 2);

  // The detail line shows exactly while there is a text.
  zoz::MuElement* detail = s.find("settings.l.help");
  ASSERT_NE(detail, nullptr);
  s.editor.setDetailText("Members of the domain");
  EXPECT_TRUE(detail->isShown());
  EXPECT_STREQ(detail->getLabel(), "Members of the domain");
  // Selecting the global row clears it.
  ASSERT_TRUE(s.selectRow(1));
  ASSERT_TRUE(s.selectRow(0));
  EXPECT_FALSE(detail->isShown());

  // The banner stays hidden until a notice; only "info" links reach the host.
  zoz::MuElement* banner = s.find("info");
  ASSERT_NE(banner, nullptr);
  EXPECT_FALSE(banner->isShown());
  s.editor.setInfo(2, "Fixed by policy <admin>", "More");
  EXPECT_TRUE(banner->isShown());
  s.editor.linkClicked("app://infoframe//info");
  s.editor.linkClicked("app://infoframe//other");
  EXPECT_EQ(host.infoLinks, 1);
  s.editor.setInfo(2, nullptr, nullptr);
  EXPECT_FALSE(banner->isShown());

  // No scheme: the global row is selected and its help line hidden.
  s.editor.setScheme(nullptr);
  EXPECT_EQ(s.editor.getList()->dumpItems(), "0:\"global\"|\"Global permissions\"\n");
  EXPECT_FALSE(s.find("settings.l.global.help")->isShown());
  EXPECT_EQ(s.editor.getList()->getSelected(), 0);
}

TEST(PermissionsEditorHost, WithoutAHostLinksAndNoticesDoNothing) {
  EditorSetup s;
  s.useScheme("alice:d");
  s.editor.linkClicked("app://infoframe//info");
  s.editor.setInfo(1, "text", nullptr);
  s.editor.setDetailText("detail");
  EXPECT_EQ(s.find("info"), nullptr);
  EXPECT_EQ(s.find("settings.l.help"), nullptr);
  EXPECT_EQ(s.find("settings.l.global"), nullptr);
}

}  // namespace
