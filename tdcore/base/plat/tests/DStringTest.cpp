/*
 * Tests plat::DString, a growable character buffer: capacity rounding, bounded and
 * self-referencing appends, printf-style formatting, range and pattern replacement, UTF-8 encoding
 * and repair, copies and release, word wrapping and variable expansion. A default DString holds a
 * null pointer until text is appended, and several tests check which calls allocate and which
 * leave it null. Tests whose results depend on character handling switch the thread's locale with
 * uselocale and restore the old one at the end.
 */
#include "plat/DString.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

#include "plat/Utf8.h"

namespace {

TEST(DString, RoundsCapacityToPowersOfTwoFromEight) {
  const struct {
    int size;
    int capacity;
  } cases[] = {{1, 8}, {8, 8}, {9, 16}, {16, 16}, {17, 32}, {1024, 1024}, {1025, 2048}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(plat::DString::roundCapacity(c.size), c.capacity);
    plat::DString s;
    s.grow(c.size);
    EXPECT_EQ(s.capacity(), c.capacity);
    EXPECT_STREQ(s.get(), "");
  }
  // Requests above 1 << 30 throw bad_alloc instead of rounding.
  EXPECT_THROW(plat::DString::roundCapacity((1 << 30) + 1), std::bad_alloc);
}

TEST(DString, ReserveGrowsOnlyWhenNeededAndKeepsText) {
  plat::DString s;
  s.reserve(0);
  EXPECT_EQ(s.get(), nullptr);
  s.append("hello");
  // hello needs 6 bytes with its terminator, which rounds up to 8.
  EXPECT_EQ(s.capacity(), 8);
  s.reserve(8);
  EXPECT_EQ(s.capacity(), 8);
  // Nine bytes do not fit in 8, so capacity doubles to 16 and the text is kept.
  s.reserve(9);
  EXPECT_EQ(s.capacity(), 16);
  EXPECT_STREQ(s.get(), "hello");
}

TEST(DString, AppendsBoundedAndNullTexts) {
  plat::DString s;
  s.append(nullptr);
  EXPECT_EQ(s.get(), nullptr);
  // Unlike append, appendRaw with null allocates an empty string.
  s.appendRaw(nullptr);
  EXPECT_STREQ(s.get(), "");
  s.append("abcdef", 3);
  // The length is an upper bound: 3 takes abc, 10 stops at the end of XY, -1 takes everything, and
  // 0 appends nothing.
  s.append("XY", 10);
  s.append("", -1);
  s.appendRaw("12345", 0);
  EXPECT_STREQ(s.get(), "abcXY");
  EXPECT_EQ(s.length(), 5);

  // Many appends: amortised doubling keeps the text intact.
  plat::DString big;
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    big.append("0123456789");
    expected += "0123456789";
  }
  EXPECT_EQ(std::string(big.get()), expected);
  // 10000 characters plus the terminator round up to 16384.
  EXPECT_EQ(big.capacity(), 16384);
}

TEST(DString, AppendsItsOwnText) {
  plat::DString s("abcdefg");  // capacity 8: appending itself must grow
  s.append(s.get());
  EXPECT_STREQ(s.get(), "abcdefgabcdefg");
  // Copies three characters from offset 7 of s's own text.
  s.append(s.get() + 7, 3);
  EXPECT_STREQ(s.get(), "abcdefgabcdefgabc");
}

TEST(DString, PrintfAppendGrowsFromItsGuess) {
  plat::DString s;
  s.appendf("%d-%s", 42, "x");
  EXPECT_STREQ(s.get(), "42-x");
  std::string longArg(3000, 'z');
  // The 3000-character argument exceeds the first guess, so the buffer grows and formatting is
  // retried.
  s.appendf("[%s]", longArg.c_str());
  EXPECT_EQ(std::string(s.get()), "42-x[" + longArg + "]");
  s.appendf("%s", "");
  // 4 + 1 + 3000 + 1 = 3006; the empty expansion adds nothing.
  EXPECT_EQ(s.length(), 3006);

  plat::DString f = plat::DString::format("%05.1f|%c", 3.14159, 'q');
  // Width 5, zero-padded with one decimal, turns 3.14159 into 003.1.
  EXPECT_STREQ(f.get(), "003.1|q");
  plat::String owned = plat::String::format("%s and %s", "this", "that");
  EXPECT_STREQ(owned.get(), "this and that");
}

TEST(DString, PrintfAppendGivesUpWhenFormattingKeepsFailing) {
  // A wide string that cannot be converted in the C locale makes vsnprintf
  // fail whatever the buffer size.
  locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  ASSERT_NE(c, nullptr);
  locale_t old = uselocale(c);
  plat::DString s("keep");
  const wchar_t wide[] = {0x4E2D, 0};
  try {
    s.appendf("%ls", wide);
    ADD_FAILURE() << "no exception";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ(e.message(), "Failed to format text");
  }
  // The failed append leaves the existing text untouched.
  EXPECT_STREQ(s.get(), "keep");
  uselocale(old);
  freelocale(c);
}

