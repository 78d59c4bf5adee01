// What the "string is invalid" message shows of a text: a bounded excerpt
// around the first entry that cannot be read.

#include <gtest/gtest.h>

#include <string>

#include "DialogTestUtil.h"
#include "wylpermissionscreator/InvalidText.h"

namespace {

using wylpermissionscreator::firstUnreadableEntry;
using wylpermissionscreator::textExcerpt;

constexpr size_t npos = std::string::npos;
// The marker textExcerpt inserts where it cuts text away, at the start, the end or both.
const std::string kDots = "\xE2\x80\xA6";

// n entries "u0000000:f", "u0000001:f", ... joined by commas.
std::string entries(int n) {
  // to_string(10000000 + i).substr(1) gives seven zero-padded digits, so i = 5 yields
  // "u0000005:f". Each entry is 10 characters long and starts 11 bytes after the previous one.
  std::string out;
  for (int i = 0; i < n; ++i) {
    const std::string number = std::to_string(10000000 + i).substr(1);
    out += (i ? ",u" : "u") + number + ":f";
  }
  return out;
}

// The arguments are the text, the byte offset of the unreadable place (npos when unknown), the
// character budget, and the characters kept before that place. For digits at 10 with budget 8 and
// context 3, the excerpt starts at 7 and shows 789abcde, cut on both sides. At 18, a start of 15
// would leave only five characters, so the start moves back to 12 to keep all eight.
TEST(InvalidText, ExcerptIsBoundedAndMarksItsCuts) {
  const std::string digits = "0123456789abcdefghij";  // 20 characters
  const std::string umlauts = "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC";  // 6 of 2 bytes
  const struct {
    const char* name;
    std::string text;
    size_t at;
    size_t chars;
    size_t context;
    std::string expected;
  } cases[] = {
      {"short text whole", "alice:f!?", 0, 300, 60, "alice:f!?"},
      {"short text, unknown place", "alice:f!?", npos, 300, 60, "alice:f!?"},
      {"empty", "", npos, 300, 60, ""},
      {"exactly the budget", digits, npos, 20, 5, digits},
      {"from the start", digits, npos, 8, 3, "01234567" + kDots},
      {"fault at the start", digits, 0, 8, 3, "01234567" + kDots},
      {"context before the fault", digits, 10, 8, 3, kDots + "789abcde" + kDots},
      {"fault near the end keeps the budget", digits, 18, 8, 3, kDots + "cdefghij"},
      {"offset past the end reads as unknown", digits, 25, 8, 3, "01234567" + kDots},
      {"characters, not bytes", umlauts, npos, 4, 0, umlauts.substr(0, 8) + kDots},
      {"an offset inside a character starts at it", umlauts, 3, 2, 0,
       kDots + umlauts.substr(2, 4) + kDots},
      {"near the end in characters", umlauts, 10, 4, 1, kDots + umlauts.substr(4)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(textExcerpt(c.text, c.at, c.chars, c.context), c.expected) << c.name;
}

TEST(InvalidText, TheDefaultExcerptOfAHugeTextIsAFewHundredCharacters) {
  const std::string colons(100 * 1024, ':');
  // With no budget or context given, the excerpt shows 300 characters.
  EXPECT_EQ(textExcerpt(colons, 0), std::string(300, ':') + kDots);
  std::string list = entries(100000);
  // Entry 47023 starts at byte 47023 × 11. Changing its f to Q makes it the only unreadable entry,
  // and its excerpt begins 60 characters before it.
  const size_t bad = list.find("u0047023:f");
  list.replace(bad, 10, "u0047023:Q");
  const std::string shown = textExcerpt(list, firstUnreadableEntry(list));
  EXPECT_EQ(shown, kDots + list.substr(bad - 60, 300) + kDots);
}

TEST(InvalidText, FindsTheFirstEntryThatCannotBeRead) {
  // firstUnreadableEntry returns the byte offset where the first unreadable entry begins. In "bad
  // third", offset 22 covers two 10-character entries and their commas. In "escapes", a\\b:f and
  // c\nd:f each take 6 characters plus a comma, so e:Q starts at 14; escaped backslashes do not
  // split entries.
  const std::string list = entries(5);  // entries of 10 characters, commas between
  const struct {
    const char* name;
    std::string text;
    size_t expected;
  } cases[] = {
      {"all readable", list, npos},
      {"empty", "", npos},
      {"bad first", "alice:f!?," + list, 0},
      {"bad after leading blanks", "   alice:f!?", 3},
      {"bad third", list.substr(0, 22) + "bob:Q" + list.substr(32), 22},
      {"only the first of two", list.substr(0, 11) + "x:Q,y:Q", 11},
      {"empty entries are skipped", ",,alice:f,bob:Q", 10},
      {"escapes keep the entries", "a\\\\b:f,c\\nd:f,e:Q", 14},
      {"colons only", std::string(50, ':'), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(firstUnreadableEntry(c.text), c.expected) << c.name;
}

// The message box of a refused text carries the excerpt, not the whole text.
TEST(InvalidText, TheRefusalMessageShowsTheExcerpt) {
  std::string list = entries(100000);
  const size_t bad = list.find("u0047023:f");
  list.replace(bad, 10, "u0047023:Q");
  const struct {
    const char* name;
    std::string typed;
    std::string shown;
  } cases[] = {
      {"short", "alice:f!?", "alice:f!?"},
      {"colons", std::string(100 * 1024, ':'), std::string(300, ':') + kDots},
      {"one bad entry in a mebibyte", list, kDots + list.substr(bad - 60, 300) + kDots},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh dialog holding zqkeep:v. Clicking the second button with the refused
    // text must leave that value unchanged and record exactly one message.
    apptest::DialogSetup setup("zqkeep:v");
    setup.type(c.typed);
    setup.click(setup.dialog->getSecondButton());
    EXPECT_EQ(setup.value(), "zqkeep:v");
    ASSERT_EQ(setup.messages.size(), 1u);
    // The handler records the flags number before the text, so the leading 16 is the flags value
    // the refusal passes.
    EXPECT_EQ(setup.messages[0], "16 The following string is invalid:\n\n" + c.shown);
  }
}

}  // namespace
