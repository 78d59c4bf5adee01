// The System add dialog, headless: its elements on opening, OK following the
// name (refusing names a principal list cannot carry), Return and Escape,
// and how it is left.
#include "smisc/SystemAuthAddDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loc/Localize.h"
#include "plat/ConfigTestGuard.h"
#include "sui/tests/SchemeHostTestUtil.h"
#include "zoz/MuChoice.h"
#include "zoz/MuEdit.h"
#include "zoz/wvw/MuChoiceWvw.h"
#include "zoz/wvw/MuEditWvw.h"

namespace {

using suitest::act;

// Adds two shortcuts to the shared shown-dialog fixture, which provides dlg, dialog(), closes,
// leave, kLeaves and expectClosedUnaccepted.
struct AddDialog : suitest::ShownAddDialog<smisc::SystemAuthAddDlg> {
  // Reads the OK button's enabled flag from the dialog's button bar. This is the state the name
  // rule switches on and off.
  bool okEnabled() { return dlg.getButtons().getElement(zoz::MuButtonBar::Ok, nullptr)->isEnabled(); }
  // Replaces the whole name text through the "settext" action rather than appending, and returns
  // whether the action was applied.
  bool type(const char* name) { return act(dialog(), "name", "settext", name); }
};

TEST(SystemAuthAddDlg, OpensWithUserSelectedAnEmptyFocusedNameAndOkDisabled) {
  suitest::SchemeHostSetup host(&plat::Configuration::global());
  smisc::SystemAuthAddDlg dlg(host.dialog.get());
  // Expects the id "systemauthadd", the English title, and focus on the name edit.
  suitest::showAndExpectAddDialog(dlg, "systemauthadd", "Add user or group", dlg.getNameEdit());
  zoz::MuDialog* dialog = dlg.getDialog();
  // dumpItems lists each choice as index:text. The indices 0 and 1 are the values that select
  // actions use below.
  EXPECT_EQ(dialog->find("type")->dumpItems(), "0:User\n1:Group\n");
  // OK starts disabled because the name starts empty, and the type choice starts at 0 (User).
  EXPECT_EQ(suitest::stateTree(dialog),
            " shown 1 enabled 1 locked 0 element Layout type Vertical\n"
            "type shown 1 enabled 1 locked 0 label Type: element Choice value 0 valuestr User\n"
            "name shown 1 enabled 1 locked 0 label Name: element Edit type Text value \n"
            "buttons shown 1 enabled 1 locked 0 element Layout type Horizontal\n"
            "buttons spacer\n"
            "buttons spacer\n"
            "buttons.cancel shown 1 enabled 1 locked 0 label Cancel element Button type Normal\n"
            "buttons.ok shown 1 enabled 0 locked 0 label OK element Button type Normal\n");
  EXPECT_EQ(dlg.getKind(), smisc::SystemAuthAddDlg::kUser);
}

TEST(SystemAuthAddDlg, OkIsEnabledOnlyForANameAListCanCarry) {
  const struct {
    const char* name;
    bool ok;
  } cases[] = {
      {"alice", true},
      {"a", true},
      {" ", true},  // blanks are a name like any other
      {"*", true},
      {"staff%", true},
      {"Jürgen", true},
      {"x!y", true},
      {"1000", true},
      {"", false},
      {"a:b", false},   // ':' ends the name in the list's text
      {"alice:", false},
      {"a,b", false},   // ',' separates the list's entries
      {",", false},
      {"%staff", false},  // a leading '%' marks a group
      {"%", false},
  };
  // One dialog serves every case. Each type() call replaces the text, so each row is judged on its
  // own name, not on the rows before it.
  AddDialog d;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(d.type(c.name));
    EXPECT_EQ(d.okEnabled(), c.ok);
    // The static rule must agree with the button, so callers can check a name without opening the
    // dialog.
    EXPECT_EQ(smisc::SystemAuthAddDlg::isAcceptableName(c.name), c.ok);
  }
  // A null name is refused, like the empty one.
  EXPECT_FALSE(smisc::SystemAuthAddDlg::isAcceptableName(nullptr));
}

