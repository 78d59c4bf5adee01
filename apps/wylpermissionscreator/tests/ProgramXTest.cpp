// The real program on a test Xvfb, driven with XTest clicks and keys: its
// window's properties, the text box read through the clipboard, and the
// stand-in server's records. Where a control sits is taken from the same
// dialog built headless in this process with the same settings.
//
// GoogleTest and the element layer come before Xlib, whose macros break
// their names (this file is kept out of the unity batches).
#include "ProgramXFixture.h"

namespace {

using namespace apptest;
using namespace std::chrono_literals;
using product::testing::makeTempDir;
using product::testing::removeTree;
using product::testing::writeFile;

TEST_F(ProgramXTest, TextModeBothWaysAndClosing) {
  const char* value = "zqb:v,%zqg:d,zqa:f";
  const auto [g, w] = startProgram(value, {std::string("Permissions=") + value});
  ASSERT_NE(w, 0u) << output();

  // The window: its title, size, process and the program icon at 16 and 48 pixels.
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(x_->display(), w, &a));
  EXPECT_EQ(a.width, 580);
  EXPECT_EQ(a.height, 660);
  const std::vector<long> icon = x_->cardinals(w, "_NET_WM_ICON");
  ASSERT_EQ(icon.size(), 2u + 16 * 16 + 2 + 48 * 48);
  EXPECT_EQ(icon[0], 16);
  EXPECT_EQ(icon[2 + 256], 48);
  shoot(w, "text-mode");

  // Shown as given; "Refresh Parameter" writes it in list order.
  EXPECT_EQ(textBox(g), value);
  click(g, "first");
  EXPECT_EQ(textBox(g), "zqa:f,zqb:v,%zqg:d");

  // Typed text back into the editor, and out again.
  EXPECT_EQ(throughEditor(g, "%zqz:v,zqy:d,zq\\\\back:f"), "zq\\\\back:f,zqy:d,%zqz:v");
  EXPECT_EQ(state("runs"), "<none>");

  // Closing the window ends the program with 0 and prints no permissions.
  x_->close(w);
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_EQ(output().find("zqy"), std::string::npos) << output();
}

TEST_F(ProgramXTest, RefreshOfUnreadableTextShowsAMessageAndKeepsGoing) {
  const auto [g, w] = startProgram("zqkeep:f", {"Permissions=zqkeep:f"});
  ASSERT_NE(w, 0u) << output();
  typeText(g, "alice:f!?");
  const Window box = openFrom(w, g, "second", "invalid-string-message");
  ASSERT_NE(box, 0u);
  x_->focus(box);
  x_->key(XK_Return);
  EXPECT_TRUE(noOtherWindow(w));
  EXPECT_FALSE(exitStatus(500ms).has_value());
  // The value stayed.
  x_->focus(w);
  click(g, "first");
  EXPECT_EQ(textBox(g), "zqkeep:f");
  x_->close(w);
  EXPECT_EQ(exitStatus(), 0);
}

TEST_F(ProgramXTest, LiveModeOkWritesWhatTheAddDialogAdded) {
  const auto [g, w] = startLive("zqa:f");
  ASSERT_NE(w, 0u) << output();
  shoot(w, "live-mode");
  EXPECT_EQ(textBox(g), "zqa:f");

  // "Add..." opens the add dialog; a name typed there and Return add it.
  const Window add = openFrom(w, g, "add", "system-add-dialog");
  ASSERT_NE(add, 0u);
  x_->focus(add);
  for (KeySym k : {XK_z, XK_q, XK_n, XK_e, XK_w})
    x_->key(k);
  x_->key(XK_Return);
  ASSERT_TRUE(noOtherWindow(w));
  x_->focus(w);
  click(g, "first");
  EXPECT_EQ(exitStatus(), 0) << output();
  EXPECT_EQ(state("runs"), "-getconfig Permissions\n-setconfig -\n-getconfig Permissions\n");
  EXPECT_EQ(state("stdin").rfind("Permissions=zqa:f,zqnew:", 0), 0u) << state("stdin");
  EXPECT_EQ(state("display"), ":7\n");
}

TEST_F(ProgramXTest, LiveModeCancelAndClosingWriteNothing) {
  for (bool close : {false, true}) {
    SCOPED_TRACE(close ? "closed" : "Cancel");
    const auto [g, w] = startLive("zqa:f");
    ASSERT_NE(w, 0u) << output();
    typeText(g, "zqother:d");
    if (close)
      x_->close(w);
    else
      click(g, "second");
    EXPECT_EQ(exitStatus(), 0);
    EXPECT_EQ(state("runs"), "-getconfig Permissions\n");
    EXPECT_EQ(state("state"), "zqa:f");
    stop();
  }
}

TEST_F(ProgramXTest, LiveModeKeepsAValueTheSchemeCannotRead) {
  const std::string sso = "6f1c2b8e-0d3a-4c55-9e61-1a2b3c4d5e6f:Sales team:f";
  const auto [g, w] = startLive(sso);
  ASSERT_NE(w, 0u) << output();
  click(g, "first");
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_EQ(state("runs"), "-getconfig Permissions\n");
  EXPECT_EQ(state("state"), sso);
}

// ---- A value the scheme cannot read is replaced only after Yes.

