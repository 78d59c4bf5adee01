// The main dialog, headless: its element tree in both modes, the text-mode
// buttons, the live mode's OK and Cancel against the stand-in server, the
// scheme choice, and the round trip of principal lists through the text box.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DialogTestUtil.h"
#include "StandinServerUtil.h"
#include "cloudAuth/PermissionsSchemeCloudSso.h"
#include "plat/DisplayScale.h"
#include "product/tests/Sandbox.h"
#include "smisc/PermissionsSchemeSystemAuth.h"
#include "smisc/SystemAuthAddDlg.h"
#include "zoz/MuAboutDialog.h"
#include "zoz/MuCheck.h"
#include "zoz/MuDialog.h"
#include "zoz/MuLayout.h"
#include "zoz/MuScroll.h"
#include "zoz/MuStatic.h"
#include "zoz/wvw/MuListWvw.h"

namespace {

using apptest::DialogSetup;
using wylpermissionscreator::PermissionsDialog;

std::string dumpOf(zoz::MuElement* root, const char* path) {
  zoz::MuElement* element = root->find(path);
  return element ? apptest::dumpTree(element) : std::string("<none: ") + path + ">";
}

// Every Allow and Deny box of the permission rows: "<letter><a|d><0|1>"
// for enabled, joined; and whether the custom help shows.
std::string checkStates(PermissionsDialog& dialog) {
  std::string out;
  for (const tdauth::PermissionDefn& defn : tdauth::Permissions::getPermissionDefns()) {
    const char path[2] = {defn.code, 0};
    zoz::MuElement* row = dialog.getPermcustom()->find(path);
    if (!row)
      continue;
    out += defn.code;
    out += row->find("allow.check")->isEnabled() ? "A" : "a";
    out += row->find("deny.check")->isEnabled() ? "D" : "d";
    out += " ";
  }
  zoz::MuElement* help = dialog.getPermcustom()->find("help");
  out += help && help->isShown() ? "help" : "nohelp";
  return out;
}

// Golden dump lines of the elements in the button rows: each element's name
// and kind, its state (shown, enabled, not locked) and its place, then what
// its kind adds.
std::string dumpHead(const std::string& path, const char* kind, int x, int y, int w, int h) {
  return "[" + path + "] " + kind + "\nshown 1\nenabled 1\nlocked 0\npos " + std::to_string(x) + "," +
         std::to_string(y) + "\nsize " + std::to_string(w) + "," + std::to_string(h) + "\n";
}
std::string rowDump(const std::string& path, int y, int w, int h) {
  return dumpHead(path, "layout", 0, y, w, h) + "element Layout\ntype Horizontal\n";
}
std::string spacerDump(const std::string& row, int x, int w, int h) {
  return "[" + row + "] spacer\n" + std::to_string(x) + ",0 " + std::to_string(w) + "x" + std::to_string(h) + "\n";
}
std::string buttonDump(const std::string& path, int x, int w, int h, const char* label, const char* type) {
  return dumpHead(path, "button", x, 0, w, h) + "label " + label + "\nelement Button\ntype " + type + "\n";
}
std::string imageDump(const std::string& path, int x, int w, int h, const char* image) {
  return dumpHead(path, "image", x, 0, w, h) + "element Image\nvalue " + image + "\nimSize " + std::to_string(w) +
         "," + std::to_string(h) + "\n";
}

// The button rows of both modes, the buttons equally wide, and the link row.
const std::string kTextRow =
    rowDump("s1.f1.main.tl", 525, 564, 24) + spacerDump("s1.f1.main.tl", 0, 87, 24) +
    imageDump("s1.f1.main.tl.downarrow", 95, 16, 24, "entrydown") +
    buttonDump("s1.f1.main.tl.refreshtext", 119, 159, 24, "Refresh &Parameter", "Normal") +
    buttonDump("s1.f1.main.tl.refreshui", 286, 159, 24, "Refresh &Users && Groups", "Normal") +
    imageDump("s1.f1.main.tl.uparrow", 453, 16, 24, "entryup") + spacerDump("s1.f1.main.tl", 477, 87, 24);
const std::string kLiveRow = rowDump("s1.f1.main.tl", 525, 564, 24) + spacerDump("s1.f1.main.tl", 0, 202, 24) +
                             buttonDump("s1.f1.main.tl.submittext", 210, 68, 24, "OK", "Normal") +
                             buttonDump("s1.f1.main.tl.cancelui", 286, 68, 24, "Cancel", "Normal") +
                             spacerDump("s1.f1.main.tl", 362, 202, 24);
const std::string kLinkRow = rowDump("s1.f1.main.layout", 629, 564, 15) +
                             spacerDump("s1.f1.main.layout", 0, 519, 15) +
                             buttonDump("s1.f1.main.layout.aboutLink", 527, 37, 15, "About", "Hyperlink");

TEST(PermissionsDialog, TextModeTreeSizeAndRows) {
  DialogSetup setup("");
  zoz::MuDialog* dialog = setup.dialog->getDialog();
  EXPECT_EQ(dialog->getSize(), (zoz::Size{580, 660}));
  EXPECT_EQ(dialog->getMargin(), 0);
  EXPECT_FALSE(setup.dialog->isLiveMode());
  EXPECT_EQ(dumpOf(dialog, "s1.f1.main.tl"), kTextRow);
  EXPECT_EQ(dumpOf(dialog, "s1.f1.main.layout"), kLinkRow);
  EXPECT_EQ(dialog->getKeyElement(zoz::MuDialog::KeyReturn), setup.dialog->getFirstButton());
  // The editor's rows: the core letters, then the five feature letters before 'q'.
  std::string letters;
  for (int i = 0; i < setup.dialog->getPermcustom()->getChildCount(); i++) {
    const char* name = setup.dialog->getPermcustom()->getChild(i)->getName();
    if (name && std::strlen(name) == 1)
      letters += name;
  }
  EXPECT_EQ(letters, "skpclhtrwq");
  EXPECT_FALSE(setup.quitRequested());
}

TEST(PermissionsDialog, LargerTextMakesALargerDialog) {
  plat::textSizeFactor.setInt(150, plat::kPriorityPreference);
  {
    DialogSetup setup("");
    EXPECT_EQ(setup.dialog->getDialog()->getSize(), (zoz::Size{870, 990}));
  }
  plat::textSizeFactor.unsetParam(plat::kPriorityPreference, false);
}

TEST(PermissionsDialog, TextBoxShowsBackslashesDoubledFromTheStart) {
  DialogSetup setup("a\\nb:f");
  EXPECT_EQ(setup.text(), "a\\\\nb:f");
  // Reading it back keeps the one backslash (no line break appears).
  setup.click(setup.dialog->getSecondButton());
  EXPECT_EQ(setup.value(), "a\\nb:f");
  setup.click(setup.dialog->getFirstButton());
  EXPECT_EQ(setup.text(), "a\\\\nb:f");
  EXPECT_EQ(setup.value(), "a\\nb:f");
  EXPECT_TRUE(setup.messages.empty());
}

TEST(PermissionsDialog, TextBoxHoldsAnyLength) {
  DialogSetup setup("");
  std::string value;
  for (int i = 0; value.size() < 20000; i++)
    value += (i ? "," : "") + std::string("zqlongname") + std::to_string(i) + ":d";
  setup.type(value);
  EXPECT_EQ(setup.text(), value);
  setup.click(setup.dialog->getSecondButton());
  EXPECT_EQ(setup.dialog->getList()->rowCount(), std::count(value.begin(), value.end(), ',') + 1);
  setup.click(setup.dialog->getFirstButton());
  EXPECT_EQ(setup.text().size(), value.size());
  EXPECT_EQ(setup.value().size(), value.size());
}

TEST(PermissionsDialog, RefreshRefusesTextItCannotReadAndKeepsTheValue) {
  struct Case {
    const char* name;
    std::string typed;
  };
  const Case cases[] = {
      {"no principal in it", ":::,,:"},
      {"bad permissions", "alice:f!?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogSetup setup("zqkeep:v");
    const std::string rows = setup.rows();
    setup.type(c.typed);
    setup.click(setup.dialog->getSecondButton());
    EXPECT_EQ(setup.value(), "zqkeep:v");
    EXPECT_EQ(setup.rows(), rows);
    ASSERT_EQ(setup.messages.size(), 1u);
    EXPECT_EQ(setup.messages[0], "16 The following string is invalid:\n\n" + setup.text());
    EXPECT_FALSE(setup.quitRequested());
  }
}

TEST(PermissionsDialog, SchemeChoiceResetsThePermissionArea) {
  DialogSetup setup("zqa:f");
  PermissionsDialog& d = *setup.dialog;
  const std::string reset = checkStates(d);
  EXPECT_EQ(reset.find('A'), std::string::npos) << reset;
  EXPECT_NE(reset.find("nohelp"), std::string::npos);
  ASSERT_TRUE(d.getSchemeChoice()->action("select", "1"));
  EXPECT_EQ(d.getCurrentScheme(), d.getCloudScheme());
  EXPECT_EQ(checkStates(d), reset);
  ASSERT_TRUE(d.getSchemeChoice()->action("select", "0"));
  EXPECT_EQ(d.getCurrentScheme(), d.getSystemScheme());
  EXPECT_EQ(checkStates(d), reset);
  EXPECT_EQ(setup.rows(), "Unknown user (zqa)|user");
}

TEST(PermissionsDialog, AfterRemoveTheHighlightedPrincipalIsTheEditedOne) {
  DialogSetup setup("zq1:v,zq2:d,zq3:f");
  PermissionsDialog& d = *setup.dialog;
  ASSERT_TRUE(d.getList()->action("select", "2"));
  ASSERT_TRUE(d.getButtons()->find("remove")->action("click", nullptr));
  EXPECT_EQ(d.getList()->getSelected(), 0);
  EXPECT_EQ(d.getLevelChoice()->getSelected(), 1);
  // A new level goes to the highlighted principal.
  ASSERT_TRUE(d.getLevelChoice()->action("select", "3"));
  setup.click(d.getFirstButton());
  EXPECT_EQ(setup.value(), "zq1:f,zq2:d");
}

TEST(PermissionsDialog, AboutLinkShowsTheAboutBox) {
  DialogSetup setup("");
  EXPECT_FALSE(setup.dialog->getAboutBox()->dialog()->isShown());
  setup.click(setup.dialog->getAboutLink());
  EXPECT_TRUE(setup.dialog->getAboutBox()->dialog()->isShown());
}

TEST(PermissionsDialog, ClosingTheWindowQuitsInTextMode) {
  DialogSetup setup("zqa:f");
  EXPECT_FALSE(setup.quitRequested());
  setup.click(setup.dialog->getFirstButton());
  setup.click(setup.dialog->getSecondButton());
  EXPECT_FALSE(setup.quitRequested());
  EXPECT_TRUE(setup.dialog->getDialog()->close());
  EXPECT_TRUE(setup.quitRequested());
}

// ---- Live mode against the stand-in server, put on PATH as "Xwyl".

class LiveDialog : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = product::testing::makeTempDir("wpc-dialog");
    ASSERT_FALSE(root_.empty());
    std::filesystem::create_directories(root_ + "/bin");
    std::filesystem::create_directories(root_ + "/state");
    apptest::installStandinServer(root_ + "/bin/Xwyl");
    for (const char* name : {"PATH", "DISPLAY", "WYL_STANDIN_DIR"}) {
      const char* v = getenv(name);
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    setenv("PATH", (root_ + "/bin:/usr/bin:/bin").c_str(), 1);
    setenv("WYL_STANDIN_DIR", (root_ + "/state").c_str(), 1);
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    product::testing::removeTree(root_);
  }
  void setState(const char* file, const std::string& text) {
    product::testing::writeFile(root_ + "/state/" + file, text);
  }
  std::string state(const char* file) { return apptest::standinFile(root_ + "/state/" + file); }

  std::string root_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(LiveDialog, OkWritesTheListAndQuits) {
  setState("state", "zqb:v,zqa:f");
  DialogSetup setup(nullptr, 7);
  EXPECT_TRUE(setup.dialog->isLiveMode());
  EXPECT_EQ(dumpOf(setup.dialog->getDialog(), "s1.f1.main.tl"), kLiveRow);
  EXPECT_EQ(setup.text(), "zqb:v,zqa:f");
  EXPECT_EQ(setup.rows(), "Unknown user (zqa)|user,Unknown user (zqb)|user");
  EXPECT_EQ(state("runs"), "-getconfig Permissions\n");
  setup.click(setup.dialog->getFirstButton());
  EXPECT_EQ(state("runs"), "-getconfig Permissions\n-setconfig -\n-getconfig Permissions\n");
  EXPECT_EQ(state("stdin"), "Permissions=zqa:f,zqb:v");
  EXPECT_EQ(state("display"), ":7\n");
  EXPECT_TRUE(setup.messages.empty());
  EXPECT_TRUE(setup.quitRequested());
}

TEST_F(LiveDialog, CancelQuitsAtOnceAndWritesNothingWhateverTheTextBoxHolds) {
  // A value the scheme reads, and one it cannot read (no "invalid" message).
  for (const char* value : {"zqa:f", ":::"}) {
    SCOPED_TRACE(value);
    setState("state", value);
    setState("runs", "");
    DialogSetup setup(nullptr, 7);
    EXPECT_EQ(setup.text(), value);
    setup.click(setup.dialog->getSecondButton());
    EXPECT_TRUE(setup.quitRequested());
    EXPECT_TRUE(setup.messages.empty());
    EXPECT_EQ(setup.value(), value);
    EXPECT_EQ(setup.text(), value);
    EXPECT_EQ(state("runs"), "-getconfig Permissions\n");
    EXPECT_EQ(state("state"), value);
  }
}

TEST_F(LiveDialog, TheTextBoxIsReadOnlyInLiveModeOnly) {
  setState("state", "zqa:f");
  {
    DialogSetup setup(nullptr, 7);
    zoz::MuEdit* text = setup.dialog->getPermissionText();
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_FALSE(text->action("settext", "zqa:f,bob:f"));
    EXPECT_EQ(setup.text(), "zqa:f");
  }
  DialogSetup setup("zqa:f");
  EXPECT_FALSE(setup.dialog->getPermissionText()->isReadOnly());
  setup.type("zqa:f,zqb:d");
  EXPECT_EQ(setup.text(), "zqa:f,zqb:d");
}

TEST_F(LiveDialog, OkKeepsAValueTheSchemeCouldNotRead) {
  // A single-sign-on value while the System scheme is current.
  const std::string sso = "6f1c2b8e-0d3a-4c55-9e61-1a2b3c4d5e6f:Sales team:f";
  setState("state", sso);
  DialogSetup setup(nullptr, 7);
  EXPECT_EQ(setup.rows(), "");
  setup.click(setup.dialog->getFirstButton());
  EXPECT_EQ(state("runs"), "-getconfig Permissions\n");
  EXPECT_EQ(state("state"), sso);
  EXPECT_TRUE(setup.quitRequested());
}

TEST_F(LiveDialog, OkAsksBeforeAChangedListReplacesAValueTheSchemeCannotRead) {
  // 'Q' is no permission letter: the System scheme reads none of it.
  const std::string value = "alice:f,carol:vQ,%staff:v";
  for (int answer : {0, 1}) {
    SCOPED_TRACE(answer ? "Yes" : "No");
    setState("state", value);
    setState("runs", "");
    DialogSetup setup(nullptr, 7);
    ASSERT_EQ(setup.rows(), "");
    PermissionsDialog& d = *setup.dialog;
    setup.click(d.getButtons()->find("add"));
    auto* scheme = static_cast<smisc::PermissionsSchemeSystemAuth*>(d.getSystemScheme());
    ASSERT_TRUE(scheme->getAddDialog()->getDialog()->find("name")->action("settext", "zqbob"));
    ASSERT_TRUE(scheme->getAddDialog()->getDialog()->find("buttons.ok")->action("click", nullptr));
    setup.timers.processTimers();
    setup.answer = answer;
    setup.click(d.getFirstButton());
    ASSERT_EQ(setup.messages.size(), 1u);
    EXPECT_EQ(setup.messages[0].rfind("292 ", 0), 0u) << setup.messages[0];
    if (answer) {
      EXPECT_EQ(state("runs"), "-getconfig Permissions\n-setconfig -\n-getconfig Permissions\n");
      EXPECT_EQ(state("state"), "zqbob:d");
      EXPECT_TRUE(setup.quitRequested());
      continue;
    }
    // No: nothing written, the dialog open as it was; Cancel ends it.
    EXPECT_EQ(state("runs"), "-getconfig Permissions\n");
    EXPECT_FALSE(setup.quitRequested());
    EXPECT_EQ(setup.text(), value);
    EXPECT_EQ(setup.rows(), "Unknown user (zqbob)|user");
    setup.click(d.getSecondButton());
    EXPECT_TRUE(setup.quitRequested());
    EXPECT_EQ(state("runs"), "-getconfig Permissions\n");
    EXPECT_EQ(state("state"), value);
  }
}

TEST_F(LiveDialog, FailedReadShowsTheMessageAndQuits) {
  setState("mode", "silent\n");
  DialogSetup setup(nullptr, 7);
  ASSERT_EQ(setup.messages.size(), 1u);
  EXPECT_EQ(setup.messages[0], "16 Failed to get permissions from server on display:  7");
  EXPECT_TRUE(setup.quitRequested());
}

TEST_F(LiveDialog, FailedWriteShowsTheMessageAndQuits) {
  // OK writes the list in its order, which differs from the kept state.
  setState("state", "zqb:d,zqa:f");
  setState("mode", "dropwrites\n");
  DialogSetup setup(nullptr, 7);
  setup.click(setup.dialog->getSecondButton());  // Cancel: quits, writes nothing
  EXPECT_TRUE(setup.messages.empty());
  setup.click(setup.dialog->getFirstButton());
  ASSERT_EQ(setup.messages.size(), 1u);
  EXPECT_EQ(setup.messages[0], "16 Failed to set permissions for server on display: 7");
  EXPECT_EQ(state("stdin"), "Permissions=zqa:f,zqb:d");
  EXPECT_EQ(state("state"), "zqb:d,zqa:f");
}

// ---- A value the current scheme cannot read, a server a signal ended, and
// the Return key.

// A single-sign-on value, which the System scheme cannot read.
const char* const kSsoValue = "550e8400-e29b-41d4-a716-446655440000:Sales:f";

// Adds `name` through the System scheme's add dialog, as the user would.
void addThroughDialog(DialogSetup& setup, const char* name) {
  PermissionsDialog& d = *setup.dialog;
  setup.click(d.getButtons()->find("add"));
  smisc::SystemAuthAddDlg* add = static_cast<smisc::PermissionsSchemeSystemAuth*>(d.getSystemScheme())->getAddDialog();
  ASSERT_NE(add, nullptr);
  ASSERT_TRUE(add->getDialog()->find("name")->action("settext", name));
  ASSERT_TRUE(add->getDialog()->find("buttons.ok")->action("click", nullptr));
  setup.timers.processTimers();
}

TEST(PermissionsDialog, RefreshParameterNeverSwapsAnUnreadableValueForAnEmptyOne) {
  DialogSetup setup(kSsoValue);
  PermissionsDialog& d = *setup.dialog;
  ASSERT_EQ(setup.rows(), "");
  ASSERT_EQ(setup.text(), kSsoValue);
  // By the button and by Return (the text box not focused): the text box and
  // the value stay.
  setup.click(d.getFirstButton());
  EXPECT_EQ(setup.text(), kSsoValue);
  EXPECT_TRUE(d.getDialog()->handleKey(zoz::MuDialog::KeyReturn));
  EXPECT_EQ(setup.text(), kSsoValue);
  EXPECT_EQ(setup.value(), kSsoValue);

  // The scheme that reads it writes it back in its own form; back under
  // System the value is unreadable again and stays too.
  ASSERT_TRUE(d.getSchemeChoice()->action("select", "1"));
  EXPECT_EQ(setup.rows(), "Sales|group");
  setup.click(d.getFirstButton());
  EXPECT_EQ(setup.text(), kSsoValue);
  ASSERT_TRUE(d.getSchemeChoice()->action("select", "0"));
  setup.click(d.getFirstButton());
  EXPECT_EQ(setup.text(), kSsoValue);
  EXPECT_EQ(setup.value(), kSsoValue);
  EXPECT_TRUE(setup.messages.empty());
  EXPECT_FALSE(setup.quitRequested());
}

// The question before a value the scheme could not read is replaced, as the
// message handler records it: the flags (question icon, Yes and No, No the
// default) and the text with the value.
std::string replaceQuestion(const std::string& value) {
  return "292 The current permissions value could not be read. Replace it with the list shown?\n\n" + value;
}

TEST(PermissionsDialog, AChangedListReplacesAnUnreadableValueOnlyAfterYes) {
  // Adding a principal is a change, also when it is removed again: the
  // emptied list is what the user may choose.
  for (bool removeAgain : {false, true}) {
    SCOPED_TRACE(removeAgain ? "added and removed" : "added");
    DialogSetup setup(kSsoValue);
    PermissionsDialog& d = *setup.dialog;
    addThroughDialog(setup, "zqnew");
    ASSERT_EQ(setup.rows(), "Unknown user (zqnew)|user");
    if (removeAgain) {
      ASSERT_TRUE(d.getList()->action("select", "0"));
      setup.click(d.getButtons()->find("remove"));
      ASSERT_EQ(setup.rows(), "");
    }
    const std::string list = removeAgain ? "" : "zqnew:d";
    // No: the text box keeps the value, the list stays as it is.
    setup.answer = 0;
    setup.click(d.getFirstButton());
    EXPECT_EQ(setup.messages, std::vector<std::string>{replaceQuestion(kSsoValue)});
    EXPECT_EQ(setup.text(), kSsoValue);
    EXPECT_EQ(setup.rows(), removeAgain ? "" : "Unknown user (zqnew)|user");
    // Yes: the list's string; written, it is asked about no more.
    setup.answer = 1;
    setup.click(d.getFirstButton());
    EXPECT_EQ(setup.messages.size(), 2u);
    EXPECT_EQ(setup.text(), list);
    EXPECT_EQ(setup.value(), list);
    setup.click(d.getFirstButton());
    EXPECT_EQ(setup.messages.size(), 2u);
    EXPECT_FALSE(setup.quitRequested());
  }
}

TEST(PermissionsDialog, ARefusedRefreshLeavesTheValueUnread) {
  // After No the text box still holds the value; read back, it is refused,
  // and the next "Refresh Parameter" asks again.
  DialogSetup setup(kSsoValue);
  PermissionsDialog& d = *setup.dialog;
  addThroughDialog(setup, "zqnew");
  setup.answer = 0;
  setup.click(d.getFirstButton());
  setup.click(d.getSecondButton());
  ASSERT_EQ(setup.messages.size(), 2u);
  EXPECT_EQ(setup.messages[1].rfind("16 The following string is invalid:", 0), 0u) << setup.messages[1];
  EXPECT_EQ(setup.rows(), "Unknown user (zqnew)|user");
  setup.click(d.getFirstButton());
  ASSERT_EQ(setup.messages.size(), 3u);
  EXPECT_EQ(setup.messages[2], replaceQuestion(kSsoValue));
  EXPECT_EQ(setup.text(), kSsoValue);
}

TEST(PermissionsDialog, TheQuestionShowsAnExcerptAroundTheFirstEntryNotRead) {
  std::string value;
  for (int i = 0; i < 100; ++i)
    value += "zqu" + std::to_string(i) + ":f,";
  value += "zqbad:vQ,zqlast:d";
  DialogSetup setup(value.c_str());
  addThroughDialog(setup, "zqnew");
  setup.answer = 0;
  setup.click(setup.dialog->getFirstButton());
  ASSERT_EQ(setup.messages.size(), 1u);
  const std::string& shown = setup.messages[0];
  EXPECT_LT(shown.size(), 600u);
  EXPECT_NE(shown.find("zqbad:vQ,zqlast:d"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("zqu0:f"), std::string::npos) << shown;
}

TEST(PermissionsDialog, AReadableValueIsReplacedWithoutAQuestion) {
  // Also a value read after a scheme switch, and one typed in and read.
  DialogSetup setup("zqa:f");
  PermissionsDialog& d = *setup.dialog;
  addThroughDialog(setup, "zqnew");
  setup.click(d.getFirstButton());
  EXPECT_EQ(setup.text(), "zqa:f,zqnew:d");
  setup.type("zqb:v");
  setup.click(d.getSecondButton());
  setup.click(d.getFirstButton());
  EXPECT_EQ(setup.text(), "zqb:v");
  ASSERT_TRUE(d.getSchemeChoice()->action("select", "1"));
  setup.click(d.getFirstButton());
  EXPECT_EQ(setup.text(), "zqb:zqb:v");
  EXPECT_TRUE(setup.messages.empty());
}

TEST(PermissionsDialog, ASchemeSwitchReadsTheValueNotTheListEditedOverIt) {
  // Under System the single sign-on value is not read; the principal added
  // there is not carried over: the scheme chosen next reads the value itself
  // and writes it without a question.
  DialogSetup setup(kSsoValue);
  PermissionsDialog& d = *setup.dialog;
  addThroughDialog(setup, "zqnew");
  setup.answer = 0;
  setup.click(d.getFirstButton());
  ASSERT_EQ(setup.messages.size(), 1u);
  ASSERT_TRUE(d.getSchemeChoice()->action("select", "1"));
  EXPECT_EQ(setup.rows(), "Sales|group");
  setup.click(d.getFirstButton());
  EXPECT_EQ(setup.messages.size(), 1u);
  EXPECT_EQ(setup.text(), kSsoValue);
}

TEST(PermissionsDialog, AValueTheChosenSchemeCannotReadIsAskedAboutThereToo) {
  const char* unknownLetter = "alice:f,carol:vQ";
  DialogSetup other(unknownLetter);
  PermissionsDialog& o = *other.dialog;
  ASSERT_TRUE(o.getSchemeChoice()->action("select", "1"));
  ASSERT_EQ(other.rows(), "");
  static_cast<cloudAuth::PermissionsSchemeCloudSso*>(o.getCloudScheme())
      ->addGroup("a0000000-0000-0000-0000-000000000001", "First");
  other.answer = 0;
  other.click(o.getFirstButton());
  // (Its excerpt starts at the beginning of the value.)
  EXPECT_EQ(other.messages, std::vector<std::string>{replaceQuestion(unknownLetter)});
  EXPECT_EQ(other.text(), unknownLetter);
}

TEST(PermissionsDialog, ReturnAwayFromTheTextBoxPressesTheFirstButton) {
  DialogSetup setup("zqb:v,zqa:f");
  PermissionsDialog& d = *setup.dialog;
  zoz::MuDialog* dialog = d.getDialog();
  EXPECT_EQ(dialog->getKeyCallback(), &d);
  ASSERT_FALSE(d.getPermissionText()->hasFocus());
  EXPECT_TRUE(dialog->handleKey(zoz::MuDialog::KeyReturn));
  EXPECT_EQ(setup.text(), "zqa:f,zqb:v");
  // Escape has no element here, and the callback leaves it alone.
  EXPECT_FALSE(dialog->handleKey(zoz::MuDialog::KeyEscape));
}

TEST_F(LiveDialog, ServerEndedByASignalIsAFailedReadAndNothingIsWritten) {
  setState("state", "zqa:f,zqb:v");
  setState("reply", "Permissions=zqa");
  setState("mode", "killed\n");
  DialogSetup setup(nullptr, 7);
  ASSERT_EQ(setup.messages.size(), 1u);
  EXPECT_EQ(setup.messages[0], "16 Failed to get permissions from server on display:  7");
  EXPECT_TRUE(setup.quitRequested());
  EXPECT_EQ(setup.value(), "");
  EXPECT_EQ(state("runs"), "-getconfig Permissions\n");
  EXPECT_EQ(state("state"), "zqa:f,zqb:v");
}

TEST_F(LiveDialog, ReturnAwayFromTheTextBoxPressesOkWithTheList) {
  setState("state", "zqa:f");
  DialogSetup setup(nullptr, 7);
  PermissionsDialog& d = *setup.dialog;
  // The key callback leaves Return to the dialog's mapping: OK writes the
  // editor's list.
  EXPECT_FALSE(d.handleKey(zoz::MuDialog::KeyReturn, d.getDialog()));
  EXPECT_EQ(state("runs"), "-getconfig Permissions\n");
  EXPECT_TRUE(d.getDialog()->handleKey(zoz::MuDialog::KeyReturn));
  EXPECT_EQ(state("stdin"), "Permissions=zqa:f");
  EXPECT_TRUE(setup.quitRequested());
}

// ---- A principal list longer than its view

// Users and groups of the base system and unknown users: 30 principals.
constexpr const char* kThirtyPrincipals =
    "root:f,daemon:v,bin:d,sys:d,sync:d,games:d,man:d,lp:d,mail:d,news:d,uucp:d,proxy:d,www-data:d,backup:d,"
    "zqu1:d,zqu2:d,zqu3:d,zqu4:d,"
    "%root:f,%daemon:d,%bin:d,%sys:d,%adm:d,%tty:d,%disk:d,%lp:d,%mail:d,%news:d,%uucp:d,%man:d";

TEST(PermissionsDialog, AFilledListShowsItsFirstRowsUnlessASelectionNeedsAnother) {
  DialogSetup setup(kThirtyPrincipals);
  PermissionsDialog& d = *setup.dialog;
  zoz::MuList* list = d.getList();
  const wvw::WTable& table = dynamic_cast<zoz::MuListWvw*>(list)->table();
  ASSERT_EQ(list->rowCount(), 30);
  ASSERT_GT(table.visibleRows(), 0);
  ASSERT_LT(table.visibleRows(), 30);

  // Start: the first rows, nothing selected.
  EXPECT_EQ(list->getSelected(), -1);
  EXPECT_EQ(table.firstVisibleRow(), 0);

  // The user went to the end; a switch of scheme and back fills the list anew.
  ASSERT_TRUE(list->action("select", "29"));
  ASSERT_GT(table.firstVisibleRow(), 0);
  ASSERT_TRUE(d.getSchemeChoice()->action("select", "1"));
  ASSERT_TRUE(d.getSchemeChoice()->action("select", "0"));
  ASSERT_EQ(list->rowCount(), 30);
  EXPECT_EQ(list->getSelected(), -1);
  EXPECT_EQ(table.firstVisibleRow(), 0);

  // "Refresh Users & Groups" fills it and selects a row: that row is in view.
  setup.click(d.getSecondButton());
  ASSERT_EQ(list->rowCount(), 30);
  const int selected = list->getSelected();
  ASSERT_GE(selected, 0);
  EXPECT_GE(selected, table.firstVisibleRow());
  EXPECT_LT(selected, table.firstVisibleRow() + table.visibleRows());
}

}  // namespace
