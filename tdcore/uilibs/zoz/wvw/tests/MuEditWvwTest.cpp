/*
 * Tests of the edit element on its wvw widget: the EditTest fixture builds a dialog with one edit
 * named "perm" and captioned "Permissions", and each test drives it through the element's own
 * calls or as a user would, by typing into or pressing keys on the widget beneath it. The checks
 * read back the text, the dump, the widget's state and the observer's log, where each user change
 * and each accepted "settext" action leaves "box.perm 0" and setText leaves nothing.
 * RecordingFilter is plugged in as the edit's filter to see which whole texts it is asked about
 * and to refuse them on demand.
 */
#include <X11/keysym.h>

#include "../../../wvw/tests/ControlTestUtil.h"
#include "ValueElementsTestUtil.h"
#include "zoz/MuEdit.h"

namespace zoz {
namespace {

using namespace zoztest;

// Records the texts it is asked about and answers from a predicate.
struct RecordingFilter : MuEdit::Filter {
  // Keeps every asked text in order and the edit that asked, so a test can check both the full
  // resulting text and the element, then answers through the replaceable predicate.
  bool accept(MuEdit* edit, const char* newText) override {
    asked.push_back(newText);
    editSeen = edit;
    return answer(newText);
  }
  // Accepts everything until a test assigns another predicate.
  std::function<bool(const std::string&)> answer = [](const std::string&) { return true; };
  std::vector<std::string> asked;
  MuEdit* editSeen = nullptr;
};

class EditTest : public ValueDialog {
protected:
  EditTest() {
    edit = MuEdit::create(box, "perm", "Permissions", MuEdit::kText, 0);
    show();
  }
  // The element is taken to be a MuEditWvw; the cast reaches the wvw edit widget it wraps, which
  // the tests drive directly.
  static wvw::WEdit& widgetOf(MuEdit* e) { return static_cast<MuEditWvw*>(e)->edit(); }
  wvw::WEdit& widget() { return widgetOf(edit); }
  // The user types a text character by character into the edit.
  void type(const char* text) {
    // Each byte goes through replaceSelection with the byte as its key code, cast to unsigned char
    // so bytes above 127 stay positive; with a selection, the first character replaces it ("hello
    // world" with "world" selected becomes "hello X").
    for (const char* p = text; *p; p++)
      widget().replaceSelection(std::string(1, *p).c_str(), static_cast<unsigned char>(*p));
  }