// 'Q' is no permission letter: the System scheme reads none of this.
const std::string kUnknownLetter = "alice:f,carol:vQ,%staff:v";

// Where Yes is in the question the program asks before replacing `value`.
Point yesOfQuestion(const std::string& value) {
  return buttonOfBox("The current permissions value could not be read. Replace it with the list shown?\n\n" + value,
                     zoz::MuMessageBox::IconQuestion | zoz::MuMessageBox::ButtonsYesNo |
                         zoz::MuMessageBox::DefaultNegative,
                     zoz::MuButtonBar::Yes);
}

TEST_F(ProgramXTest, LiveModeAsksBeforeReplacingAValueTheSchemeCannotRead) {
  // Return answers No: nothing is written and the dialog stays; Cancel then
  // ends the program. In English and German.
  for (const char* locale : {"en", "de"}) {
    SCOPED_TRACE(locale);
    const auto [g, w] = startLive(kUnknownLetter, locale);
    ASSERT_NE(w, 0u) << output();
    addUser(w, g, "zqbob");
    const Window box = openFrom(w, g, "first", std::string("replace-unreadable-question-") + locale);
    ASSERT_NE(box, 0u) << output();
    EXPECT_EQ(state("runs"), "-getconfig Permissions\n");
    x_->focus(box);
    x_->key(XK_Return);
    EXPECT_TRUE(noOtherWindow(w));
    EXPECT_FALSE(exitStatus(500ms).has_value()) << "still open";
    EXPECT_EQ(state("runs"), "-getconfig Permissions\n");
    x_->focus(w);
    click(g, "second");
    EXPECT_EQ(exitStatus(), 0) << output();
    EXPECT_EQ(state("runs"), "-getconfig Permissions\n");
    EXPECT_EQ(state("state"), kUnknownLetter);
    stop();
  }

  // Yes writes the list once, and the program ends with 0.
  const Point yes = yesOfQuestion(kUnknownLetter);
  const auto [g, w] = startLive(kUnknownLetter);
  ASSERT_NE(w, 0u) << output();
  addUser(w, g, "zqbob");
  click(g, "first");
  const Window box = otherWindow(w);
  ASSERT_NE(box, 0u) << output();
  const Point at = x_->origin(box);
  x_->click({at.x + yes.x, at.y + yes.y});
  EXPECT_EQ(exitStatus(), 0) << output();
  EXPECT_EQ(state("runs"), "-getconfig Permissions\n-setconfig -\n-getconfig Permissions\n");
  EXPECT_EQ(state("stdin"), "Permissions=zqbob:d");
}

TEST_F(ProgramXTest, TextModeAsksBeforeReplacingAValueTheSchemeCannotRead) {
  const Point yes = yesOfQuestion(kUnknownLetter);
  const auto [g, w] = startProgram(kUnknownLetter.c_str(), {"Permissions=" + kUnknownLetter});
  ASSERT_NE(w, 0u) << output();
  addUser(w, g, "zqbob");
  // No (Return): the text box keeps the value.
  Window box = openFrom(w, g, "first", "replace-unreadable-question-text-mode");
  ASSERT_NE(box, 0u) << output();
  x_->focus(box);
  x_->key(XK_Return);
  ASSERT_TRUE(noOtherWindow(w));
  x_->focus(w);
  EXPECT_EQ(textBox(g), kUnknownLetter);
  // Yes: it holds the list's string.
  click(g, "first");
  box = otherWindow(w);
  ASSERT_NE(box, 0u) << output();
  const Point at = x_->origin(box);
  x_->click({at.x + yes.x, at.y + yes.y});
  ASSERT_TRUE(noOtherWindow(w));
  x_->focus(w);
  EXPECT_EQ(textBox(g), "zqbob:d");
  x_->close(w);
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_EQ(state("runs"), "<none>");
}

TEST_F(ProgramXTest, ASingleSignOnValueIsAskedAboutUnderSystemAndWrittenUnderItsOwnScheme) {
  const std::string sso = "6f1c2b8e-0d3a-4c55-9e61-1a2b3c4d5e6f:Sales team:f";
  const auto [g, w] = startLive(sso);
  ASSERT_NE(w, 0u) << output();
  addUser(w, g, "zqbob");
  click(g, "first");
  const Window box = otherWindow(w);
  ASSERT_NE(box, 0u) << output();
  x_->focus(box);
  x_->key(XK_Return);
  ASSERT_TRUE(noOtherWindow(w));
  EXPECT_EQ(state("runs"), "-getconfig Permissions\n");
  // The single sign-on scheme reads the value (not the list edited under
  // System): OK writes it without a question.
  x_->focus(w);
  chooseCloudScheme(w, g);
  click(g, "first");
  EXPECT_EQ(exitStatus(), 0) << output();
  EXPECT_EQ(state("runs"), "-getconfig Permissions\n-setconfig -\n-getconfig Permissions\n");
  EXPECT_EQ(state("stdin"), "Permissions=" + sso);
}