TEST(DString, ReplacesRangesWithinTheText) {
  const struct {
    int start, end;
    const char* with;
    int length;
    const char* expected;
  } cases[] = {
      {0, 0, "<", -1, "<hello world"},
      {6, 11, "there", -1, "hello there"},
      {5, 6, nullptr, 0, "helloworld"},
      {0, 5, "HOWDYDOO", 3, "HOW world"},
      {11, 11, "!", -1, "hello world!"},
      {3, 2, "x", -1, "hello world"},   // start after end: ignored
      {-1, 2, "x", -1, "hello world"},  // negative: ignored
      {2, 12, "x", -1, "hello world"},  // past the end: ignored
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    plat::DString s("hello world");
    // Characters from start up to end are replaced by the first length characters of with, where
    // -1 means all: 0, 5 with HOWDYDOO and 3 turns hello into HOW. A range that is reversed,
    // negative or past the end leaves the text unchanged.
    s.replace(c.start, c.end, c.with, c.length);
    EXPECT_STREQ(s.get(), c.expected);
  }
  plat::DString s("abc");
  // The replacement is the text itself: a, then abc, then c.
  s.replace(1, 2, s.get(), -1);  // own text as replacement
  EXPECT_STREQ(s.get(), "aabcc");
}

TEST(DString, AppendsRepeatedCodePoints) {
  plat::DString s;
  // Each code point is UTF-8 encoded and repeated; a count of zero or less appends nothing.
  s.appendRepeat('-', 3);
  s.appendRepeat(0x2500, 2);
  s.appendRepeat(0x1F600, 1);
  s.appendRepeat('x', 0);
  s.appendRepeat('x', -4);
  EXPECT_STREQ(s.get(), "---\xE2\x94\x80\xE2\x94\x80\xF0\x9F\x98\x80");
  try {
    // 0x110000 lies past the last Unicode code point, 0x10FFFF.
    s.appendRepeat(0x110000, 1);
    ADD_FAILURE() << "no exception";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ(e.message(), "Unicode out of range");
  }
}

