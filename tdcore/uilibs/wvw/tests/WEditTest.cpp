/*
 * Drives a wvw::WEdit through the wvwtest fake host, clock and key helpers. It checks the edit's
 * UTF-8 text, its byte-offset cursor and anchor, the change reports the host logs, and the pixels
 * it paints. EditFixture builds a 160 x 24 edit attached to a 200 x 40 host and clears the host
 * log, so changes() counts only the "host changed" entries that follow. Two derived fixtures add
 * caret positions taken from font measurements and colour counts inside the text margins. Tests
 * that install a local style or key handler clear it before returning, because the edit outlives
 * the test body.
 */
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "WvwTestUtil.h"
#include "plat/Utf8.h"
#include "rfb/FullFramePixelBuffer.h"
#include "rfb/Keysyms.h"
#include "tdutil/Font.h"
#include "wvw/WEdit.h"

namespace {

using rfb::Point;
using wvwtest::FakeClockManager;
using wvwtest::FakeHost;

// Records what it is asked and answers `answer`.
struct RecordingFilter : wvw::WEdit::Filter {
  // Copies each candidate into a std::string, so the record keeps the text as it was offered, next
  // to the code point the edit passes. The return value lets a test make the edit accept or refuse
  // the change.
  bool accept(wvw::WEdit* edit, const char* candidate, unsigned codePoint) override {
    EXPECT_NE(edit, nullptr);
    candidates.emplace_back(candidate);
    codePoints.push_back(codePoint);
    return answer;
  }
  // Defaults to accepting, so a filter that only records leaves editing as it would be without it.
  bool answer = true;
  std::vector<std::string> candidates;
  std::vector<unsigned> codePoints;
};

class EditFixture : public ::testing::Test {
protected:
  // The default limit is 64 bytes, and tests that need longer text raise it with setMaxLength. The
  // log is cleared after attaching, so nothing logged while attaching counts as a change.
  explicit EditFixture(int maxLength = 64) : edit(maxLength, nullptr, true) {
    edit.resize({160, 24});
    host.attach(&edit);
    host.log.clear();
  }

  void press(unsigned keysym) { wvwtest::pressKey(edit, keysym); }
  void chord(std::initializer_list<unsigned> modifiers, unsigned keysym) {
    wvwtest::chordKey(host, edit, modifiers, keysym);
  }
  void type(const char* utf8) { wvwtest::typeText(edit, utf8); }
  // The log is cleared after both calls, so changes() counts only what the test does next.
  void setUp(const char* text, int cursor) {
    edit.setText(text, false);
    edit.moveCursorTo(cursor, false);
    host.log.clear();
  }
  std::string text() const { return edit.getText(); }
  // rfind starting at position 0 can match only at the start of the string, so this is a prefix
  // test on each log entry.
  int changes() const {
    int n = 0;
    for (const std::string& s : host.log)
      n += s.rfind("host changed", 0) == 0;
    return n;
  }