TEST_F(ProgramXTest, FailedExchangesShowTheirMessagesAndEndWithZero) {
  // The first read fails: the message, then the end.
  setState("mode", "silent\n");
  expectReadFailedMessage("getconfig-failed");
  stop();

  // The write is not kept: the message after OK, then the end.
  // (OK writes the list in its order, which differs from the kept state.)
  std::filesystem::remove(root_ + "/state/mode");
  // (Dropping writes leaves the measuring read alone.)
  setState("mode", "dropwrites\n");
  const auto [g, w] = startLive("zqb:d,zqa:f");
  ASSERT_NE(w, 0u) << output();
  const Window box = openFrom(w, g, "first", "setconfig-failed");
  ASSERT_NE(box, 0u);
  x_->focus(box);
  x_->key(XK_Return);
  EXPECT_EQ(exitStatus(), 0) << output();
  EXPECT_EQ(state("state"), "zqb:d,zqa:f");
  EXPECT_EQ(state("stdin"), "Permissions=zqa:f,zqb:d");
}

TEST_F(ProgramXTest, StartFailuresEndWithOne) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool display;
    const char* mode;
    const char* message;
  };
  const Case cases[] = {
      {"bad argument", {"NoSuchParameter=1"}, true, nullptr, "Bad argument 'NoSuchParameter=1'."},
      {"negative display", {"UpdateConfigOnDisplay=-2"}, true, nullptr, "Bad argument"},
      {"no display", {}, false, nullptr, "unable to open display"},
      {"server value not UTF-8", {"UpdateConfigOnDisplay=7"}, true, "nonutf8\n", "Bad UTF-8 string for Permissions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(root_ + "/state/mode");
    if (c.mode)
      setState("mode", c.mode);
    output_.clear();
    start(c.args, c.display);
    EXPECT_EQ(exitStatus(), 1);
    EXPECT_NE(output().find(c.message), std::string::npos) << output();
    EXPECT_TRUE(x_->windowsOf(pid_).empty());
    stop();
  }
}

TEST_F(ProgramXTest, CloudSchemeRoundTripAndAddDialog) {
  const auto [g, w] = startProgram("", {});
  ASSERT_NE(w, 0u) << output();
  chooseCloudScheme(w, g);
  EXPECT_EQ(throughEditor(g, "b0000000-0000-0000-0000-000000000002:Second group:v,"
                             "a0000000-0000-0000-0000-000000000001:First group:f"),
            "a0000000-0000-0000-0000-000000000001:First group:f,"
            "b0000000-0000-0000-0000-000000000002:Second group:v");
  shoot(w, "cloud-scheme");

  // Its add dialog.
  const Window add = openFrom(w, g, "add", "cloud-add-dialog");
  ASSERT_NE(add, 0u);
  x_->close(add);
  EXPECT_TRUE(noOtherWindow(w));
  x_->close(w);
  EXPECT_EQ(exitStatus(), 0);
}

TEST_F(ProgramXTest, PolicyLocksThePermissions) {
  std::filesystem::create_directories(root_ + "/bin/wyl/policy.d");
  writeFile(root_ + "/bin/wyl/policy.d/wylpermissionscreator", "Permissions=zqpolicy:f\n");
  const auto [g, w] = startProgram("zqpolicy:f", {});
  ASSERT_NE(w, 0u) << output();
  shoot(w, "policy-locked");
  EXPECT_EQ(textBox(g), "zqpolicy:f");
  EXPECT_EQ(throughEditor(g, "zqother:d"), "zqpolicy:f");
  // "Add..." is locked too: no dialog opens.
  click(g, "add");
  EXPECT_TRUE(noOtherWindow(w));
  x_->close(w);
  EXPECT_EQ(exitStatus(), 0);
}

TEST_F(ProgramXTest, OtherLanguagesLooksAndSizesAndTheAboutBox) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* locale;
    int textSize;
    int width;
    int height;
  };
  const Case cases[] = {
      {"de", {"Locale=de"}, "de", 100, 580, 660},
      {"pt_BR", {"Locale=pt_BR"}, "pt_BR", 100, 580, 660},
      {"dark", {"_DarkMode=1"}, "en", 100, 580, 660},
      {"textsize150", {"TextSizeFactor=150"}, "en", 150, 870, 990},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const char* value = "zqb:v,%zqg:d,zqa:f";
    std::vector<std::string> args = c.args;
    args.push_back(std::string("Permissions=") + value);
    const auto [g, w] = startProgram(value, args, c.locale, c.textSize);
    ASSERT_NE(w, 0u) << output();
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(x_->display(), w, &a));
    EXPECT_EQ(a.width, c.width);
    EXPECT_EQ(a.height, c.height);
    shoot(w, std::string("main-") + c.name);
    // The buttons sit where this language puts them.
    click(g, "first");
    EXPECT_EQ(textBox(g), "zqa:f,zqb:v,%zqg:d");
    // The about box from the link.
    const Window about = openFrom(w, g, "about", std::string("about-") + c.name);
    ASSERT_NE(about, 0u);
    x_->focus(about);
    x_->key(XK_Return);
    EXPECT_TRUE(noOtherWindow(w));
    x_->close(w);
    EXPECT_EQ(exitStatus(), 0);
    stop();
  }
}

// ---- A dying server, an unreadable value kept, and Return in the text box.

