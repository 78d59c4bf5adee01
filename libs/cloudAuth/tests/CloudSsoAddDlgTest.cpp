// The single sign-on add dialog, headless: its elements on opening, OK
// following the UUID, the UUID's syntax, the display names the stored form
// cannot carry, the error banner and how the dialog is left.
#include "cloudAuth/CloudSsoAddDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loc/Localize.h"
#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"
#include "sui/tests/SchemeHostTestUtil.h"
#include "zoz/MuEdit.h"
#include "zoz/MuFrame.h"
#include "zoz/MuText.h"
#include "zoz/wvw/MuEditWvw.h"

namespace {

using suitest::act;

// A hyphenated UUID that isValidUuid accepts, used wherever only the display name or the way out
// of the dialog is under test.
constexpr const char* kValid = "550e8400-e29b-41d4-a716-446655440000";
// The English UUID refusal, matched in full inside the banner markup below.
constexpr const char* kInvalidUuid =
    "Please enter a valid UUID (e.g. 550e8400-e29b-41d4-a716-446655440000).";

// Builds on a dialog already shown by ShownAddDialog, which supplies dlg, dialog(), closes,
// focus() and leave; the helpers here only reach the OK button, the banner and the two edits.
struct AddDialog : suitest::ShownAddDialog<cloudAuth::CloudSsoAddDlg> {
  bool okEnabled() { return dlg.getOkButton()->isEnabled(); }
  bool bannerShown() { return dlg.getBanner().frame()->isShown(); }
  bool type(const char* path, const char* text) { return act(dialog(), path, "settext", text); }
  bool ok() { return act(dialog(), "buttons.ok", "click"); }
};

// The dump shows that the banner frame "info" exists from the start but is hidden, with the
// success icon and an empty text. OK starts disabled because the UUID edit is empty.
TEST(CloudSsoAddDlg, OpensWithEmptyEditsTheUuidFocusedNoBannerAndOkDisabled) {
  suitest::SchemeHostSetup host(&plat::Configuration::global());
  cloudAuth::CloudSsoAddDlg dlg(host.dialog.get());
  suitest::showAndExpectAddDialog(dlg, "cloudssoadd", "Add IdP group", dlg.getUuidEdit());
  zoz::MuDialog* dialog = dlg.getDialog();
  EXPECT_EQ(dlg.getOkButton(), dialog->find("buttons.ok"));
  EXPECT_EQ(suitest::stateTree(dialog),
            " shown 1 enabled 1 locked 0 element Layout type Vertical\n"
            "groupuuid shown 1 enabled 1 locked 0 label Group UUID: element Edit type Text value \n"
            "displayname shown 1 enabled 1 locked 0 label Display name: element Edit type Text value \n"
            "info shown 0 enabled 1 locked 0 element Frame type Bordered margin 10,10\n"
            "info.split shown 0 enabled 1 locked 0 element Layout type Horizontal\n"
            "info.split.icon shown 0 enabled 1 locked 0 element Image value infoframe_success imSize 16,0\n"
            "info.split.textLayout shown 0 enabled 1 locked 0 element Layout type Vertical\n"
            "info.split.textLayout.text shown 0 enabled 1 locked 0 label  element Text\n"
            "buttons shown 1 enabled 1 locked 0 element Layout type Horizontal\n"
            "buttons spacer\n"
            "buttons spacer\n"
            "buttons.cancel shown 1 enabled 1 locked 0 label Cancel element Button type Normal\n"
            "buttons.ok shown 1 enabled 0 locked 0 label OK element Button type Normal\n");
}

// Only the UUID edit decides whether OK is enabled: a display name alone leaves it disabled, and
// any non-empty UUID text, even "x", enables it. The syntax is checked only when OK is pressed.
TEST(CloudSsoAddDlg, OkFollowsTheUuidAlone) {
  AddDialog d;
  ASSERT_TRUE(d.type("displayname", "Sales"));
  EXPECT_FALSE(d.okEnabled());
  ASSERT_TRUE(d.type("groupuuid", "x"));
  EXPECT_TRUE(d.okEnabled());
  ASSERT_TRUE(d.type("groupuuid", ""));
  EXPECT_FALSE(d.okEnabled());
  // Return does nothing while OK is disabled.
  d.dialog()->handleKey(zoz::MuDialog::KeyReturn);
  // closes.closed records each close, so an empty list means the dialog is still open.
  EXPECT_TRUE(d.closes.closed.empty());
  EXPECT_FALSE(d.bannerShown());
}

// The cases accept 32 hex digits in either case, with at most one '-' before any pair of digits,
// including the first pair. They reject two '-' in a row, a trailing '-', braces, blanks, 31 or 33
// digits and a non-hex letter. For example, "5-50e8400..." fails because its '-' splits the first
// pair.
TEST(CloudSsoAddDlg, OkTakesOnlyTheSyntaxOfAUuid) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"550e8400-e29b-41d4-a716-446655440000", true},
      {"550E8400E29B41D4A716446655440000", true},
      {"-550e8400-e29b-41d4-a716-446655440000", true},  // a '-' may stand before any pair
      {"55-0e-84-00-e2-9b-41-d4-a7-16-44-66-55-44-00-00", true},
      {"550e8400-e29b-41d4-a716-44665544000", false},   // 31 digits
      {"550e8400-e29b-41d4-a716-4466554400000", false}, // 33 digits
      {"550e8400--e29b-41d4-a716-446655440000", false}, // two in a row
      {"{550e8400-e29b-41d4-a716-446655440000}", false},
      {"550e8400-e29b-41d4-a716-446655440000 ", false},
      {" 550e8400-e29b-41d4-a716-446655440000", false},
      {"550e8400-e29b-41d4-a716-446655440000-", false}, // a trailing '-'
      {"5-50e8400e29b41d4a716446655440000", false},     // inside a pair
      {"550g8400-e29b-41d4-a716-446655440000", false},
      {"x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Each text is checked twice: through the static isValidUuid and through OK in a fresh dialog,
    // and the two must agree.
    EXPECT_EQ(cloudAuth::CloudSsoAddDlg::isValidUuid(c.text), c.valid);
    AddDialog d;
    ASSERT_TRUE(d.type("groupuuid", c.text));
    ASSERT_TRUE(d.ok());
    if (c.valid) {
      EXPECT_EQ(d.closes.closed.size(), 1u);
      EXPECT_TRUE(d.dlg.isAccepted());
      EXPECT_FALSE(d.dialog()->isShown());
      EXPECT_STREQ(d.dlg.getUuid(), c.text);  // as typed, not normalised
    } else {
      EXPECT_TRUE(d.closes.closed.empty());
      EXPECT_FALSE(d.dlg.isAccepted());
      EXPECT_TRUE(d.dialog()->isShown());
      EXPECT_TRUE(d.bannerShown());
      EXPECT_EQ(d.dlg.getRefusal(), cloudAuth::CloudSsoAddDlg::Refusal::Uuid);
      EXPECT_EQ(d.focus(), d.dlg.getUuidEdit());
      EXPECT_STREQ(d.dlg.getUuid(), c.text);  // the text stays
    }
  }
  // Empty and null UUIDs are both invalid.
  EXPECT_FALSE(cloudAuth::CloudSsoAddDlg::isValidUuid(""));
  EXPECT_FALSE(cloudAuth::CloudSsoAddDlg::isValidUuid(nullptr));
}

