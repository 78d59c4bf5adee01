/*
 * Checks loc::formatArgs against expected output. The directives covered are %S for text, %D for
 * numbers, %X for lowercase hex, positional n$ indexes, the + flag, precision on %S, and %% for a
 * literal percent. Any directive that does not match its arguments is kept in the output with its
 * percent doubled. The builder test checks that add chains and records each argument's type.
 */
#include "loc/ArgList.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// One case: a text, its arguments and the output formatArgs must give for them.
struct FormatCase {
  const char* text;
  loc::ArgList args;
  const char* expected;
};

void expectFormats(const std::vector<FormatCase>& cases) {
  for (const FormatCase& c : cases) {
    // Each case is formatted into a fresh string, and a failure names the text that produced it.
    plat::String out;
    loc::formatArgs(out, c.text, c.args);
    EXPECT_STREQ(out.c_str(), c.expected) << "text: " << c.text;
  }
}

TEST(FormatArgs, ExpandsWellFormedDirectives) {
  // For example, "%2$X-%1$D" with (7, 0xABC) gives argument 2 in lowercase hex, then "-", then
  // argument 1, which is "abc-7". Arguments no directive names are ignored, and a null string
  // argument expands to nothing.
  expectFormats({
      {"Bad argument '%S'.", loc::ArgList("x"), "Bad argument 'x'."},
      {"%1$S, %2$S", loc::ArgList("a", "b"), "a, b"},
      {"%2$S %1$S", loc::ArgList("a", "b"), "b a"},
      {"%1$S%1$S", loc::ArgList("a"), "aa"},
      {"%D days", loc::ArgList(3), "3 days"},
      {"%D", loc::ArgList(INT32_MIN), "-2147483648"},
      {"%D", loc::ArgList(4294967295u), "4294967295"},
      {"%+D", loc::ArgList(5), "+5"},
      {"%+D", loc::ArgList(-5), "-5"},
      {"%X", loc::ArgList(255u), "ff"},
      {"%2$X-%1$D", loc::ArgList(7, 0xABCu), "abc-7"},
      {"plain text", loc::ArgList(), "plain text"},
      {"plain text", loc::ArgList("unused", 3), "plain text"},
      {"", loc::ArgList(), ""},
      {"100%%", loc::ArgList(), "100%"},
      {"%%%S%%", loc::ArgList("x"), "%x%"},
      {"%S", loc::ArgList(static_cast<const char*>(nullptr)), ""},
  });
}

TEST(FormatArgs, PrecisionCutsOnCharacterBoundaries) {
  // Precision counts bytes but never splits a character. "ab\xC3\xA9" under %.3S gives "ab",
  // because the third byte starts a two-byte character. \xFF becomes the three-byte U+FFFD, so
  // %.5S fits 1+3+1 bytes while %.2S keeps only "a". In "%.21$S" the digits 21 belong to the
  // precision, which leaves the $ malformed.
  expectFormats({
      {"%.3S", loc::ArgList("abcdef"), "abc"},
      {"%.3S", loc::ArgList("ab\xC3\xA9"), "ab"},
      {"%.4S", loc::ArgList("ab\xC3\xA9"), "ab\xC3\xA9"},
      {"%.10S", loc::ArgList("short"), "short"},
      // Undecodable bytes become U+FFFD before the cut.
      {"%.5S", loc::ArgList("a\xFF" "b"), "a\xEF\xBF\xBD" "b"},
      {"%.2S", loc::ArgList("a\xFF" "b"), "a"},
      // Flags come in any order.
      {"%1$.2S", loc::ArgList("abc"), "ab"},
      {"%.2 1$S", loc::ArgList("abc"), "%%.2 1$S"},
      // Digits after a precision belong to it.
      {"%.21$S", loc::ArgList("abc"), "%%.21$S"},
      {"%+1$D", loc::ArgList(4), "+4"},
      {"%1$+D", loc::ArgList(4), "+4"},
  });
}

TEST(FormatArgs, MalformedDirectivesKeepDoubledPercent) {
  // Among the refused cases are a bare %S given two arguments, a type that does not fit its
  // letter, + on anything but %D, precision on numbers or a zero or empty precision, an index of
  // zero or past the end, an index without $, lowercase letters, a trailing %, and an index too
  // large to parse.
  expectFormats({
      {"%S", loc::ArgList("a", "b"), "%%S"},
      {"%S", loc::ArgList(), "%%S"},
      {"%D", loc::ArgList("s"), "%%D"},
      {"%S", loc::ArgList(5), "%%S"},
      {"%X", loc::ArgList(5), "%%X"},
      {"%X", loc::ArgList("s"), "%%X"},
      {"%+D", loc::ArgList(7u), "%%+D"},
      {"%+X", loc::ArgList(7u), "%%+X"},
      {"%+S", loc::ArgList("a"), "%%+S"},
      {"%.2D", loc::ArgList(5), "%%.2D"},
      {"%.2X", loc::ArgList(5u), "%%.2X"},
      {"%.0S", loc::ArgList("abc"), "%%.0S"},
      {"%.S", loc::ArgList("abc"), "%%.S"},
      {"%3$S", loc::ArgList("a", "b"), "%%3$S"},
      {"%0$S", loc::ArgList("a"), "%%0$S"},
      {"%1S", loc::ArgList("a"), "%%1S"},
      {"%++D", loc::ArgList(1), "%%++D"},
      {"%.1.1S", loc::ArgList("a"), "%%.1.1S"},
      {"%s", loc::ArgList("a"), "%%s"},
      {"%d", loc::ArgList(1), "%%d"},
      {"%Q", loc::ArgList(1), "%%Q"},
      {"end %", loc::ArgList("a"), "end %%"},
      {"%99999999999$S", loc::ArgList("a"), "%%99999999999$S"},
      // A bad directive does not stop the good ones after it.
      {"%Q %1$S", loc::ArgList("a"), "%%Q a"},
  });
}

TEST(FormatArgs, BuilderAppendsInOrder) {
  loc::ArgList args;
  std::string owned = "str";
  // Each add returns the list, so the calls chain in order; owned stays alive until the final
  // formatArgs call.
  args.add(-1).add(2u).add("lit").add(owned);
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args[0].type, loc::ArgList::Signed);
  EXPECT_EQ(args[0].sval, -1);
  EXPECT_EQ(args[1].type, loc::ArgList::Unsigned);
  EXPECT_EQ(args[1].uval, 2u);
  EXPECT_EQ(args[2].type, loc::ArgList::Text);
  EXPECT_STREQ(args[3].str, "str");
  EXPECT_STREQ(loc::formatArgs("%1$D %2$D %3$S %4$S", args).c_str(), "-1 2 lit str");
}

}  // namespace