class ProgramKeysXTest : public ProgramXTest {
protected:
  // The principal list's centre in the main window: clicking it gives the
  // list the keyboard focus (away from the text box and the buttons, which
  // take Return themselves when focused). Its place is the same in both
  // modes and for every value; measured, like the rest, after startProgram
  // or startLive has set the language.
  Point listCentre() {
    Point p;
    {
      apptest::DialogSetup setup("");
      p = centreOf(setup.dialog->getList());
    }
    return p;
  }
  // Return with the list focused.
  void returnAwayFromTextBox(Point list) {
    clickAt(list);
    x_->key(XK_Return);
    std::this_thread::sleep_for(200ms);
  }
};

TEST_F(ProgramKeysXTest, ServerKilledWhileAnsweringIsAFailedReadAndNothingIsWritten) {
  setState("state", "zqa:f,zqb:v");
  setState("reply", "Permissions=zqa");
  setState("mode", "killed\n");
  expectReadFailedMessage("getconfig-failed-killed-server");
  EXPECT_EQ(state("runs"), "-getconfig Permissions\n");
  EXPECT_EQ(state("state"), "zqa:f,zqb:v");
}

TEST_F(ProgramKeysXTest, RefreshParameterKeepsAValueTheSchemeCannotRead) {
  const std::string sso = "550e8400-e29b-41d4-a716-446655440000:Sales:f";
  const auto [g, w] = startProgram(sso.c_str(), {"Permissions=" + sso});
  ASSERT_NE(w, 0u) << output();
  const Point list = listCentre();
  click(g, "first");
  EXPECT_EQ(textBox(g), sso);
  returnAwayFromTextBox(list);
  EXPECT_EQ(textBox(g), sso);
  x_->close(w);
  EXPECT_EQ(exitStatus(), 0);
}

TEST_F(ProgramKeysXTest, ReturnInTheTextBoxReadsItIntoTheEditor) {
  const auto [g, w] = startProgram("zqkeep:f", {"Permissions=zqkeep:f"});
  ASSERT_NE(w, 0u) << output();
  const Point list = listCentre();
  // Typed (pasted) and Return, also the keypad's Enter: the text stays, and
  // the editor holds its principals ("Refresh Parameter" writes them in list
  // order).
  for (KeySym enter : {XK_Return, XK_KP_Enter}) {
    SCOPED_TRACE(enter == XK_Return ? "Return" : "keypad Enter");
    typeText(g, "zqb:v,zqa:f");
    x_->key(enter);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(textBox(g), "zqb:v,zqa:f");
    click(g, "first");
    EXPECT_EQ(textBox(g), "zqa:f,zqb:v");
    typeText(g, "zqkeep:f");
    click(g, "second");
  }

  // A string that does not parse: the message, then text and list kept.
  typeText(g, "alice:f!?");
  x_->key(XK_Return);
  const Window box = otherWindow(w);
  ASSERT_NE(box, 0u);
  shoot(box, "invalid-string-by-return");
  x_->focus(box);
  x_->key(XK_Return);
  ASSERT_TRUE(noOtherWindow(w));
  x_->focus(w);
  EXPECT_EQ(textBox(g), "alice:f!?");
  click(g, "first");
  EXPECT_EQ(textBox(g), "zqkeep:f");

  // Elsewhere Return is still "Refresh Parameter".
  typeText(g, "zqb:v,zqa:f");
  click(g, "second");
  returnAwayFromTextBox(list);
  EXPECT_EQ(textBox(g), "zqa:f,zqb:v");
  x_->close(w);
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_EQ(state("runs"), "<none>");
}

TEST_F(ProgramKeysXTest, LiveModeReturnInTheTextBoxWritesNothing) {
  const auto [g, w] = startLive("zqa:f");
  ASSERT_NE(w, 0u) << output();
  const Point list = listCentre();
  typeText(g, "zqother:d");
  x_->key(XK_Return);
  x_->key(XK_KP_Enter);
  EXPECT_FALSE(exitStatus(500ms).has_value()) << "still open";
  EXPECT_EQ(state("runs"), "-getconfig Permissions\n");
  // The paste was refused: the box is read-only in live mode.
  EXPECT_EQ(textBox(g), "zqa:f");
  // Away from the text box Return is OK: the list is written.
  returnAwayFromTextBox(list);
  EXPECT_EQ(exitStatus(), 0) << output();
  EXPECT_EQ(state("runs"), "-getconfig Permissions\n-setconfig -\n-getconfig Permissions\n");
  EXPECT_EQ(state("stdin"), "Permissions=zqa:f");
  EXPECT_EQ(state("state"), "zqa:f");
}

// ---- The live mode's text box only shows the list; Cancel cancels.

class ProgramLiveTextBoxXTest : public ProgramXTest {
protected:
  // A key pressed and released with `modifier` held (0 for none).
  void keyWith(KeySym modifier, KeySym sym) {
    Display* d = x_->display();
    const KeyCode mod = modifier ? XKeysymToKeycode(d, modifier) : 0;
    if (mod)
      XTestFakeKeyEvent(d, mod, True, 0);
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), True, 0);
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), False, 0);
    if (mod)
      XTestFakeKeyEvent(d, mod, False, 0);
    XSync(d, False);
  }
  // What Ctrl-C copies from the text box of window w (with the box's
  // selection as it is): CLIPBOARD and PRIMARY, read once w owns them.
  std::pair<std::string, std::string> copied(Window w) {
    Display* d = x_->display();
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    // Another owner first, so that the program's copy shows as a new owner.
    x_->setClipboard("<stale>");
    EXPECT_NE(XGetSelectionOwner(d, clipboard), w);
    x_->key(XK_c, true);
    EXPECT_TRUE(waitFor([&] {
      return XGetSelectionOwner(d, clipboard) == w && XGetSelectionOwner(d, XA_PRIMARY) == w;
    }));
    std::string primary;
    FILE* p = popen(("DISPLAY=" + x_->name() + " xclip -o 2>/dev/null").c_str(), "r");
    if (p) {
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        primary.append(buf, n);
      pclose(p);
    }
    return {x_->clipboard(), primary};
  }
};