TEST(CloudSsoAddDlg, TheBannerShowsTheRefusalAsAnErrorUntilTheUuidChanges) {
  AddDialog d;
  ASSERT_TRUE(d.type("groupuuid", "550e8400"));
  ASSERT_TRUE(d.ok());
  ASSERT_TRUE(d.bannerShown());
  zoz::MuElement* info = d.dialog()->find("info");
  // On refusal the banner switches to the error icon at 16 by 16 and wraps the message in a
  // left-aligned div.
  EXPECT_EQ(suitest::stateTree(info),
            "split shown 1 enabled 1 locked 0 element Layout type Horizontal\n"
            "split.icon shown 1 enabled 1 locked 0 element Image value infoframe_error imSize 16,16\n"
            "split.textLayout shown 1 enabled 1 locked 0 element Layout type Vertical\n"
            "split.textLayout.text shown 1 enabled 1 locked 0 label <div style=\"text-align:left;"
            "font-size:100%;font-weight:400;color:helpText;\">" +
                std::string(kInvalidUuid) + "</div> element Text\n");
  // The display name does not hide the UUID's refusal.
  ASSERT_TRUE(d.type("displayname", "Sales"));
  EXPECT_TRUE(d.bannerShown());
  // Typing into the UUID does.
  ASSERT_TRUE(d.type("groupuuid", "550e8400-"));
  // Any change to the UUID clears the refusal, even a change to a text that is still invalid such
  // as "550e8400-". OK is enabled again, and the syntax is checked again only on the next OK.
  EXPECT_FALSE(d.bannerShown());
  EXPECT_EQ(d.dlg.getRefusal(), cloudAuth::CloudSsoAddDlg::Refusal::None);
  EXPECT_TRUE(d.okEnabled());
  ASSERT_TRUE(d.type("groupuuid", kValid));
  ASSERT_TRUE(d.ok());
  EXPECT_TRUE(d.dlg.isAccepted());
  EXPECT_STREQ(d.dlg.getDisplayName(), "Sales");
}