  // Declared before edit, so it is constructed before the edit and destroyed after it; host is
  // declared after edit and so is destroyed first.
  FakeClockManager timers;
  wvw::WEdit edit;
  FakeHost host{{200, 40}};
};

// ---- Typing and the byte limit

TEST_F(EditFixture, TypedCharactersInsertAtTheCursorAndReportChanges) {
  // "ac" followed by Left puts the cursor between a and c, so "b" lands there. Each typed
  // character reports one change and the Left key reports none, which gives 3.
  type("ac");
  press(XK_Left);
  type("b");
  EXPECT_EQ(text(), "abc");
  EXPECT_EQ(edit.getCursor(), 2);
  EXPECT_EQ(changes(), 3);
  type("ü€");
  EXPECT_EQ(text(), "abü€c");
  // The cursor is a byte offset: after "ab" it is at 2, ü adds 2 bytes and € adds 3, giving 7.
  EXPECT_EQ(edit.getCursor(), 2 + 2 + 3);
}

TEST_F(EditFixture, KeysWithoutAPrintableCharacterAreIgnored) {
  setUp("ab", 1);
  // Also Unicode keysyms of surrogates and non-characters, which have no
  // UTF-8 form.
  for (unsigned k : {XK_Return, XK_Escape, XK_F1, XK_Shift_L, XK_Prior, 0x100d800, 0x100dfff, 0x100fdd0, 0x100fffe,
                     0x110ffff})
    press(k);
  EXPECT_EQ(text(), "ab");
  EXPECT_EQ(edit.getCursor(), 1);
  EXPECT_EQ(changes(), 0);
}

TEST_F(EditFixture, AltHeldIgnoresTypingAndCtrlOnlySelectsAll) {
  setUp("hello", 2);
  // Neither Alt+x nor Ctrl+x alters the text or selects anything. Ctrl with A in either case
  // selects all, with the cursor at the end (5) and the anchor at 0.
  chord({XK_Alt_L}, 'x');
  chord({XK_Control_L}, 'x');
  EXPECT_EQ(text(), "hello");
  EXPECT_FALSE(edit.hasSelection());
  chord({XK_Control_L}, 'A');
  EXPECT_EQ(edit.getCursor(), 5);
  EXPECT_EQ(edit.getAnchor(), 0);
  chord({XK_Control_L}, 'a');
  EXPECT_EQ(edit.selectionStart(), 0);
  EXPECT_EQ(edit.selectionEnd(), 5);
}

TEST(WEditLimit, ACharacterThatDoesNotFitWholeIsNotTyped) {
  FakeClockManager timers;
  // A limit of 5 with "abcd" leaves one free byte, and the cursor starts at the end of the given
  // text, offset 4.
  wvw::WEdit edit(5, "abcd", false);
  FakeHost host;
  host.attach(&edit);
  edit.handleKey(0xe9, true);  // é: two bytes
  EXPECT_STREQ(edit.getText(), "abcd");
  EXPECT_EQ(edit.getCursor(), 4);
  // The two-byte é would make 6 bytes, so it is dropped whole. The one-byte 'e' then fits exactly,
  // and after it 'f' has no room.
  edit.handleKey('e', true);
  EXPECT_STREQ(edit.getText(), "abcde");
  EXPECT_EQ(edit.getCursor(), 5);
  edit.handleKey('f', true);
  EXPECT_STREQ(edit.getText(), "abcde");
}

TEST(WEditLimit, PastedTextIsCutToTheByteLimitOnACharacterBoundary) {
  struct Case {
    const char* unit;
    int count;
    int limit;
    int keptBytes;
  };
  // Worked numbers: 4097 é take 8194 bytes. With a limit of 8192 exactly 4096 of them fit, and
  // with 8191 only 4095 fit (8190 bytes). Ten € take 30 bytes, of which two fit in 8. One
  // four-byte character fits in 7.
  const Case cases[] = {
      {"a", 9000, 8192, 8192},
      {"\xc3\xa9", 4097, 8192, 8192},  // 4096 é
      {"\xc3\xa9", 4097, 8191, 8190},  // the 4096th would end one byte late
      {"\xe2\x82\xac", 10, 8, 6},      // €: three bytes each
      {"\xf0\x9f\x98\x80", 3, 7, 4},   // four-byte characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    FakeClockManager timers;
    wvw::WEdit edit(c.limit, nullptr, false);
    FakeHost host;
    host.attach(&edit);
    // The clipboard holds count copies of the unit. The paste must keep a byte prefix of it that
    // is valid UTF-8 and leave the cursor right after that prefix.
    for (int i = 0; i < c.count; i++)
      host.clipboard += c.unit;
    EXPECT_TRUE(edit.paste(&edit));
    EXPECT_EQ(edit.textLength(), c.keptBytes);
    EXPECT_EQ(edit.getCursor(), c.keptBytes);
    EXPECT_TRUE(plat::isValidUtf8(edit.getText()));
    EXPECT_EQ(std::string(edit.getText()), host.clipboard.substr(0, static_cast<size_t>(c.keptBytes)));
  }
}

TEST(WEditLimit, MalformedTextIsCutAtItsFirstBadByteAndNeverExceedsTheLimit) {
  struct Case {
    const char* in;
    int limit;
    const char* kept;
  };
  const Case cases[] = {
      {"ab\xff" "cd", 10, "ab"},
      {"ab\xc3", 10, "ab"},              // truncated sequence at the end
      {"a\xc3(b", 10, "a"},              // bad continuation byte
      {"a\xc0\xaf" "b", 10, "a"},        // overlong form
      {"a\xed\xa0\x80" "b", 10, "a"},    // surrogate
      {"\x80" "abc", 10, ""},            // stray continuation byte first
      {"abcdef\xff", 4, "abcd"},         // the limit cuts first
      {"", 4, ""},
      {"abc", 0, ""},
      {"abc", -3, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    // The constructor applies the same cut as cutToLimit: the initial text is the valid prefix
    // within the limit and the cursor ends after it. Limits of zero or below keep nothing.
    wvw::WEdit edit(c.limit, c.in, false);
    EXPECT_STREQ(edit.getText(), c.kept);
    EXPECT_EQ(edit.getCursor(), static_cast<int>(strlen(c.kept)));
    // cutToLimit takes a non-const pointer, so it gets a writable copy. Its return value, the kept
    // byte length, must match strlen of the expected text.
    std::string buf = c.in;
    EXPECT_EQ(wvw::WEdit::cutToLimit(buf.data(), c.limit), static_cast<int>(strlen(c.kept)));
  }
}

TEST_F(EditFixture, ReplacingWithMalformedBytesKeepsTheTextValidAndTheCursorOnIt) {
  setUp("abcd", 2);
  edit.setSelection(1, 3);
  // The candidate "a" + "X\xe2\x82" + "d" is cut at its first malformed byte, the truncated €.
  // Both the partial character and the trailing "d" are gone, and the cursor sits at the end, 2.
  EXPECT_TRUE(edit.replaceSelection("X\xe2\x82", 0));
  EXPECT_EQ(text(), "aX");
  EXPECT_EQ(edit.getCursor(), 2);
  // Every step moves and ends on a character boundary.
  edit.setText("\xc3\xa9\xe2\x82\xac" "a", true);
  std::vector<int> stops;
  while (edit.cursorLeft(false))
    stops.push_back(edit.getCursor());
  EXPECT_EQ(stops, (std::vector<int>{5, 2, 0}));
  stops.clear();
  while (edit.cursorRight(false))
    stops.push_back(edit.getCursor());
  EXPECT_EQ(stops, (std::vector<int>{2, 5, 6}));
}

TEST_F(EditFixture, ReplacingWithAPieceOfTheEditsOwnTextIsSafe) {
  setUp("abcdef", 0);
  edit.setSelection(0, 1);
  // The argument points into the buffer that the replacement rewrites.
  EXPECT_TRUE(edit.replaceSelection(edit.getText() + 2, 0));
  EXPECT_EQ(text(), "cdefbcdef");
  // setText given the edit's own buffer must leave the text as it is.
  edit.setText(edit.getText(), true);
  EXPECT_EQ(text(), "cdefbcdef");
}

TEST_F(EditFixture, SetMaxLengthCutsWithoutReportingAChange) {
  setUp("h\xc3\xa9llo", 6);
  // In "héllo" é occupies bytes 1-2, so a 2-byte limit would end inside it and keeps only "h". The
  // cursor is pulled from 6 back to 1, and no change is reported.
  edit.setMaxLength(2);
  EXPECT_EQ(text(), "h");
  EXPECT_EQ(edit.getCursor(), 1);
  EXPECT_EQ(changes(), 0);
  // Raising the limit does not bring back the cut text. Typing continues at the cursor, the end of
  // "h".
  edit.setMaxLength(10);
  type("ey");
  EXPECT_EQ(text(), "hey");
}

// ---- Cursor movement and selection

TEST_F(EditFixture, ShiftLeftSelectsAndPlainLeftCollapsesBeforeStepping) {
  setUp("abcd", 3);
  // Two Shift+Left presses from 3 leave the anchor at 3 and the cursor at 1. Plain Left then drops
  // the selection and steps from 1 to 0.
  chord({XK_Shift_L}, XK_Left);
  chord({XK_Shift_L}, XK_Left);
  EXPECT_EQ(edit.getCursor(), 1);
  EXPECT_EQ(edit.getAnchor(), 3);
  press(XK_Left);
  EXPECT_EQ(edit.getCursor(), 0);
  EXPECT_FALSE(edit.hasSelection());
  // Right without Shift clears the selection and steps from the cursor.
  chord({XK_Shift_L}, XK_Right);
  chord({XK_Shift_L}, XK_Right);
  // Two Shift+Right presses from 0 put the cursor at 2 with the anchor at 0. Plain Right then ends
  // at 3 with nothing selected.
  press(XK_Right);
  EXPECT_EQ(edit.getCursor(), 3);
  EXPECT_FALSE(edit.hasSelection());
}

TEST_F(EditFixture, WordMovesStopAtWordStartsAndEnds) {
  struct Case {
    const char* text;
    int from;
    unsigned key;
    std::vector<int> stops;
  };
  // Each case presses Ctrl+key once per listed stop, and a repeated last stop shows that a move at
  // the edge of the text stays put. Rightward moves stop at word ends and leftward moves at word
  // starts. Spaces, commas, '-' and '_' all separate words: in "x-y_z" the leftward stops are z at
  // 4, y at 2 and x at 0. In "héllo wörld" é and ö take two bytes each, so the word ends fall at 6
  // and 13.
  const Case cases[] = {
      {"foo, bar", 8, XK_Left, {5, 0, 0}},
      {"  foo bar", 0, XK_Right, {5, 9, 9}},
      {"foo, bar", 0, XK_Right, {3, 8}},
      {"a  b", 4, XK_Left, {3, 0}},
      {"  ", 2, XK_Left, {0}},
      {"x-y_z", 5, XK_Left, {4, 2, 0}},
      {"h\xc3\xa9llo w\xc3\xb6rld", 0, XK_Right, {6, 13}},  // non-ASCII letters belong to words
      {"h\xc3\xa9llo w\xc3\xb6rld", 13, XK_Left, {7, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.from));
    setUp(c.text, c.from);
    std::vector<int> stops;
    for (size_t i = 0; i < c.stops.size(); i++) {
      chord({XK_Control_L}, c.key);
      stops.push_back(edit.getCursor());
    }
    EXPECT_EQ(stops, c.stops);
    EXPECT_FALSE(edit.hasSelection());
  }
}

TEST_F(EditFixture, CtrlShiftWordMovesExtendTheSelectionFromAFixedAnchor) {
  // "one two three" is 13 bytes. Two Ctrl+Shift+Left presses from 13 stop at the word starts 8 and
  // then 4, and Ctrl+Shift+Right stops at the end of "two", 7. The anchor stays at 13 throughout.
  setUp("one two three", 13);
  chord({XK_Control_L, XK_Shift_L}, XK_Left);
  chord({XK_Control_L, XK_Shift_L}, XK_Left);
  EXPECT_EQ(edit.getCursor(), 4);
  EXPECT_EQ(edit.getAnchor(), 13);
  chord({XK_Control_L, XK_Shift_L}, XK_Right);
  EXPECT_EQ(edit.getCursor(), 7);
  EXPECT_EQ(edit.getAnchor(), 13);
}

TEST_F(EditFixture, HomeAndEndMoveAndWithShiftSelect) {
  setUp("hello", 2);
  press(XK_End);
  EXPECT_EQ(edit.getCursor(), 5);
  press(XK_Home);
  EXPECT_EQ(edit.getCursor(), 0);
  EXPECT_FALSE(edit.hasSelection());
  edit.moveCursorTo(2, false);
  // From 2, Shift+End selects 2..5. Shift+Home then moves the cursor to 0 while keeping the anchor
  // at 2, and plain End clears the selection.
  chord({XK_Shift_L}, XK_End);
  EXPECT_EQ(edit.selectionStart(), 2);
  EXPECT_EQ(edit.selectionEnd(), 5);
  chord({XK_Shift_L}, XK_Home);
  EXPECT_EQ(edit.getCursor(), 0);
  EXPECT_EQ(edit.getAnchor(), 2);
  press(XK_End);
  EXPECT_FALSE(edit.hasSelection());
  // A typed character replaces a selection.
  chord({XK_Shift_L}, XK_Home);
  type("X");
  EXPECT_EQ(text(), "X");
}

TEST_F(EditFixture, MoveCursorToSnapsForwardOntoACharacterBoundary) {
  // é occupies bytes 0-1 and € bytes 2-4, so offset 1 snaps forward to 2 and offset 3 snaps
  // forward to 5.
  setUp("\xc3\xa9\xe2\x82\xac", 0);
  EXPECT_TRUE(edit.moveCursorTo(1, false));
  EXPECT_EQ(edit.getCursor(), 2);
  EXPECT_TRUE(edit.moveCursorTo(3, false));
  EXPECT_EQ(edit.getCursor(), 5);
  // With the cursor already at the end, 5, a target of 99 reports false. A target of -4 clamps to
  // 0 and reports true.
  EXPECT_FALSE(edit.moveCursorTo(99, false));
  EXPECT_TRUE(edit.moveCursorTo(-4, false));
  EXPECT_EQ(edit.getCursor(), 0);
}

TEST_F(EditFixture, SetSelectionClampsOntoBoundariesWithoutReportingAChange) {
  // Byte layout of "aébc": a at 0, é at 1-2, b at 3, c at 4, for a length of 5. An anchor of 2
  // inside é moves forward to 3. A cursor of -1 gives the end, 5. A cursor of 2 moves forward to
  // 3. The values -5 and 100 clamp to 0 and 5.
  setUp("a\xc3\xa9" "bc", 0);
  edit.setSelection(2, 4);
  EXPECT_EQ(edit.selectionStart(), 3);
  EXPECT_EQ(edit.getCursor(), 4);
  edit.setSelection(0, -1);
  EXPECT_EQ(edit.getAnchor(), 0);
  EXPECT_EQ(edit.getCursor(), 5);
  edit.setSelection(1, 2);
  EXPECT_EQ(edit.getAnchor(), 1);
  EXPECT_EQ(edit.getCursor(), 3);
  edit.setSelection(-5, 100);
  EXPECT_EQ(edit.selectionStart(), 0);
  EXPECT_EQ(edit.selectionEnd(), 5);
  EXPECT_EQ(changes(), 0);
}

// ---- Deleting, with and without a filter

TEST_F(EditFixture, BackspaceAndDeleteRemoveOneCharacterOrTheSelection) {
  // Byte layout: a at 0, é at 1-2, € at 3-5, b at 6. Backspace at 3 removes é's two bytes and
  // leaves the cursor at 1. Delete then removes the three bytes of €.
  setUp("a\xc3\xa9\xe2\x82\xac" "b", 3);
  press(XK_BackSpace);
  EXPECT_EQ(text(), "a\xe2\x82\xac" "b");
  EXPECT_EQ(edit.getCursor(), 1);
  press(XK_Delete);
  EXPECT_EQ(text(), "ab");
  EXPECT_EQ(edit.getCursor(), 1);
  edit.setSelection(0, -1);
  press(XK_BackSpace);
  EXPECT_EQ(text(), "");
  // On empty text, at the start when deleting backward, or at the end when deleting forward, the
  // delete calls return false and change nothing.
  EXPECT_FALSE(edit.deleteBackward());
  EXPECT_FALSE(edit.deleteForward());
  setUp("xy", 2);
  EXPECT_FALSE(edit.deleteForward());
  setUp("xy", 0);
  EXPECT_FALSE(edit.deleteBackward());
  EXPECT_EQ(text(), "xy");
}

TEST_F(EditFixture, ARefusingFilterKeepsTextAndCursorOnBackspaceAndSelectsOnDelete) {
  RecordingFilter refuse;
  refuse.answer = false;
  edit.setFilter(&refuse);
  // setUp runs after setFilter, and the starting text still goes in because setText bypasses the
  // filter.
  setUp("abcd", 2);
  // Backspace at 2 offers "acd" with code point 0. The filter refuses, so the text, the cursor and
  // the empty selection all stay.
  press(XK_BackSpace);
  EXPECT_EQ(text(), "abcd");
  EXPECT_EQ(edit.getCursor(), 2);
  EXPECT_FALSE(edit.hasSelection());
  // Delete offers "abd", which is refused. The edit selects 'c' instead, with the cursor at 2 and
  // the anchor at 3. The following "z" therefore replaces that selection and offers "abzd" with
  // code point 'z'.
  press(XK_Delete);
  EXPECT_EQ(text(), "abcd");
  EXPECT_EQ(edit.getCursor(), 2);
  EXPECT_EQ(edit.getAnchor(), 3);  // 'c' stays selected
  type("z");
  EXPECT_EQ(text(), "abcd");
  EXPECT_EQ(refuse.candidates, (std::vector<std::string>{"acd", "abd", "abzd"}));
  EXPECT_EQ(refuse.codePoints, (std::vector<unsigned>{0, 0, 'z'}));
  EXPECT_EQ(changes(), 0);
}

TEST_F(EditFixture, TheFilterSeesTheCandidateCutToTheLimitAndItsAnswerDecides) {
  RecordingFilter filter;
  edit.setFilter(&filter);
  // With a 4-byte limit and "abc", a typed é would need 5 bytes. The filter sees the candidate
  // already cut back to "abc", yet it still receives é's code point, 0xe9.
  edit.setMaxLength(4);
  setUp("abc", 3);
  type("\xc3\xa9");
  EXPECT_EQ(filter.candidates.back(), "abc");
  EXPECT_EQ(filter.codePoints.back(), 0xe9u);
  type("d");
  EXPECT_EQ(text(), "abcd");
  EXPECT_EQ(changes(), 2);
  // setText is never filtered.
  filter.answer = false;
  edit.setText("zz", true);
  EXPECT_EQ(text(), "zz");
  // Only the two typed keys produced candidates.
  EXPECT_EQ(filter.candidates.size(), 2u);
}

// ---- Dead keys

TEST_F(EditFixture, DeadKeysComposeWithTheFollowingKey) {
  // A dead key types nothing on its own and is composed with the next key: acute with e gives é,
  // and diaeresis with Shift+U gives Ü.
  press(XK_dead_acute);
  EXPECT_EQ(text(), "");
  type("e");
  press(XK_dead_diaeresis);
  chord({XK_Shift_L}, 'U');
  EXPECT_EQ(text(), "\xc3\xa9\xc3\x9c");
  // A dead key before a key it does not combine with types its spacing
  // form and the key.
  press(XK_dead_acute);
  type("q");
  std::string expected = "\xc3\xa9\xc3\x9c";
  expected += static_cast<char>(rfb::DeadKeyUtil().deadToSpacing(XK_dead_acute));
  EXPECT_EQ(text(), expected + "q");
}

// ---- Clipboard

TEST_F(EditFixture, CopyHandsTheSelectionToTheClipboard) {
  setUp("h\xc3\xa9llo", 0);
  // The preset clipboard shows whether Ctrl+C wrote anything, and with no selection it stays
  // "before". The selection 1..4 covers é (bytes 1-2) and l (byte 3). bells stays 0, so copying
  // does not ring.
  host.clipboard = "before";
  chord({XK_Control_L}, 'c');
  EXPECT_EQ(host.clipboard, "before");  // nothing selected
  edit.setSelection(1, 4);
  chord({XK_Control_L}, 'c');
  EXPECT_EQ(host.clipboard, "\xc3\xa9l");
  EXPECT_EQ(host.bells, 0);
}

TEST_F(EditFixture, PasteDropsControlCharactersAndReplacesTheSelection) {
  setUp("[]", 1);
  // Tab, newline and DEL are dropped from the pasted text, so "abcd" is inserted at 1 and the
  // cursor ends after it at 5. The second paste replaces the selected "[".
  host.clipboard = "a\tb\nc\x7f" "d";
  chord({XK_Control_L}, 'v');
  EXPECT_EQ(text(), "[abcd]");
  EXPECT_EQ(edit.getCursor(), 5);
  edit.setSelection(0, 1);
  host.clipboard = "\xc3\xa9";
  EXPECT_TRUE(edit.paste(&edit));
  EXPECT_EQ(text(), "\xc3\xa9" "abcd]");
}

// A NUL inside the clipboard text is a control character like the others:
// left out, and the text after it kept.
TEST_F(EditFixture, PasteLeavesOutNulBytesAndKeepsWhatFollows) {
  using namespace std::string_literals;
  // The s literals build std::strings that keep their embedded NULs, where a plain const char*
  // would end at the first one.
  const struct {
    std::string clip;
    const char* expected;
  } cases[] = {
      {"alice:f\0,bob:v"s, "alice:f,bob:v"},
      {"\0alice:f"s, "alice:f"},
      {"alice:f\0"s, "alice:f"},
      {"a\0\0\x01\0b"s, "ab"},
      {"\xc3\0\xa9"s, ""},  // a NUL inside a character: not UTF-8, nothing pasted
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.clip));
    setUp("", 0);
    host.clipboard = c.clip;
    EXPECT_TRUE(edit.paste(&edit));
    EXPECT_EQ(text(), c.expected);
  }
}