TEST_F(ProgramLiveTextBoxXTest, CancelWithAValueTheSchemeCannotReadEndsAtOnce) {
  const auto [g, w] = startLive(":::");
  ASSERT_NE(w, 0u) << output();
  const auto begin = std::chrono::steady_clock::now();
  click(g, "second");
  EXPECT_EQ(exitStatus(3s), 0) << output();
  EXPECT_LT(std::chrono::steady_clock::now() - begin, 3s);
  EXPECT_EQ(state("runs"), "-getconfig Permissions\n");
  EXPECT_EQ(state("state"), ":::");
}

TEST_F(ProgramLiveTextBoxXTest, TypingAndPastingChangeNothingAndCopyingStillWorks) {
  const auto [g, w] = startLive("alice:f");
  ASSERT_NE(w, 0u) << output();
  const std::string all = "alice:f";

  // Typed at the end, deleted, pasted over everything: nothing changes.
  click(g, "text");
  keyWith(0, XK_End);
  for (KeySym k : {XK_comma, XK_b, XK_o, XK_b, XK_BackSpace})
    keyWith(0, k);
  keyWith(0, XK_Home);
  keyWith(0, XK_Delete);
  x_->setClipboard("zqpasted:d");
  x_->key(XK_a, true);
  x_->key(XK_v, true);
  std::this_thread::sleep_for(300ms);
  shoot(w, "live-mode-read-only-text-box");

  // Select all by keys, copy: the whole text on both selections.
  x_->key(XK_a, true);
  EXPECT_EQ(copied(w), std::make_pair(all, all));
  // Shift and the arrows select its last two characters.
  keyWith(0, XK_End);
  keyWith(XK_Shift_L, XK_Left);
  keyWith(XK_Shift_L, XK_Left);
  EXPECT_EQ(copied(w), std::make_pair(std::string(":f"), std::string(":f")));
  // A double click selects it all again.
  click(g, "text");
  std::this_thread::sleep_for(600ms);
  x_->click({origin_.x + g.at("text").x, origin_.y + g.at("text").y});
  x_->click({origin_.x + g.at("text").x, origin_.y + g.at("text").y});
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(copied(w), std::make_pair(all, all));

  // Still open; OK writes the editor's list.
  EXPECT_FALSE(exitStatus(200ms).has_value());
  click(g, "first");
  EXPECT_EQ(exitStatus(), 0) << output();
  EXPECT_EQ(state("runs"), "-getconfig Permissions\n-setconfig -\n-getconfig Permissions\n");
  EXPECT_EQ(state("stdin"), "Permissions=alice:f");
}

TEST_F(ProgramLiveTextBoxXTest, TextModeStillTakesTypingAndPaste) {
  const auto [g, w] = startProgram("zqa:f", {"Permissions=zqa:f"});
  ASSERT_NE(w, 0u) << output();
  click(g, "text");
  keyWith(0, XK_End);
  for (KeySym k : {XK_comma, XK_z, XK_q, XK_b})
    keyWith(0, k);
  EXPECT_EQ(textBox(g), "zqa:f,zqb");
  typeText(g, "zqpasted:d");
  EXPECT_EQ(textBox(g), "zqpasted:d");
  x_->close(w);
  EXPECT_EQ(exitStatus(), 0);
}

}  // namespace

// --- The runtime directory in a planted place -----------------------------------

#include <sys/stat.h>

#include <algorithm>
#include <ostream>

namespace {

// A folder's mode, owner and entries, to show that nothing changed it.
struct FolderState {
  unsigned mode = 0;
  unsigned owner = 0;
  std::vector<std::string> entries;
  bool operator==(const FolderState&) const = default;
};

void PrintTo(const FolderState& s, std::ostream* os) {
  *os << "mode " << std::oct << s.mode << std::dec << ", owner " << s.owner << ", entries";
  for (const std::string& e : s.entries)
    *os << " " << e;
}

FolderState folderState(const std::string& dir) {
  FolderState s;
  struct stat st {};
  if (lstat(dir.c_str(), &st) == 0) {
    s.mode = st.st_mode & 07777;
    s.owner = st.st_uid;
  }
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ignored))
    s.entries.push_back(entry.path().filename().string());
  std::sort(s.entries.begin(), s.entries.end());
  return s;
}

