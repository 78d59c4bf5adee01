// The System add dialog, headless: its elements on opening, OK following the
// name (refusing names a principal list cannot carry), Return and Escape,
// and how it is left.
#include "smisc/SystemAuthAddDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sui/tests/SchemeHostTestUtil.h"
#include "zoz/MuChoice.h"
#include "zoz/MuEdit.h"
#include "zoz/wvw/MuChoiceWvw.h"
#include "zoz/wvw/MuEditWvw.h"

namespace {

using suitest::act;

// Records the close notifications of a dialog.
struct CloseCounter : zoz::MuObserver {
  void onEvent(zoz::MuElement* source, int code) override {
    if (code == zoz::kNotifyDialogClosed)
      closed.push_back(source);
  }
  std::vector<zoz::MuElement*> closed;
};

struct AddDialog {
  AddDialog() : host(&plat::Configuration::global()), dlg(host.dialog.get()) {
    dlg.getDialog()->setObserver(&closes, true);
    dlg.show();
  }
  ~AddDialog() { dlg.getDialog()->setObserver(&closes, false); }
  zoz::MuDialog* dialog() { return dlg.getDialog(); }
  bool okEnabled() { return dlg.getButtons().getElement(zoz::MuButtonBar::Ok, nullptr)->isEnabled(); }
  bool type(const char* name) { return act(dialog(), "name", "settext", name); }

  suitest::SchemeHostSetup host;
  smisc::SystemAuthAddDlg dlg;
  CloseCounter closes;
};

TEST(SystemAuthAddDlg, OpensWithUserSelectedAnEmptyFocusedNameAndOkDisabled) {
  suitest::SchemeHostSetup host(&plat::Configuration::global());
  smisc::SystemAuthAddDlg dlg(host.dialog.get());
  zoz::MuDialog* dialog = dlg.getDialog();
  EXPECT_FALSE(dialog->isShown());
  dlg.show();
  EXPECT_TRUE(dialog->isShown());
  auto* head = static_cast<zoz::HeadlessDialog*>(dialog);
  EXPECT_EQ(head->getFocusElement(), dlg.getNameEdit());
  EXPECT_STREQ(head->getTitle(), "Add user or group");
  EXPECT_STREQ(dialog->getName(), "systemauthadd");
  EXPECT_EQ(dialog->getDialogFlags(), 0x49u);
  EXPECT_EQ(dialog->getSize().x, zoz::Zoz::scale(650));
  EXPECT_EQ(dialog->getKeyElement(zoz::MuDialog::KeyReturn), dialog->find("buttons.ok"));
  EXPECT_EQ(dialog->getKeyElement(zoz::MuDialog::KeyEscape), dialog->find("buttons.cancel"));
  EXPECT_EQ(dialog->find("type")->dumpItems(), "0:User\n1:Group\n");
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
  EXPECT_FALSE(dlg.isAccepted());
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
  AddDialog d;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(d.type(c.name));
    EXPECT_EQ(d.okEnabled(), c.ok);
    EXPECT_EQ(smisc::SystemAuthAddDlg::isAcceptableName(c.name), c.ok);
  }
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

TEST(SystemAuthAddDlg, ReturnPressesOkOnlyWhileItIsEnabled) {
  AddDialog d;
  ASSERT_TRUE(d.type("a:b"));
  d.dialog()->handleKey(zoz::MuDialog::KeyReturn);
  EXPECT_TRUE(d.closes.closed.empty());
  EXPECT_TRUE(d.dialog()->isShown());
  ASSERT_TRUE(d.type("alice"));
  d.dialog()->handleKey(zoz::MuDialog::KeyReturn);
  ASSERT_EQ(d.closes.closed.size(), 1u);
  EXPECT_EQ(d.closes.closed[0], d.dialog());
  EXPECT_TRUE(d.dlg.isAccepted());
  EXPECT_FALSE(d.dialog()->isShown());
  EXPECT_STREQ(d.dlg.getName(), "alice");
}

TEST(SystemAuthAddDlg, EscapeCancelAndTheWindowsCloseLeaveItUnaccepted) {
  const struct {
    const char* how;
  } cases[] = {{"escape"}, {"cancel"}, {"close"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    AddDialog d;
    ASSERT_TRUE(d.type("alice"));
    const std::string how = c.how;
    if (how == "escape")
      d.dialog()->handleKey(zoz::MuDialog::KeyEscape);
    else if (how == "cancel")
      ASSERT_TRUE(act(d.dialog(), "buttons.cancel", "click"));
    else
      d.dialog()->close();
    EXPECT_EQ(d.closes.closed.size(), 1u);
    EXPECT_FALSE(d.dlg.isAccepted());
    EXPECT_FALSE(d.dialog()->isShown());
  }
}

TEST(SystemAuthAddDlg, ClicksOnOtherElementsDoNothing) {
  AddDialog d;
  ASSERT_TRUE(d.type("alice"));
  d.dlg.onClick(d.dlg.getNameEdit());
  d.dlg.onClick(nullptr);
  EXPECT_TRUE(d.closes.closed.empty());
  EXPECT_TRUE(d.dialog()->isShown());
}

TEST(SystemAuthAddDlg, BothCaptionsTakeTheWiderOnesWidthSoTheControlsLineUp) {
  AddDialog d;
  auto* type = dynamic_cast<zoz::MuChoiceWvw*>(d.dialog()->find("type"));
  auto* name = dynamic_cast<zoz::MuEditWvw*>(d.dialog()->find("name"));
  ASSERT_TRUE(type && name);
  const int wider = std::max(type->widget().caption().preferredWidth(), name->widget().caption().preferredWidth());
  EXPECT_EQ(type->widget().captionWidthSetting(), wider + zoz::Zoz::metric(zoz::Zoz::LabelGap));
  EXPECT_EQ(name->widget().captionWidthSetting(), wider + zoz::Zoz::metric(zoz::Zoz::LabelGap));
  EXPECT_EQ(type->widget().controlWidthSetting(), -1);
  EXPECT_EQ(name->widget().controlWidthSetting(), -1);
  zoz::Rect typeCaption, typeControl, nameCaption, nameControl;
  type->widget().layoutParts(400, 30, &typeCaption, &typeControl);
  name->widget().layoutParts(400, 30, &nameCaption, &nameControl);
  EXPECT_EQ(typeControl.x1, nameControl.x1);
  EXPECT_GT(typeControl.x1, 0);
}

}  // namespace