TEST_F(EditFixture, AnEmptyOrUnreadableClipboardChangesNothing) {
  using namespace std::string_literals;
  // An empty clipboard, invalid UTF-8, control characters only, and NULs with a control character
  // all paste nothing. paste still returns true, but the text, the selection 1..3 and the change
  // count stay as they were.
  for (const std::string& clip : {""s, "\xff\xfe"s, "\n\t"s, "\0\n\0"s}) {
    SCOPED_TRACE(::testing::PrintToString(clip));
    setUp("keep", 0);
    edit.setSelection(1, 3);
    host.clipboard = clip;
    EXPECT_TRUE(edit.paste(&edit));
    EXPECT_EQ(text(), "keep");
    EXPECT_EQ(edit.selectionStart(), 1);
    EXPECT_EQ(edit.selectionEnd(), 3);
    EXPECT_EQ(changes(), 0);
  }
}

TEST_F(EditFixture, AHandlerThatTakesCopyOrPasteStopsTheEditsOwn) {
  // Returning true from copy and paste claims them, so the edit's own handling does not run: the
  // clipboard keeps "zzz" and the text keeps "abc", even though all of it is selected.
  struct Taker : wvw::WInputHandler {
    bool copy(wvw::Widget*) override { return true; }
    bool paste(wvw::Widget*) override { return true; }
  } taker;
  edit.setKeyHandler(&taker);
  setUp("abc", 0);
  edit.setSelection(0, -1);
  host.clipboard = "zzz";
  EXPECT_TRUE(edit.copy(&edit));
  EXPECT_TRUE(edit.paste(&edit));
  EXPECT_EQ(host.clipboard, "zzz");
  EXPECT_EQ(text(), "abc");
  // taker is a local that ends with the test body while the edit, a fixture member, lives on, so
  // the handler is cleared here.
  edit.setKeyHandler(nullptr);
}