// The program in a private mount namespace in which a temporary folder of
// the test's stands in for /tmp, holding the X server's sockets and the
// test's own folder at their places, so that the program's runtime
// directory /tmp/.wyl-<uid> is a planted one and the machine's /tmp entries
// are never touched.
class ProgramRuntimeDirXTest : public ProgramXTest {
protected:
  void SetUp() override {
    ProgramXTest::SetUp();
    if (HasFatalFailure())
      return;
    if (!product::testing::privateMountsWork())
      GTEST_SKIP() << "needs root and a private mount namespace";
    tmp_ = makeTempDir("wpc-tmp");
    ASSERT_FALSE(tmp_.empty());
    std::filesystem::permissions(tmp_, std::filesystem::perms(01777));
    std::filesystem::create_directories(tmp_ + "/.X11-unix");
    std::filesystem::create_directories(tmp_ + "/" + std::filesystem::path(root_).filename().string());
    std::filesystem::create_directories(root_ + "/etcwyl");
    victim_ = tmp_ + "/victim";
  }
  void TearDown() override {
    ProgramXTest::TearDown();
    removeTree(tmp_);
  }

  // /tmp/.wyl-<uid> as the program sees it, and where the test sees it.
  static std::string runtimeDir(uid_t uid) { return "/tmp/.wyl-" + std::to_string(uid); }
  std::string planted(uid_t uid) const { return tmp_ + "/.wyl-" + std::to_string(uid); }

  // The victim /tmp/victim: a shared folder of `owner` with one file; a
  // link to it is planted as uid's runtime directory, or, without `link`,
  // the victim is itself put there.
  void plant(uid_t uid, uid_t owner, bool link, const char* file = "keep") {
    std::filesystem::remove_all(victim_);
    std::filesystem::remove_all(planted(uid));
    const std::string dir = link ? victim_ : planted(uid);
    std::filesystem::create_directories(dir);
    std::filesystem::permissions(dir, std::filesystem::perms(0755));
    writeFile(dir + "/" + file, "kept");
    ASSERT_EQ(lchown((dir + "/" + file).c_str(), owner, owner), 0);
    ASSERT_EQ(lchown(dir.c_str(), owner, owner), 0);
    if (link)
      std::filesystem::create_directory_symlink("/tmp/victim", planted(uid));
  }

  // As start does, in the private /tmp, as root or as the unprivileged account.
  void startInPrivateTmp(const std::vector<std::string>& args, bool asNobody) {
    if (asNobody)
      product::testing::giveToNobody(root_ + "/home");
    std::vector<std::pair<std::string, std::string>> binds = {
        {"/tmp/.X11-unix", tmp_ + "/.X11-unix"},
        {root_, tmp_ + "/" + std::filesystem::path(root_).filename().string()},
        {tmp_, "/tmp"}};
    if (std::filesystem::exists("/etc/wyl"))
      binds.emplace_back(root_ + "/etcwyl", "/etc/wyl");
    startWith(args, programEnv(), [&] {
      return product::testing::enterPrivateMounts(binds) && (!asNobody || product::testing::becomeNobody());
    });
  }

  std::string tmp_;
  std::string victim_;
};

struct RefusedRuntimeCase {
  const char* label;
  bool asNobody;
  bool link;       // else another user's folder in the directory's place
  uid_t owner;     // of the victim folder
  const char* reason;
};

TEST_F(ProgramRuntimeDirXTest, ARefusedRuntimeDirectoryIsLeftAloneAndTextModeWorks) {
  const RefusedRuntimeCase cases[] = {
      {"root, a link to another user's folder", false, true, 65534, "a symbolic link"},
      {"unprivileged, a link to its own folder", true, true, 65534, "a symbolic link"},
      {"root, another user's folder", false, false, 65534, "owned by user 65534, not by user 0"},
  };
  for (const RefusedRuntimeCase& c : cases) {
    SCOPED_TRACE(c.label);
    const uid_t uid = c.asNobody ? 65534 : 0;
    plant(uid, c.owner, c.link);
    const std::string looked = c.link ? victim_ : planted(uid);
    const FolderState before = folderState(looked);

    const char* value = "zqb:v,zqa:f";
    const Geometry g = measure(value, -1, "en", 100);
    output_.clear();
    startInPrivateTmp({std::string("Permissions=") + value}, c.asNobody);
    const Window w = mainWindow();
    ASSERT_NE(w, 0u) << output();
    EXPECT_EQ(throughEditor(g, "zqy:d,zqx:f"), "zqx:f,zqy:d");
    x_->close(w);
    EXPECT_EQ(exitStatus(), 0) << output();
    EXPECT_NE(output().find("RuntimeDir: no runtime directory: " + runtimeDir(uid) + ": refused: " + c.reason + "\n"),
              std::string::npos)
        << output();
    EXPECT_EQ(folderState(looked), before) << "mode, owner and entries unchanged";
    stop();
  }
}

TEST_F(ProgramRuntimeDirXTest, LiveModeWithARefusedRuntimeDirectoryStillRunsTheServer) {
  // Through the link, display 7's control socket would be found and the
  // virtual-mode server chosen.
  plant(0, 65534, true, "vedizavov-e11-zirerev.CtrlComms.7.0");
  apptest::installStandinServer(root_ + "/server/darizorer-u11");
  const FolderState before = folderState(victim_);
  setState("state", "zqa:f");
  setState("runs", "");
  startInPrivateTmp({"UpdateConfigOnDisplay=7"}, false);
  const Window w = mainWindow();
  ASSERT_NE(w, 0u) << output();
  x_->close(w);
  EXPECT_EQ(exitStatus(), 0) << output();
  EXPECT_EQ(state("runs"), "-getconfig Permissions\n");
  EXPECT_EQ(state("program"), root_ + "/server/Xwyl\n");
  EXPECT_NE(output().find("RuntimeDir: no runtime directory: /tmp/.wyl-0: refused: a symbolic link\n"),
            std::string::npos)
      << output();
  EXPECT_EQ(folderState(victim_), before);
}