TEST(SystemAuthAddDlg, TypingAndChangingTheKindReevaluateOk) {
  AddDialog d;
  EXPECT_FALSE(d.okEnabled());
  ASSERT_TRUE(d.type("b"));
  EXPECT_TRUE(d.okEnabled());
  ASSERT_TRUE(d.type(""));
  EXPECT_FALSE(d.okEnabled());
  // The kind changes with the name untouched: the same rule.
  d.dlg.getNameEdit()->setText("staff");
  ASSERT_TRUE(act(d.dialog(), "type", "select", "1"));
  EXPECT_TRUE(d.okEnabled());
  EXPECT_EQ(d.dlg.getKind(), smisc::SystemAuthAddDlg::kGroup);
  d.dlg.getNameEdit()->setText("");
  ASSERT_TRUE(act(d.dialog(), "type", "select", "0"));
  EXPECT_FALSE(d.okEnabled());
}

// "a:b" is refused by the name rule, so Return must neither close nor accept the dialog. The valid
// name then closes it once.
TEST(SystemAuthAddDlg, ReturnPressesOkOnlyWhileItIsEnabled) {
  AddDialog d;
  ASSERT_TRUE(d.type("a:b"));
  d.dialog()->handleKey(zoz::MuDialog::KeyReturn);
  EXPECT_TRUE(d.closes.closed.empty());
  EXPECT_TRUE(d.dialog()->isShown());
  ASSERT_TRUE(d.type("alice"));
  d.dialog()->handleKey(zoz::MuDialog::KeyReturn);
  // Exactly one close, reported for this dialog itself.
  ASSERT_EQ(d.closes.closed.size(), 1u);
  EXPECT_EQ(d.closes.closed[0], d.dialog());
  EXPECT_TRUE(d.dlg.isAccepted());
  EXPECT_FALSE(d.dialog()->isShown());
  // The typed name is still readable after the dialog has closed.
  EXPECT_STREQ(d.dlg.getName(), "alice");
}

TEST(SystemAuthAddDlg, EscapeCancelAndTheWindowsCloseLeaveItUnaccepted) {
  // kLeaves covers each way of leaving without OK. A fresh dialog per way keeps one close from
  // affecting the next.
  for (AddDialog::Leave how : AddDialog::kLeaves) {
    SCOPED_TRACE(how);
    AddDialog d;
    ASSERT_TRUE(d.type("alice"));
    d.leave(how);
    d.expectClosedUnaccepted();
  }
}

TEST(SystemAuthAddDlg, ClicksOnOtherElementsDoNothing) {
  AddDialog d;
  ASSERT_TRUE(d.type("alice"));
  // Clicks on the name edit and on null are not buttons, so neither one may close or accept the
  // dialog.
  d.dlg.onClick(d.dlg.getNameEdit());
  d.dlg.onClick(nullptr);
  EXPECT_TRUE(d.closes.closed.empty());
  EXPECT_TRUE(d.dialog()->isShown());
}

TEST(SystemAuthAddDlg, BothCaptionsTakeTheWiderOnesWidthSoTheControlsLineUp) {
  AddDialog d;
  // The casts reach the widget behind each element. Both must succeed before the widgets are
  // compared.
  auto* type = dynamic_cast<zoz::MuChoiceWvw*>(d.dialog()->find("type"));
  auto* name = dynamic_cast<zoz::MuEditWvw*>(d.dialog()->find("name"));
  ASSERT_TRUE(type && name);
  suitest::expectAlignedCaptions(type->widget(), name->widget());
}

TEST(SystemAuthAddDlg, SpeaksTheLanguageOfTheLocale) {
  // Initialised with an empty list before the locale is switched, so the dialog below takes its
  // texts from the German setting.
  loc::Localize::instance().init({});
  plat::ConfigTestGuard guard;
  plat::Configuration::global().setParam("Locale", "de", plat::kPriorityPreference);
  {
    suitest::SchemeHostSetup host(&plat::Configuration::global());
    smisc::SystemAuthAddDlg dlg(host.dialog.get());
    // The static_cast relies on the host building headless dialogs, as the other tests in this
    // file do.
    EXPECT_STREQ(static_cast<zoz::HeadlessDialog*>(dlg.getDialog())->getTitle(), "Benutzer oder Gruppe hinzufügen");
    EXPECT_EQ(dlg.getDialog()->find("type")->dumpItems(), "0:Benutzer\n1:Gruppe\n");
    EXPECT_STREQ(dlg.getNameEdit()->getLabel(), "Name:");
    // Unlike French, German puts no space before the colon.
    EXPECT_STREQ(dlg.getTypeChoice()->getLabel(), "Typ:");
  }
  plat::Configuration::global().setParam("Locale", "en", plat::kPriorityPreference);
}

}  // namespace