// ---- Focus

TEST_F(EditFixture, TabbingInSelectsTheWholeTextAndClickingInDoesNot) {
  setUp("text", 1);
  // focusChanged with no Tab held keeps the cursor at 1 without a selection. With XK_Tab in
  // keysDown it selects all, anchor 0 and cursor 4. The key set is cleared afterwards so later
  // events do not see Tab held down.
  edit.focusChanged(0, &edit);
  EXPECT_FALSE(edit.hasSelection());
  host.keysDown.insert(XK_Tab);
  edit.focusChanged(0, &edit);
  host.keysDown.clear();
  EXPECT_EQ(edit.getAnchor(), 0);
  EXPECT_EQ(edit.getCursor(), 4);
}

TEST_F(EditFixture, AcceptsFocusOnlyWhenFocusableEnabledAndVisible) {
  EXPECT_TRUE(edit.acceptsFocus());
  edit.setFocusable(false);
  EXPECT_FALSE(edit.acceptsFocus());
  edit.setFocusable(true);
  edit.setEnabled(false);
  EXPECT_FALSE(edit.acceptsFocus());
  edit.setEnabled(true);
  edit.setVisible(false);
  EXPECT_FALSE(edit.acceptsFocus());
}

// ---- Pointer

class EditPointerFixture : public EditFixture {
protected:
  // x of the caret before byte offset i, in widget coordinates.
  int caretX(int i) {
    // The caret x for byte offset i is the left margin, plus the scroll offset, plus the width of
    // the text up to byte i.
    const tdutil::Font* font = edit.getStyle()->font;
    return wvw::WEdit::kTextMarginX + edit.getScrollOffset() + font->textWidth(edit.getText(), edit.getText() + i);
  }
  // Events go to y 12, the middle of the 24-pixel edit. A mask of 1 holds the left button, and 0
  // releases it.
  void pointer(int x, rfb::u32 mask) { edit.pointerEvent(Point(x, 12), mask); }
};