// The only refused characters here are ',' and ':'. An empty name, ';', '!' and a leading '%' are
// all accepted.
TEST(CloudSsoAddDlg, ADisplayNameWithACommaOrAColonIsRefusedWithItsOwnMessage) {
  const struct {
    const char* displayName;
    bool accepted;
  } cases[] = {
      {"", true},
      {"Sales", true},
      {"Sales EU; North!", true},
      {"%group", true},
      {"Sales, EU", false},
      {"Team: A", false},
      {",", false},
      {":", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.displayName);
    EXPECT_EQ(cloudAuth::CloudSsoAddDlg::isAcceptableDisplayName(c.displayName), c.accepted);
    AddDialog d;
    ASSERT_TRUE(d.type("groupuuid", kValid));
    ASSERT_TRUE(d.type("displayname", c.displayName));
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d.dlg.isAccepted(), c.accepted);
    // An accepted name closes the dialog; a refused one keeps it open with the banner.
    EXPECT_EQ(d.dialog()->isShown(), !c.accepted);
    EXPECT_EQ(d.bannerShown(), !c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(d.dlg.getRefusal(), cloudAuth::CloudSsoAddDlg::Refusal::DisplayName);
      EXPECT_EQ(d.focus(), d.dlg.getDisplayNameEdit());
      const std::string label = d.dlg.getBanner().text()->getLabel();
      EXPECT_NE(label.find("The display name cannot contain"), std::string::npos) << label;
      // Correcting the display name hides the banner; then OK goes through.
      ASSERT_TRUE(d.type("displayname", "Sales EU"));
      EXPECT_FALSE(d.bannerShown());
      ASSERT_TRUE(d.ok());
      EXPECT_TRUE(d.dlg.isAccepted());
    }
  }
  // A null display name counts as acceptable, like an empty one.
  EXPECT_TRUE(cloudAuth::CloudSsoAddDlg::isAcceptableDisplayName(nullptr));
}

// Return acts as OK once the UUID is valid. Every way out in kLeaves closes the dialog without
// accepting, even when the UUID is valid.
TEST(CloudSsoAddDlg, ReturnWithAValidUuidIsOkEscapeAndCancelAreNot) {
  {
    AddDialog d;
    ASSERT_TRUE(d.type("groupuuid", kValid));
    d.dialog()->handleKey(zoz::MuDialog::KeyReturn);
    EXPECT_EQ(d.closes.closed.size(), 1u);
    EXPECT_TRUE(d.dlg.isAccepted());
  }
  for (AddDialog::Leave how : AddDialog::kLeaves) {
    SCOPED_TRACE(how);
    AddDialog d;
    ASSERT_TRUE(d.type("groupuuid", kValid));
    d.leave(how);
    d.expectClosedUnaccepted();
  }
}

// The two captions must take the same, wider width so that both edits start in one column.
TEST(CloudSsoAddDlg, BothCaptionsTakeTheWiderOnesWidth) {
  AddDialog d;
  auto* uuid = dynamic_cast<zoz::MuEditWvw*>(d.dlg.getUuidEdit());
  auto* name = dynamic_cast<zoz::MuEditWvw*>(d.dlg.getDisplayNameEdit());
  ASSERT_TRUE(uuid && name);
  suitest::expectAlignedCaptions(uuid->widget(), name->widget());
}

// The locale is set as a configuration parameter at preference priority, and the dialog built
// afterwards takes its title, labels and banner from the German texts.
TEST(CloudSsoAddDlg, SpeaksTheLanguageOfTheLocale) {
  loc::Localize::instance().init({});
  plat::ConfigTestGuard guard;
  plat::Configuration::global().setParam("Locale", "de", plat::kPriorityPreference);
  {
    AddDialog d;
    EXPECT_STREQ(static_cast<zoz::HeadlessDialog*>(d.dialog())->getTitle(), "IdP-Gruppe hinzufügen");
    EXPECT_STREQ(d.dlg.getUuidEdit()->getLabel(), "Gruppen-UUID:");
    ASSERT_TRUE(d.type("groupuuid", kValid));
    ASSERT_TRUE(d.type("displayname", "Vertrieb, Nord"));
    ASSERT_TRUE(d.ok());
    const std::string label = d.dlg.getBanner().text()->getLabel();
    // In the banner label the quotes around ',' and ':' appear as &apos; entities.
    EXPECT_NE(label.find("Der Anzeigename darf weder &apos;,&apos; noch &apos;:&apos; enthalten."), std::string::npos)
        << label;
  }
  // The locale is set back to English so that later tests expecting English texts are not
  // affected.
  plat::Configuration::global().setParam("Locale", "en", plat::kPriorityPreference);
}

}  // namespace
