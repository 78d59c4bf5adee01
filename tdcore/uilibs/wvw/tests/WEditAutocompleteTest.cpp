/*
 * Checks WEditAutocomplete. setCompletions orders its list so a string goes before the first entry
 * it is a prefix of. Typing at the end of the text fills in the first matching entry and selects
 * the added tail. The fixture types through handleKey press and release pairs and prints the
 * selection in brackets, so each expectation reads as one string.
 */
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WvwTestUtil.h"
#include "wvw/WEditAutocomplete.h"

namespace {

using Strings = std::vector<std::string>;

class AutocompleteFixture : public ::testing::Test {
protected:
  AutocompleteFixture() : edit(64, false) {
    edit.resize({150, 24});
    host.attach(&edit);
  }
  void type(const char* ascii) {
    for (const char* p = ascii; *p; p++) {
      // Printable ASCII keysyms equal their character codes, so each byte is sent as its own
      // keysym.
      edit.handleKey(static_cast<unsigned char>(*p), true);
      edit.handleKey(static_cast<unsigned char>(*p), false);
    }
  }
  void press(rfb::u32 k) {
    edit.handleKey(k, true);
    edit.handleKey(k, false);
  }
  // The text with the selected part in brackets.
  std::string shown() const {
    std::string t = edit.getText();
    if (!edit.hasSelection())
      return t;
    // Example: for the text "serv" with a selection from 1 to 4, this gives "s[erv]".
    return t.substr(0, edit.selectionStart()) + "[" +
           t.substr(edit.selectionStart(), edit.selectionEnd() - edit.selectionStart()) + "]" +
           t.substr(edit.selectionEnd());
  }

  wvwtest::FakeClockManager timers;
  wvw::WEditAutocomplete edit;
  wvwtest::FakeHost host{{200, 40}};
};

TEST(WEditAutocompleteList, AStringGoesBeforeTheFirstEntryItIsAPrefixOf) {
  wvw::WEditAutocomplete edit(10, false);
  struct Case {
    Strings given;
    bool caseSensitive;
    Strings held;
  };
  // Trace of the fifth case: "b", "a", "ab" and "abc" each prefix nothing already held and are
  // appended. The second "a" is a prefix of the held "a" and goes before it, giving b, a, a, ab,
  // abc. Case-sensitively, "serv" is not a prefix of "Service" and so stays after it.
  const Case cases[] = {
      {{"server", "serv", "Service"}, false, {"serv", "server", "Service"}},
      {{"server", "serv", "Service"}, true, {"serv", "server", "Service"}},
      {{"Service", "serv"}, false, {"serv", "Service"}},
      {{"Service", "serv"}, true, {"Service", "serv"}},
      {{"b", "a", "ab", "abc", "a"}, true, {"b", "a", "a", "ab", "abc"}},
      {{"abc", "ab", "a"}, false, {"a", "ab", "abc"}},
      {{}, false, {}},
  };
  // The same edit is reused, so each setCompletions replaces the previous list and flag.
  for (const Case& c : cases) {
    edit.setCompletions(c.given, c.caseSensitive);
    EXPECT_EQ(edit.getCompletions(), c.held);
    EXPECT_EQ(edit.isCaseSensitive(), c.caseSensitive);
  }
}

TEST_F(AutocompleteFixture, TypingCompletesAndSelectsTheProposedTail) {
  edit.setCompletions({"server", "serv", "Service"}, false);
  type("s");
  // "s" takes "serv" because the held order is serv, server, Service.
  EXPECT_EQ(shown(), "s[erv]");
  type("e");
  EXPECT_EQ(shown(), "se[rv]");
  type("rvi");
  // Only "Service" matches "servi". The entry's capital S replaces the typed letter, and the
  // cursor ends at 7, the end of the word.
  EXPECT_EQ(shown(), "Servi[ce]");
  EXPECT_EQ(edit.getCursor(), 7);
}

TEST_F(AutocompleteFixture, TheCaseOfTheEntryWins) {
  edit.setCompletions({"server"}, false);
  type("SE");
  EXPECT_EQ(shown(), "se[rver]");
  // Case-sensitive matching finds nothing for upper case.
  edit.setText("", true);
  edit.setCompletions({"server"}, true);
  type("SE");
  EXPECT_EQ(shown(), "SE");
}

TEST_F(AutocompleteFixture, BackspaceRemovesTheTailWithoutANewCompletion) {
  edit.setCompletions({"server"}, false);
  type("s");
  // The first BackSpace removes only the selected tail and proposes nothing new.
  press(XK_BackSpace);
  EXPECT_EQ(shown(), "s");
  press(XK_BackSpace);
  EXPECT_EQ(shown(), "");
  type("se");
  EXPECT_EQ(shown(), "se[rver]");
}

TEST_F(AutocompleteFixture, KeysThatDoNotAddTextNeverComplete) {
  edit.setCompletions({"alpha"}, false);
  edit.setText("al", true);
  press(XK_Left);
  press(XK_Home);
  EXPECT_EQ(shown(), "al");
  // Typing in the middle does not complete either.
  edit.moveCursorTo(1, false);
  type("x");
  EXPECT_EQ(shown(), "axl");
}

TEST_F(AutocompleteFixture, NoMatchOrNoListLeavesTheText) {
  edit.setCompletions({"alpha"}, false);
  type("b");
  EXPECT_EQ(shown(), "b");
  edit.setCompletions({}, false);
  edit.setText("", true);
  type("a");
  EXPECT_EQ(shown(), "a");
}

TEST_F(AutocompleteFixture, ACompletionIsAppliedEvenWhenTheFilterWouldRefuseIt) {
  struct OnlyShort : wvw::WEdit::Filter {
    // The filter refuses anything longer than 2 bytes, yet the completion below still goes in.
    bool accept(wvw::WEdit*, const char* candidate, unsigned) override { return strlen(candidate) <= 2; }
  } filter;
  edit.setFilter(&filter);
  edit.setCompletions({"long entry"}, false);
  type("l");
  EXPECT_EQ(shown(), "l[ong entry]");
  edit.setFilter(nullptr);
}

TEST_F(AutocompleteFixture, ACompletionReportsAChange) {
  edit.setCompletions({"xyz"}, false);
  host.log.clear();
  type("x");
  int changes = 0;
  for (const std::string& s : host.log)
    changes += s.rfind("host changed", 0) == 0;
  EXPECT_EQ(changes, 2);  // the typed character, then the completion
}

}  // namespace