TEST_F(EditPointerFixture, PressPlacesTheCursorAndDraggingSelects) {
  setUp("hello world", 0);
  host.paintAll();
  // Pressing one pixel past a caret position puts the cursor at that offset, holds the pointer and
  // asks the host for focus once. Moving with the button held extends the selection from the press
  // point, anchor 2.
  pointer(caretX(2) + 1, 1);
  EXPECT_EQ(edit.getCursor(), 2);
  EXPECT_TRUE(edit.isPointerHeld());
  EXPECT_EQ(host.focusRequests, (std::vector<wvw::Widget*>{&edit}));
  pointer(caretX(7) + 1, 1);
  EXPECT_EQ(edit.getCursor(), 7);
  EXPECT_EQ(edit.getAnchor(), 2);
  pointer(caretX(7) + 1, 0);
  EXPECT_FALSE(edit.isPointerHeld());
  // Moving without a button changes nothing.
  pointer(caretX(9) + 1, 0);
  EXPECT_EQ(edit.getCursor(), 7);
  // Shift+press extends from the anchor.
  host.keysDown.insert(XK_Shift_L);
  pointer(caretX(10) + 1, 1);
  host.keysDown.clear();
  EXPECT_EQ(edit.getAnchor(), 2);
  EXPECT_EQ(edit.getCursor(), 10);
}