// ---- Tooltips, and the first view of a long principal list

// The viewable override-redirect top-level windows: the popups (the program
// is the only client that makes any).
std::vector<Window> popupWindows(Display* display) {
  std::vector<Window> out;
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  for (unsigned i = 0; i < count; i++) {
    XWindowAttributes a;
    if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && a.override_redirect)
      out.push_back(children[i]);
  }
  if (children)
    XFree(children);
  return out;
}

// Users and groups of the base system and unknown users: 30 principals,
// more than the list shows at once.
constexpr const char* kThirtyPrincipals =
    "root:f,daemon:v,bin:d,sys:d,sync:d,games:d,man:d,lp:d,mail:d,news:d,uucp:d,proxy:d,www-data:d,backup:d,"
    "zqu1:d,zqu2:d,zqu3:d,zqu4:d,"
    "%root:f,%daemon:d,%bin:d,%sys:d,%adm:d,%tty:d,%disk:d,%lp:d,%mail:d,%news:d,%uucp:d,%man:d";

class ProgramPopupTest : public ProgramXTest {
protected:
  // Rests the pointer on `p` of the main window; the tooltip window that
  // opens within `limit`, or 0.
  Window restOn(Point p, std::chrono::milliseconds limit) {
    EXPECT_TRUE(waitFor([&] { return popupWindows(x_->display()).empty(); }, 2s));
    XTestFakeMotionEvent(x_->display(), -1, origin_.x + p.x, origin_.y + p.y, 0);
    XSync(x_->display(), False);
    Window found = 0;
    waitFor(
        [&] {
          const std::vector<Window> popups = popupWindows(x_->display());
          found = popups.empty() ? 0 : popups.back();
          return found != 0;
        },
        limit);
    return found;
  }
  // Waits until the window shows `expected` (it is painted after it is
  // mapped); the number of pixels that still differ.
  int differenceFrom(Window w, const testsupport::Screenshot& expected) {
    int differing = -1;
    waitFor(
        [&] {
          differing = apptest::differingPixels(testsupport::grabWindow(x_->display(), w), expected);
          return differing == 0;
        },
        2s);
    return differing;
  }
  // The screen around the main window and the popup, as the user sees them.
  void shootScreen(Window main, Window popup, const std::string& name) {
    XWindowAttributes m, p;
    ASSERT_TRUE(XGetWindowAttributes(x_->display(), main, &m));
    ASSERT_TRUE(XGetWindowAttributes(x_->display(), popup, &p));
    const Point mo = x_->origin(main);
    const int x0 = std::min(mo.x, p.x), y0 = std::min(mo.y, p.y);
    const int x1 = std::max(mo.x + m.width, p.x + p.width), y1 = std::max(mo.y + m.height, p.y + p.height);
    testsupport::savePng(
        testsupport::grabWindow(x_->display(), DefaultRootWindow(x_->display()), x0, y0, x1 - x0, y1 - y0),
        "Program-" + name);
  }
};

TEST_F(ProgramPopupTest, TooltipsOfAddAndOfAnAllowBoxShowWhereThePointerRests) {
  // A principal with custom permissions: its Allow and Deny boxes are live.
  const char* value = "zqa:sk!pq";
  const apptest::FirstView view = apptest::paintFirstView(value);
  ASSERT_GT(view.allowX, 0);
  const auto [g, w] = startProgram(value, {std::string("Permissions=") + value});
  ASSERT_NE(w, 0u) << output();

  // "Add...": its tooltip within a second of the pointer coming to rest.
  Window tip = restOn(g.at("add"), 1s);
  ASSERT_NE(tip, 0u) << "no tooltip over Add... within a second";
  EXPECT_EQ(differenceFrom(tip, apptest::paintTooltip("Add a user or group.")), 0);
  shootScreen(w, tip, "tooltip-add");

  // The Allow box of the principal selected in the list.
  clickAt({view.row0X, view.row0Y});
  const char* allowTip = loc::translateIfPresent("sui_optperm_allow_tip", false);
  ASSERT_NE(allowTip, nullptr);
  tip = restOn({view.allowX, view.allowY}, 1s);
  ASSERT_NE(tip, 0u) << "no tooltip over an Allow box within a second";
  EXPECT_EQ(differenceFrom(tip, apptest::paintTooltip(allowTip)), 0);
  shootScreen(w, tip, "tooltip-allow");

  x_->close(w);
  EXPECT_EQ(exitStatus(), 0);
}