TEST(DString, ReplacesEveryOccurrenceLeftToRight) {
  const struct {
    const char* text;
    const char* find;
    const char* with;
    const char* expected;
  } cases[] = {
      {"a.b.c", ".", "::", "a::b::c"},
      {"aaaa", "aa", "b", "bb"},
      {"aaa", "aa", "b", "ba"},
      {"xyz", "q", "r", "xyz"},
      {"one two one", "one", nullptr, " two "},
      {"", "a", "b", ""},
      {"abab", "ab", "abab", "abababab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    plat::DString s("pre:");
    // Matching runs left to right without overlap, so aaa becomes ba. Inserted text is not
    // searched again, so abab becomes abababab rather than looping. A null replacement deletes the
    // matches.
    s.appendReplacingAll(c.text, c.find, c.with);
    EXPECT_EQ(std::string(s.get()), std::string("pre:") + c.expected);
    plat::DString t(c.text);
    // appendRaw allocates even for an empty string, so replaceAll always works on a buffer here.
    t.appendRaw("");
    t.replaceAll(c.find, c.with);
    EXPECT_STREQ(t.get(), c.expected);
  }
  plat::DString none;
  none.replaceAll("a", "b");
  EXPECT_EQ(none.get(), nullptr);
}

TEST(DStringDeathTest, EmptyFindIsFatal) {
  plat::DString s;
  // An empty search string fails an assertion and aborts.
  EXPECT_DEATH(s.appendReplacingAll("abc", "", "x"), "Assertion 'findLen' failed");
}

TEST(DString, MakesTextValidUtf8) {
  plat::DString good("caf\xC3\xA9");
  // makeValidUtf8 returns whether it changed anything.
  EXPECT_FALSE(good.makeValidUtf8());
  EXPECT_STREQ(good.get(), "caf\xC3\xA9");
  plat::DString bad("a\xFF" "b\xED\xA0\x80");
  EXPECT_TRUE(bad.makeValidUtf8());
  // Each invalid sequence becomes one U+FFFD, encoded EF BF BD, and the result passes isValidUtf8.
  EXPECT_STREQ(bad.get(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  EXPECT_TRUE(plat::isValidUtf8(bad.get()));
  plat::DString empty;
  EXPECT_FALSE(empty.makeValidUtf8());
}

TEST(DString, CopiesKeepTextAndCapacity) {
  plat::DString a("some text");
  a.reserve(100);
  plat::DString b;
  b.append("old");
  b = a;
  EXPECT_STREQ(b.get(), "some text");
  // Assignment copies the capacity of 128, reserved for 100, into a separate buffer.
  EXPECT_EQ(b.capacity(), 128);
  EXPECT_NE(b.get(), a.get());
  plat::DString c(a);
  c.append("!");
  EXPECT_STREQ(a.get(), "some text");
  b = plat::DString();
  EXPECT_EQ(b.get(), nullptr);
  b = b;
  // release hands the buffer to a String and leaves c null with capacity 0.
  plat::String owned = c.release();
  EXPECT_STREQ(owned.get(), "some text!");
  EXPECT_EQ(c.get(), nullptr);
  EXPECT_EQ(c.capacity(), 0);
}

TEST(DString, WordWrapReflowsToWidth) {
  locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
  ASSERT_NE(utf8, nullptr);
  locale_t old = uselocale(utf8);
  const struct {
    const char* text;
    int width;
    int indent;
    const char* expected;
  } cases[] = {
      {"the quick brown fox", 10, 0, "the quick\nbrown fox"},
      {"the quick brown fox", 10, 2, "the quick\n  brown\n  fox"},
      {"the quick brown fox", 100, 4, "the quick brown fox"},
      {"  indented text here", 10, 0, "  indented\ntext here"},
      {"one\n  two three", 8, 1, "one\n  two\n three"},
      {"abcdefghijkl mn", 5, 0, "abcdefghijkl\nmn"},  // a long first word stays
      {"a  b   c", 100, 0, "a  b   c"},
      {"trailing   ", 100, 0, "trailing"},
      {"\xE4\xB8\xAD\xE4\xB8\xAD \xE4\xB8\xAD", 5, 0, "\xE4\xB8\xAD\xE4\xB8\xAD\n\xE4\xB8\xAD"},
      {"\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9", 7, 0, "\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9"},
      {"a\n\nb", 1, 3, "a\n\nb"},
      {"", 5, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    plat::DString s(c.text);
    s.appendRaw("");
    // Lines break at spaces to fit width, and each line created by wrapping starts with indent
    // spaces. Existing newlines, blank lines, leading indentation and inner runs of spaces are
    // kept, trailing spaces are dropped, and a word longer than width stays whole. Width counts
    // display columns in the UTF-8 locale: the first multibyte case, four characters, still breaks
    // at 5, while the eleven-byte second one fits in 7.
    s.wordWrap(c.width, c.indent);
    EXPECT_STREQ(s.get(), c.expected);
  }
  uselocale(old);
  freelocale(utf8);
}

TEST(DString, ExpandsVariablesFromNamesAndEnvironment) {
  setenv("TD_DSTRING_TEST_HOME", "/home/td", 1);
  unsetenv("TD_DSTRING_TEST_UNSET");
  const plat::DString::NameMap names = {{"USER", "alice"}, {"HOME", "/names/home"}, {"a b", "sp"}};
  const struct {
    const char* text;
    bool useEnvironment;
    const char* expected;
  } cases[] = {
      {"plain", true, "plain"},
      {"$USER@host", true, "alice@host"},
      {"${USER}name", true, "alicename"},
      {"$HOME", true, "/names/home"},  // the map wins over the environment
      {"$TD_DSTRING_TEST_HOME/x", true, "/home/td/x"},
      {"$TD_DSTRING_TEST_HOME/x", false, "/x"},
      {"cost $$5", true, "cost $5"},
      {"${}", true, "$"},
      {"a$/b", true, "a/b"},
      {"end$", true, "end"},
      {"${a b}", true, "sp"},
      {"${USER", true, "alice"},
      {"$TD_DSTRING_TEST_UNSET!", true, "!"},
      {"$USER$USER", true, "alicealice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // $NAME or ${NAME} is looked up in the names map first, then in the environment if asked.
    // Without strict mode an unknown name becomes empty. $$ and ${} give a literal $, and a $
    // before / or at the end is dropped. Braces allow spaces in the name, and an unclosed brace
    // runs to the end of the text.
    plat::DString s = plat::DString::expandVars(c.text, &names, false, c.useEnvironment);
    EXPECT_STREQ(s.get(), c.expected);
  }
  EXPECT_STREQ(plat::DString::expandVars("$TD_DSTRING_TEST_HOME", nullptr, true, true).get(),
               "/home/td");
  EXPECT_STREQ(plat::DString::expandVars(nullptr, nullptr, true, true).c_str(), "");
  unsetenv("TD_DSTRING_TEST_HOME");
}

TEST(DString, StrictExpansionRefusesUnknownNames) {
  unsetenv("TD_DSTRING_TEST_UNSET");
  const char* texts[] = {"${TD_DSTRING_TEST_UNSET}", "x/$TD_DSTRING_TEST_UNSET/y"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    try {
      (void)plat::DString::expandVars(text, nullptr, true, true);
      ADD_FAILURE() << "no exception";
    } catch (const plat::Exception& e) {
      EXPECT_STREQ(e.message(), "unknown environment variable: TD_DSTRING_TEST_UNSET");
    }
  }
  // The shorthand forms stay valid in strict mode.
  EXPECT_STREQ(plat::DString::expandVars("$$ ${} $/", nullptr, true, true).get(), "$ $ /");
  // The environment is not consulted unless asked.
  setenv("TD_DSTRING_TEST_SET", "v", 1);
  EXPECT_THROW((void)plat::DString::expandVars("$TD_DSTRING_TEST_SET", nullptr, true, false),
               plat::Exception);
  unsetenv("TD_DSTRING_TEST_SET");
}

}  // namespace