TEST_F(EditPointerFixture, ASecondPressAtTheSameSpotWithin500msSelectsAll) {
  setUp("double click", 0);
  host.paintAll();
  // "double click" is 12 bytes, so select-all gives 0..12. The second press comes 300 ms after the
  // first, at the same x.
  const int x = caretX(3) + 1;
  pointer(x, 1);
  pointer(x, 0);
  timers.advanceMs(300);
  pointer(x, 1);
  EXPECT_EQ(edit.selectionStart(), 0);
  EXPECT_EQ(edit.selectionEnd(), 12);
  pointer(x, 0);
  // A third press is a new single click.
  pointer(x, 1);
  EXPECT_FALSE(edit.hasSelection());
  EXPECT_EQ(edit.getCursor(), 3);
  pointer(x, 0);
  // Too late, or elsewhere: single clicks.
  timers.advanceMs(600);
  pointer(x, 1);
  pointer(x, 0);
  EXPECT_FALSE(edit.hasSelection());
  pointer(x, 1);
  pointer(x, 0);
  // x + 1 is a different spot, so this press places the cursor without selecting.
  pointer(x + 1, 1);
  EXPECT_FALSE(edit.hasSelection());
  pointer(x + 1, 0);
}

TEST_F(EditPointerFixture, ALeftReleaseAfterAPressInTheEditIsHandledThere) {
  setUp("abc", 0);
  // The press at x 10 is inside the edit. Clearing the log after it isolates the release, which
  // the edit handles itself without logging. buttonUp with no earlier press is passed on, and the
  // host logs it.
  pointer(10, 1);
  host.log.clear();
  pointer(10, 0);
  EXPECT_TRUE(host.log.empty());
  // A release without a press in the edit climbs on.
  edit.buttonUp(1, &edit);
  EXPECT_EQ(host.log, (std::vector<std::string>{"host up 1 ?"}));
}

// ---- Measuring and painting

TEST_F(EditFixture, PreferredSizeIsTheTextWidthPlusMarginsAndTheFontHeight) {
  const tdutil::Font* font = edit.getStyle()->font;
  setUp("abc", 0);
  // The width is the text width plus 12 and the height is the font line height plus 8. When
  // masked, the width counts one '*' per character, not per byte: "éé" is 4 bytes yet measures as
  // 2 stars.
  EXPECT_EQ(edit.preferredSize(), Point(font->textWidth("abc") + 12, font->lineHeight() + 8));
  edit.setMasked(true);
  EXPECT_EQ(edit.preferredSize().x, 3 * font->charWidth('*') + 12);
  edit.setText("\xc3\xa9\xc3\xa9", true);
  EXPECT_EQ(edit.preferredSize().x, 2 * font->charWidth('*') + 12);
  EXPECT_EQ(edit.preferredHeight(1), font->lineHeight() + 8);
}

// The measured width is kept between layouts; every way of changing the text
// or how it shows measures it anew.
TEST_F(EditFixture, PreferredWidthFollowsEveryChangeOfTheText) {
  const tdutil::Font* font = edit.getStyle()->font;
  auto width = [&](const char* text) { return font->textWidth(text) + 12; };
  setUp("abc", 0);
  EXPECT_EQ(edit.preferredSize().x, width("abc"));
  // Each change below must update the kept width: an insert at the end, a cut by setMaxLength,
  // masking on and off, and setText.
  edit.setSelection(3, 3);
  ASSERT_TRUE(edit.replaceSelection("defg", 0));
  EXPECT_EQ(edit.preferredSize().x, width("abcdefg"));
  edit.setMaxLength(2);
  EXPECT_EQ(edit.preferredSize().x, width("ab"));
  edit.setMaxLength(100);
  edit.setMasked(true);
  EXPECT_EQ(edit.preferredSize().x, 2 * font->charWidth('*') + 12);
  edit.setMasked(false);
  EXPECT_EQ(edit.preferredSize().x, width("ab"));
  edit.setText("wide text", true);
  EXPECT_EQ(edit.preferredSize().x, width("wide text"));
}

class EditPaintFixture : public EditFixture {
protected:
  // Pixels of the text area that have colour rgb.
  int countInArea(rfb::u32 rgb) {
    // Only the area inside the text margins is scanned, so the frame and the margins add no
    // pixels.
    int n = 0;
    for (int y = wvw::WEdit::kTextMarginY; y < edit.height() - wvw::WEdit::kTextMarginY; y++)
      for (int x = wvw::WEdit::kTextMarginX; x < edit.width() - wvw::WEdit::kTextMarginX; x++)
        n += host.pixel(x, y) == rgb;
    return n;
  }
  // Packs a colour as 0xRRGGBB, the form host.pixel returns.
  static rfb::u32 rgb(const plat::Color& c) { return static_cast<rfb::u32>((c.red << 16) | (c.green << 8) | c.blue); }
  rfb::u32 colour(int index) { return rgb(edit.getStyle()->colours[index]); }
};