TEST_F(ProgramPopupTest, ThirtyPrincipalsOpenAtTheFirstRows) {
  const apptest::FirstView view = apptest::paintFirstView(kThirtyPrincipals);
  ASSERT_EQ(view.rows, 30);
  ASSERT_EQ(view.firstVisibleRow, 0);
  ASSERT_LT(view.visibleRows, 30);
  const testsupport::Screenshot top = apptest::cut(view.dialog, view.list);
  // The comparison tells the first rows from the last ones.
  ASSERT_GT(apptest::differingPixels(top, apptest::cut(view.scrolledToEnd, view.list)), 0);

  const auto [g, w] = startProgram(kThirtyPrincipals, {std::string("Permissions=") + kThirtyPrincipals});
  ASSERT_NE(w, 0u) << output();
  shoot(w, "thirty-principals-first-view");
  int differing = -1;
  waitFor(
      [&] {
        const testsupport::Screenshot shown = testsupport::grabWindow(x_->display(), w);
        differing = apptest::differingPixels(apptest::cut(shown, view.list), top);
        return differing == 0;
      },
      2s);
  EXPECT_EQ(differing, 0);
  x_->close(w);
  EXPECT_EQ(exitStatus(), 0);
}

// ---- Large pastes and copies through the clipboard, with real X clients.

// A permission string of at least `bytes` bytes: "p0000000:v,p0000001:d,...",
// every principal different, so that a cut or a repeat shows.
std::string generatedPermissions(size_t bytes) {
  static const char rights[] = {'v', 'd', 'f'};
  std::string out;
  out.reserve(bytes + 16);
  char item[32];
  for (int i = 0; out.size() < bytes; i++) {
    snprintf(item, sizeof item, "%sp%07d:%c", out.empty() ? "" : ",", i, rights[i % 3]);
    out += item;
  }
  return out;
}

// Byte for byte; a difference is reported by sizes and the first differing
// offset, not with megabytes of text.
::testing::AssertionResult sameBytes(const std::string& got, const std::string& want) {
  if (got == want)
    return ::testing::AssertionSuccess();
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at])
    at++;
  return ::testing::AssertionFailure() << "got " << got.size() << " bytes, want " << want.size()
                                       << ", first difference at " << at << ": \""
                                       << got.substr(at > 16 ? at - 16 : 0, 40) << "\"";
}

Window clipboardOwner(Display* d) { return XGetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False)); }

// Texts of a few of xclip's pieces of about a MiB each: a paste of them
// takes a fraction of the three seconds it has, on a loaded machine too.
// (Longer texts, whose paste depends on how fast the owner is, are checked
// against the selection layer, where the limits can be set.)
TEST_F(ProgramXTest, LargePastesArriveWholeAndCopyBackWhole) {
  const auto [g, w] = startProgram("zqa:f", {"Permissions=zqa:f"});
  ASSERT_NE(w, 0u) << output();
  for (size_t size : {size_t(1) << 20, size_t(3) << 20}) {
    SCOPED_TRACE(size);
    const std::string big = generatedPermissions(size);
    const auto begin = std::chrono::steady_clock::now();
    // xclip offers it in pieces.
    x_->setClipboard(big);
    ASSERT_TRUE(waitFor([&] {
      const Window o = clipboardOwner(x_->display());
      return o != None && o != w;
    }));
    // Pasted over the whole text, then all of it copied with the tool.
    click(g, "text");
    x_->key(XK_a, true);
    x_->key(XK_v, true);
    x_->key(XK_a, true);
    x_->key(XK_c, true);
    ASSERT_TRUE(waitFor([&] { return clipboardOwner(x_->display()) == w; }, 60s)) << output();
    EXPECT_TRUE(sameBytes(x_->clipboard(), big));
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
    std::printf("%zu bytes pasted, copied and read back in %lld ms\n", big.size(),
                static_cast<long long>(took.count()));
    EXPECT_LT(took, 60s);
    shoot(w, "large-paste-" + std::to_string(size >> 20) + "MiB");
  }
  x_->close(w);
  EXPECT_EQ(exitStatus(), 0);
  EXPECT_EQ(output().find("not received"), std::string::npos) << output();
}

TEST_F(ProgramXTest, PasteFromAnOwnerThatStopsMidwayKeepsTheText) {
  const auto [g, w] = startProgram("zqa:f", {"Permissions=zqa:f"});
  ASSERT_NE(w, 0u) << output();
  // The owner announces 4 MiB in pieces, then sends nothing.
  Display* d = x_->display();
  const Window owner = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False), owner, CurrentTime);
  XSync(d, False);
  click(g, "text");
  x_->key(XK_a, true);
  x_->key(XK_v, true);
  XEvent e{};
  ASSERT_TRUE(waitFor([&] {
    while (XPending(d)) {
      XNextEvent(d, &e);
      if (e.type == SelectionRequest)
        return true;
    }
    return false;
  }));
  const XSelectionRequestEvent r = e.xselectionrequest;
  const long size = 4l << 20;
  XChangeProperty(d, r.requestor, r.property, XInternAtom(d, "INCR", False), 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&size), 1);
  testsupport::answerSelectionRequest(d, r, r.property);
  XSync(d, False);

  // Given up after the wait for a piece, with an error in the log.
  EXPECT_TRUE(waitFor([&] { return output().find("Selection CLIPBOARD not received") != std::string::npos; }, 5s))
      << output();
  // The text box kept its text.
  x_->key(XK_a, true);
  x_->key(XK_c, true);
  ASSERT_TRUE(waitFor([&] { return clipboardOwner(d) == w; })) << output();
  EXPECT_EQ(x_->clipboard(), "zqa:f");
  XDestroyWindow(d, owner);
  x_->close(w);
  EXPECT_EQ(exitStatus(), 0);
}

}  // namespace