  MuEdit* edit;
};

// The dump tail is the element kind, the type word and the value after the shared head; a password
// dumps <hidden> instead of its text and only its widget is masked, while the flags given at
// creation, 7 here, come back unchanged.
TEST_F(EditTest, DumpsOfEachTypeAndAPasswordNeverShowsItsText) {
  MuEdit* password = MuEdit::create(box, "pw", "Password", MuEdit::kPassword, 0);
  MuEdit* multi = MuEdit::create(box, "ml", nullptr, MuEdit::kMultiline, 7);
  edit->setText("rw-x");
  password->setText("secret");
  multi->setText("two");
  EXPECT_EQ(edit->dump(),
            elementHead(edit, "Permissions") + "element Edit\ntype Text\nvalue rw-x\n");
  EXPECT_EQ(password->dump(),
            elementHead(password, "Password") + "element Edit\ntype Password\nvalue <hidden>\n");
  EXPECT_EQ(multi->dump(), elementHead(multi) + "element Edit\ntype Multiline\nvalue two\n");
  EXPECT_TRUE(widgetOf(password).isMasked());
  EXPECT_FALSE(widget().isMasked());
  EXPECT_FALSE(widgetOf(multi).isMasked());
  EXPECT_EQ(multi->getEditFlags(), 7u);
  EXPECT_STREQ(edit->typeName(), "edit");
  EXPECT_TRUE(observer.log.empty());
}

TEST_F(EditTest, SetTextIsSilentAndCutsAtTheLimitOnACharacterBoundary) {
  // 8191 bytes, then a two-byte character that would end at 8193.
  const std::string text = std::string(8191, 'a') + "\xc3\xa9" + "tail";
  // The two-byte character would cross the default limit, so it is dropped whole together with
  // everything after it; the cursor lands at the end of the kept 8191 bytes, with no selection.
  edit->setText(text.c_str());
  EXPECT_EQ(std::string(edit->getText()), std::string(8191, 'a'));
  EXPECT_EQ(widget().getCursor(), 8191);
  EXPECT_FALSE(widget().hasSelection());
  EXPECT_TRUE(observer.log.empty());
  // The action cuts the same way as setText but, unlike it, notifies code 0 once.
  EXPECT_TRUE(edit->action("settext", text.c_str()));
  EXPECT_EQ(observer.take(), std::vector<std::string>{"box.perm 0"});
  // Neither call moves the limit itself.
  EXPECT_EQ(widget().getMaxLength(), MuEdit::kDefaultMaxLength);
}

TEST_F(EditTest, ARaisedLimitHoldsAHundredKilobyteText) {
  // 1 << 20 is 1048576 bytes, far above the 102400 the loop aims for; entries grow with the text's
  // size, "user0:rwx," (10 bytes) then "user10:rwx,".
  edit->setMaxLength(1 << 20);
  std::string text;
  while (text.size() < 100 * 1024)
    text += "user" + std::to_string(text.size()) + ":rwx,";
  edit->setText(text.c_str());
  EXPECT_EQ(std::string(edit->getText()), text);
  type("!");
  EXPECT_EQ(std::string(edit->getText()), text + "!");
  // The dump carries the whole long value, with no shortening.
  EXPECT_EQ(edit->dump(),
            elementHead(edit, "Permissions") + "element Edit\ntype Text\nvalue " + text + "!\n");
  EXPECT_TRUE(edit->action("settext", text.c_str()));
  EXPECT_EQ(std::string(edit->getText()), text);
  // One notification for the typed "!" and one for the action; the setText before them stays
  // silent.
  EXPECT_EQ(observer.take(), (std::vector<std::string>{"box.perm 0", "box.perm 0"}));
  // A lower limit cuts the text again.
  edit->setMaxLength(10);
  // The cut happens at once on setMaxLength, without another setText; the text is ASCII, so it is
  // exactly 10 bytes.
  EXPECT_EQ(std::string(edit->getText()), text.substr(0, 10));
}

// settext is refused without an argument and on a locked edit, and any other action name is
// refused; a hidden edit still takes it.
TEST_F(EditTest, TheSettextActionIsRefusedWithFlagsOrWithoutArgument) {
  EXPECT_FALSE(edit->action("settext", nullptr));
  EXPECT_FALSE(edit->action("click", "x"));
  edit->setLocked(true);
  EXPECT_FALSE(edit->action("settext", "x"));
  edit->setLocked(false);
  edit->setShown(false);
  EXPECT_TRUE(edit->action("settext", "x"));  // visibility is not asked
  EXPECT_STREQ(edit->getText(), "x");
  EXPECT_EQ(observer.take(), std::vector<std::string>{"box.perm 0"});
}

TEST_F(EditTest, EveryUserChangeNotifiesCodeZero) {
  type("ab");
  press(widget(), XK_BackSpace);
  EXPECT_STREQ(edit->getText(), "a");
  // One notification per change: one for each typed character and one for the Backspace, three in
  // all.
  EXPECT_EQ(observer.take(), (std::vector<std::string>{"box.perm 0", "box.perm 0", "box.perm 0"}));
}

// The filter is asked with the whole text the change would leave, not the typed character; a
// refusal leaves the text as it was and notifies nothing.
TEST_F(EditTest, TheFilterSeesTheWholeResultingTextAndARefusalChangesNothing) {
  RecordingFilter filter;
  edit->setText("hello world");
  edit->setFilter(&filter);
  edit->setSelection(6, 5);  // "world"
  type("X");
  EXPECT_STREQ(edit->getText(), "hello X");
  EXPECT_EQ(filter.asked, std::vector<std::string>{"hello X"});
  EXPECT_EQ(filter.editSeen, edit);
  filter.answer = [](const std::string&) { return false; };
  type("Y");
  EXPECT_STREQ(edit->getText(), "hello X");
  // Only the accepted "X" notified; the refused "Y" and the earlier setText left no entry.
  EXPECT_EQ(observer.take(), std::vector<std::string>{"box.perm 0"});
  // Removing the filter lets everything through again.
  edit->setFilter(nullptr);
  type("Y");
  EXPECT_STREQ(edit->getText(), "hello XY");
}

TEST_F(EditTest, NumericFiltersAcceptWholeNumbersWithoutLeadingZerosInTheirRange) {
  MuEdit::NumericFilter& any = MuEdit::NumericFilter::defaultFilter();
  MuEdit::NumericFilter natural(0, INT32_MAX);
  MuEdit::NumericFilter percent(1, 100);
  struct Case {
    MuEdit::Filter* filter;
    const char* text;
    bool accepted;
  };
  // The default filter lets a lone "-" and the empty text through, but not a lone "+", "-0",
  // leading zeros or values outside 32-bit int; with a lower bound of 0 even "-" is refused, and
  // with 1 to 100 "0" is refused while the empty text still passes.
  const Case cases[] = {
      {&any, "", true},
      {&any, "-", true},
      {&any, "0", true},
      {&any, "12", true},
      {&any, "+7", true},
      {&any, "-5", true},
      {&any, "-2147483648", true},
      {&any, "2147483647", true},
      {&any, "-0", false},
      {&any, "007", false},
      {&any, "+05", false},
      {&any, "1x", false},
      {&any, "x", false},
      {&any, "2147483648", false},
      {&any, "+", false},
      {&natural, "-", false},
      {&natural, "0", true},
      {&natural, "-1", false},
      {&percent, "0", false},
      {&percent, "101", false},
      {&percent, "", true},
      {&percent, "100", true},
      {&percent, "1", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(k.filter->accept(edit, k.text), k.accepted);
  }
}

TEST_F(EditTest, ANumericEditRefusesADeletionThatLeavesALeadingZero) {
  edit->setText("105");
  edit->setNumeric();
  // A zero-length selection at 0 puts the cursor before "1"; Delete would leave "05", which has a
  // leading zero, so the numeric filter refuses it.
  edit->setSelection(0, 0);
  press(widget(), XK_Delete);
  EXPECT_STREQ(edit->getText(), "105");
  // The character that was to go stays selected.
  int length = 0;
  EXPECT_EQ(edit->getSelection(&length), 0);
  EXPECT_EQ(length, 1);
  // Selects the "5", which Delete removes to give "10"; the later "x" is refused, so only this
  // deletion notifies.
  edit->setSelection(2, 1);
  press(widget(), XK_Delete);
  EXPECT_STREQ(edit->getText(), "10");
  type("x");
  EXPECT_STREQ(edit->getText(), "10");
  EXPECT_EQ(observer.take(), std::vector<std::string>{"box.perm 0"});
}

TEST_F(EditTest, SelectionsAndFocus) {
  edit->setText("abcdef");
  struct Case {
    int start;
    int length;
    int first;
    int selected;
  };
  // Each case is start and length in, then the reported start and length; a length of -1 runs to
  // the end (2 + 4 = 6) and a length of 10 from 4 is clamped to 2.
  const Case cases[] = {
      {1, 2, 1, 2},   // "bc"
      {2, -1, 2, 4},  // to the end
      {4, 10, 4, 2},  // clamped to the text
      {-1, 3, 6, 0},  // cleared: the cursor stays where the last selection ended
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.start) + "," + std::to_string(k.length));
    edit->setSelection(k.start, k.length);
    // Starts at -7 so a getSelection that never wrote the length would fail the check.
    int length = -7;
    EXPECT_EQ(edit->getSelection(&length), k.first);
    EXPECT_EQ(length, k.selected);
  }
  // Selected backwards, the cursor before the anchor.
  widget().moveCursorTo(5, false);
  // Extending from the anchor at 5 back to 1 makes a backwards selection; getSelection still
  // reports the lower end, 1, and a positive length, 5 - 1 = 4.
  widget().moveCursorTo(1, true);
  ASSERT_LT(widget().getCursor(), widget().getAnchor());
  int length = 0;
  EXPECT_EQ(edit->getSelection(&length), 1);
  EXPECT_EQ(length, 4);
  // A null length pointer is accepted and only the start is returned.
  EXPECT_EQ(edit->getSelection(nullptr), 1);
  // Focusing selects the whole text, 0 to 6, and makes the edit the head's focus element, all
  // without a notification.
  edit->setFocus();
  EXPECT_EQ(edit->getSelection(&length), 0);
  EXPECT_EQ(length, 6);
  EXPECT_EQ(head().getFocusElement(), edit);
  EXPECT_TRUE(observer.log.empty());
}

// setBackgroundColor changes only this edit's widget style, leaving the other edit's content
// background as it was, and null gives white; a text colour is not passed on, and the font stays
// the default style's.
TEST_F(EditTest, EachEditTakesItsOwnBackgroundFromItsTextStyle) {
  MuEdit* other = MuEdit::create(box, "other", "Other", MuEdit::kText, 0);
  const plat::Color before = widgetOf(other).getStyle()->colours[wvw::WidgetStyle::kContentBg];
  edit->setBackgroundColor("#102030");
  const plat::Color red = widget().getStyle()->colours[wvw::WidgetStyle::kContentBg];
  EXPECT_EQ(wvwtest::rgbOf(red), 0x102030u);
  EXPECT_EQ(wvwtest::rgbOf(widgetOf(other).getStyle()->colours[wvw::WidgetStyle::kContentBg]),
            wvwtest::rgbOf(before));
  // A style without background colour gives white.
  edit->setBackgroundColor(nullptr);
  EXPECT_EQ(wvwtest::rgbOf(widget().getStyle()->colours[wvw::WidgetStyle::kContentBg]), 0xffffffu);
  // The text colour and the font stay those of the widget style.
  edit->setTextColor("#ff0000");
  EXPECT_EQ(widget().getStyle()->font, wvw::getDefaultStyle()->font);
  EXPECT_NE(wvwtest::rgbOf(widget().getStyle()->colours[wvw::WidgetStyle::kText]), 0xff0000u);
}

TEST_F(EditTest, PlaceholderAlignmentAndLabelWidthsReachTheWidget) {
  edit->setPlaceholder("name:permissions");
  EXPECT_STREQ(widget().getPlaceholder(), "name:permissions");
  edit->setAlignment(2, 0);
  EXPECT_EQ(widget().getHAlign(), 2);
  EXPECT_EQ(widget().getVAlign(), 0);
  // widget() of the MuEditWvw is the label-and-edit pair, whose caption shows the element's
  // caption text.
  wvw::WLabelEdit& w = static_cast<MuEditWvw*>(edit)->widget();
  EXPECT_STREQ(w.caption().getText(), "Permissions");
  EXPECT_EQ(edit->captionWidth(), w.caption().preferredWidth());
  // A caption width of 0 and a control width of 120 are stored as given as the pair's width
  // settings.
  edit->setLabelWidths(0, 120);
  EXPECT_EQ(w.captionWidthSetting(), 0);
  EXPECT_EQ(w.controlWidthSetting(), 120);
  EXPECT_TRUE(widget().hasContextMenu());
  EXPECT_TRUE(observer.log.empty());
}

}  // namespace
}  // namespace zoz