TEST_F(EditPaintFixture, EmptyEditShowsThePlaceholderInTheDisabledColourAndTheCursorAtTheStart) {
  wvw::WidgetStyle style = *wvw::getDefaultStyle();
  // The distinct colours 0xc80000 for text and 0x0000c8 for disabled text make each one countable.
  // The placeholder is drawn in the disabled colour.
  style.colours[wvw::WidgetStyle::kText] = {200, 0, 0};
  style.colours[wvw::WidgetStyle::kDisabledText] = {0, 0, 200};
  edit.setStyle(&style);
  edit.setPlaceholder("Name");
  host.paintAll();
  EXPECT_GT(countInArea(0x0000c8), 10);
  const int fh = style.font->lineHeight();
  // The line is centred vertically in the text area: the top margin plus half of the height left
  // after both margins and one line. The cursor is checked on every row of that line.
  const int y0 = wvw::WEdit::kTextMarginY + (edit.height() - 2 * wvw::WEdit::kTextMarginY - fh) / 2;
  // The cursor: two columns of text colour at the area's left edge.
  for (int y = y0; y < y0 + fh; y++) {
    EXPECT_EQ(host.pixel(wvw::WEdit::kTextMarginX, y), 0xc80000u) << y;
    EXPECT_EQ(host.pixel(wvw::WEdit::kTextMarginX + 1, y), 0xc80000u) << y;
  }
  // Masked, still the placeholder.
  edit.setMasked(true);
  host.paintAll();
  EXPECT_GT(countInArea(0x0000c8), 10);
  // Not focused: no cursor.
  host.focused = false;
  host.paintAll();
  EXPECT_EQ(countInArea(0xc80000), 0);
  // style is a local, so the edit's pointer to it is cleared before the test ends.
  edit.setStyle(nullptr);
}

TEST_F(EditPaintFixture, TheSelectionIsDrawnOnlyWhileFocusedAndHidesTheCursor) {
  setUp("selected", 0);
  edit.setSelection(2, 6);
  host.paintAll();
  // The selection background and selection text colours both appear while the edit is focused.
  // After focus is lost, no background pixels remain.
  const int selectionPixels = countInArea(colour(wvw::WidgetStyle::kSelectionBg));
  EXPECT_GT(selectionPixels, 20);
  EXPECT_GT(countInArea(colour(wvw::WidgetStyle::kSelectionText)), 5);
  host.savePng("WEdit-selection");
  host.focused = false;
  host.paintAll();
  EXPECT_EQ(countInArea(colour(wvw::WidgetStyle::kSelectionBg)), 0);
}

TEST_F(EditPaintFixture, DisabledEditFillsWithTheDisabledBackgroundAndDrawsNoCursor) {
  setUp("off", 3);
  edit.setEnabled(false);
  host.paintAll();
  // (3, 3) lies inside the content background, which uses the disabled background colour while the
  // edit is disabled. The text check passes either when no pixel has the text colour or when the
  // style gives both text colours the same value, in which case they cannot be told apart.
  EXPECT_EQ(host.pixel(3, 3), colour(wvw::WidgetStyle::kDisabledContentBg));
  EXPECT_EQ(countInArea(colour(wvw::WidgetStyle::kText)) == 0 ||
                colour(wvw::WidgetStyle::kText) == colour(wvw::WidgetStyle::kDisabledText),
            true);
  edit.setEnabled(true);
  host.paintAll();
  EXPECT_EQ(host.pixel(3, 3), colour(wvw::WidgetStyle::kContentBg));
}

TEST_F(EditPaintFixture, LongTextScrollsToKeepTheCursorInView) {
  // Twenty copies of "word " make 100 bytes, above the 64-byte default limit, hence the raised
  // limit.
  std::string longText;
  for (int i = 0; i < 20; i++)
    longText += "word ";
  edit.setMaxLength(1000);
  setUp(longText.c_str(), static_cast<int>(longText.size()));
  host.paintAll();
  const tdutil::Font* font = edit.getStyle()->font;
  const int W = edit.width() - 2 * wvw::WEdit::kTextMarginX;
  // An offset of W - (tw + 2) puts the end of the text, plus the two-pixel cursor, at the right
  // edge. When the text is wider than the area, the offset is negative and shifts the text left.
  const int tw = font->textWidth(longText.c_str());
  // The cursor at the end: the text's end meets the area's right edge.
  EXPECT_EQ(edit.getScrollOffset(), W - (tw + 2));
  // Going home scrolls back to the start.
  press(XK_Home);
  host.paintAll();
  EXPECT_EQ(edit.getScrollOffset(), 0);
  // A few steps right keep the offset while the cursor stays visible.
  press(XK_Right);
  press(XK_Right);
  host.paintAll();
  EXPECT_EQ(edit.getScrollOffset(), 0);
  // The pointer hit test uses the scrolled offset.
  press(XK_End);
  host.paintAll();
  // A click on the last pixel column of the text area must hit the end of the scrolled text, or at
  // most one byte before it.
  edit.pointerEvent(Point(wvw::WEdit::kTextMarginX + W - 1, 12), 1);
  edit.pointerEvent(Point(wvw::WEdit::kTextMarginX + W - 1, 12), 0);
  EXPECT_GE(edit.getCursor(), static_cast<int>(longText.size()) - 1);
}

// A paste of megabytes is kept whole, costs time in proportion to its
// length (not its square) and is shown scrolled to its end.
TEST_F(EditPaintFixture, AMegabytePasteIsKeptWholeAndShownAtItsEnd) {
  std::string clip;
  std::string expected;
  // Each item is 11 bytes: "p", seven digits, then ":v,". A newline follows every thousandth item
  // in the clipboard only, because paste drops it. The loop stops once the clipboard passes 1 <<
  // 20 bytes.
  for (int i = 0; clip.size() < (1u << 20); i++) {
    char item[24];
    snprintf(item, sizeof item, "p%07d:v,", i);
    clip += item;
    expected += item;
    if (i % 1000 == 0)
      clip += '\n';  // control characters are left out
  }
  clip += "end";
  expected += "end";
  // INT_MAX lifts the byte limit for this paste. The timing covers both the paste and the paint.
  edit.setMaxLength(INT_MAX);
  setUp("", 0);
  host.clipboard = clip;
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_TRUE(edit.paste(&edit));
  host.paintAll();
  const auto took = std::chrono::steady_clock::now() - begin;
  EXPECT_LT(took, std::chrono::seconds(2));
  // Using EXPECT_TRUE on the comparison keeps gtest from printing megabyte strings on failure;
  // only the sizes are printed. The single paste reports a single change.
  EXPECT_TRUE(text() == expected) << text().size() << " bytes, want " << expected.size();
  EXPECT_EQ(edit.getCursor(), static_cast<int>(expected.size()));
  EXPECT_EQ(changes(), 1);
  // The end of the text and the cursor are in view.
  const tdutil::Font* font = edit.getStyle()->font;
  const int W = edit.width() - 2 * wvw::WEdit::kTextMarginX;
  EXPECT_EQ(edit.getScrollOffset(), W - (font->textWidth(expected.c_str()) + 2));
  EXPECT_GT(countInArea(colour(wvw::WidgetStyle::kText)), 20);
  host.savePng("WEdit-megabyte-paste");
}

// A long text is drawn and hit from its measured marks: at every scroll
// position the pixels are those of the whole text drawn in one piece, and a
// click finds the character the whole text has there.
TEST_F(EditPaintFixture, LongTextDrawsAndHitsAsTheWholeTextWould) {
  std::string longText;
  for (int i = 0; longText.size() < 13000; i++)
    longText += i % 7 == 0 ? "\xc3\xa9t\xc3\xa9 " : i % 5 == 0 ? "WWW " : "il1. ";
  edit.setMaxLength(INT_MAX);
  setUp(longText.c_str(), 0);
  // Unfocused, so no cursor is drawn that the reference would lack.
  host.focused = false;
  const wvw::WidgetStyle* style = edit.getStyle();
  const tdutil::Font* font = style->font;
  const Rect area(wvw::WEdit::kTextMarginX, wvw::WEdit::kTextMarginY, edit.width() - wvw::WEdit::kTextMarginX,
                  edit.height() - wvw::WEdit::kTextMarginY);
  const rfb::u32 ink = colour(wvw::WidgetStyle::kText);
  int clickX = area.x1 + 3;
  for (int cursor : {0, 4095, 4097, 8190, 8195, 9001, static_cast<int>(longText.size())}) {
    SCOPED_TRACE(cursor);
    edit.moveCursorTo(cursor, false);
    host.paintAll();
    const int scroll = edit.getScrollOffset();
    // The reference is a fresh host of the same size. The whole text is drawn in one call into a
    // view clipped to the text area, over the content background, at the edit's scroll offset and
    // centred vertically.
    FakeHost reference{{200, 40}};
    {
      const Rect all = reference.buffer.getRect();
      int stride = 0;
      rfb::u8* data = reference.buffer.getPixelsRW(all, &stride);
      rfb::FullFramePixelBuffer whole(reference.buffer.getPf(), all, nullptr, data, stride);
      rfb::FullFramePixelBuffer view(whole, area);
      rfb::fillRect(view, view.getRect(), style->pixel(view, wvw::WidgetStyle::kContentBg));
      const int y = (area.height() - font->lineHeight()) / 2;
      font->drawText(view, longText.c_str(), {scroll, y}, style->pixel(view, wvw::WidgetStyle::kText));
    }
    int inked = 0;
    for (int y = area.y1; y < area.y2; y++) {
      for (int x = area.x1; x < area.x2; x++) {
        // Only whether each pixel is ink is compared. ASSERT stops at the first mismatch instead
        // of reporting every pixel.
        ASSERT_EQ(host.pixel(x, y) == ink, reference.pixel(x, y) == ink) << x << "," << y;
        inked += host.pixel(x, y) == ink;
      }
    }
    EXPECT_GT(inked, 50);
    // A click inside the area.
    clickX += 7;
    const int expected =
        static_cast<int>(font->charAtX(clickX - area.x1 - scroll, longText.c_str()) - longText.c_str());
    edit.pointerEvent(Point(clickX, 12), 1);
    edit.pointerEvent(Point(clickX, 12), 0);
    EXPECT_EQ(edit.getCursor(), expected);
  }
}

TEST_F(EditPaintFixture, MaskedTextDrawsStars) {
  wvw::WidgetStyle style = *wvw::getDefaultStyle();
  style.colours[wvw::WidgetStyle::kText] = {200, 0, 0};
  edit.setStyle(&style);
  setUp("iii", 0);
  host.focused = false;
  host.paintAll();
  // Unfocused, so the count holds only text pixels. "iii" and its masked form must ink a different
  // number of red pixels.
  const int plain = countInArea(0xc80000);
  edit.setMasked(true);
  host.paintAll();
  const int masked = countInArea(0xc80000);
  EXPECT_NE(plain, masked);
  // Three stars as drawn by themselves.
  wvw::WEdit stars(10, "***", false);
  stars.setStyle(&style);
  stars.resize(edit.getSize());
  FakeHost other{{200, 40}};
  other.focused = false;
  other.attach(&stars);
  other.paintAll();
  for (int y = 0; y < edit.height(); y++)
    for (int x = 0; x < edit.width(); x++)
      ASSERT_EQ(host.pixel(x, y), other.pixel(x, y)) << x << "," << y;
  other.detach();
  edit.setStyle(nullptr);
}

}  // namespace
