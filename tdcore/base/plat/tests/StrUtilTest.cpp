/*
 * Tests for the plat byte-string helpers: bounded appends and copies into fixed char arrays, UTF-8
 * tail trimming, owned duplicates, wiping, copying and comparing secrets, prefix, suffix and
 * case-insensitive search, in-place tokenisers, trimming and case changes, mnemonic extraction and
 * percent encoding. Several tests run a table of cases through one helper, and SCOPED_TRACE names
 * the failing case. The tokeniser tests share collect, which works on its own mutable copy of the
 * text and checks that each tokeniser leaves its cursor null once the text is used up.
 */
#include "plat/StrUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plat/Utf8.h"

namespace {

// A 256-byte array holds 255 bytes of text plus the terminator, so after 250 'x' bytes only 5 of
// the 10 digits fit, leaving "01234".
TEST(StrAppend, CutsAtArrayEndOnCharacterBoundary) {
  char array[256];
  std::string start(250, 'x');
  strcpy(array, start.c_str());
  plat::strAppend(array, sizeof array, "0123456789");
  EXPECT_EQ(strlen(array), 255u);
  EXPECT_EQ(std::string(array + 250), "01234");

  // The fifth and sixth appended bytes form one character: only four stay.
  strcpy(array, start.c_str());
  // The two-byte character would need indices 254 and 255, but index 255 must hold the terminator,
  // so the cut falls before the character at index 254.
  plat::strAppend(array, sizeof array, "0123\xC3\xA9xyz");
  EXPECT_EQ(std::string(array + 250), "0123");

  // Bounded length, null text.
  char small[8] = "ab";
  // The length argument 2 takes only "cd" from "cdef"; the following null text appends nothing, so
  // the result stays "abcd".
  plat::strAppend(small, sizeof small, "cdef", 2);
  plat::strAppend(small, sizeof small, nullptr);
  EXPECT_STREQ(small, "abcd");
}

// The 16-byte array leaves room for 15 bytes of formatted text after which the tail is cut back to
// a whole character.
TEST(StrAppend, PrintfAppendsAndTrimsTruncatedTail) {
  char array[16] = "n=";
  plat::strAppendf(array, sizeof array, "%d", 12345);
  EXPECT_STREQ(array, "n=12345");
  plat::strAppendf(array, sizeof array, " %s", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC");
  // 7 + 1 + 9 bytes would need 18: the cut removes the broken third euro.
  EXPECT_STREQ(array, "n=12345 \xE2\x82\xAC\xE2\x82\xAC");
  // The cut must not leave a partial sequence behind, so the result still passes the UTF-8 check.
  EXPECT_TRUE(plat::isValidUtf8(array));
}

// These calls pass no size; the array's own size bounds the text (15 bytes for a16, 63 for a64),
// and the return value is the array so the call can be used inline.
TEST(StrAppend, WholeArrayPrintfFormsReturnTheArray) {
  char a16[16] = "";
  EXPECT_EQ(plat::strAppendf(a16, "%s", "0123456789abcdefghij"), a16);
  EXPECT_STREQ(a16, "0123456789abcde");
  char a32[32] = "x";
  EXPECT_STREQ(plat::strAppendf(a32, "%d/%d", 1, 2), "x1/2");
  char a64[64] = "";
  std::string long64(100, 'q');
  EXPECT_EQ(strlen(plat::strAppendf(a64, "%s", long64.c_str())), 63u);
  char a256[256] = "";
  EXPECT_STREQ(plat::strAppendf(a256, "%s=%u", "count", 7u), "count=7");
}

// Each case starts in an 8-byte array, so at most 7 bytes of text fit and a character is appended
// only if all of its bytes fit.
TEST(StrAppend, RepeatAppendsWholeCharactersThatFit) {
  const struct {
    const char* start;
    uint32_t codePoint;
    int count;
    const char* expected;
  } cases[] = {
      {"", '-', 3, "---"},
      {"ab", '-', 10, "ab-----"},                                // 8-byte array: 7 bytes of text
      {"", 0x20AC, 3, "\xE2\x82\xAC\xE2\x82\xAC"},                // only two of three fit
      {"abcde", 0x20AC, 1, "abcde"},                            // not even one
      {"a", 0x110000, 2, "a"},
      {"a", 'x', 0, "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    char array[8];
    strcpy(array, c.start);
    // Code point 0x110000 lies past the last Unicode code point and the table expects nothing
    // appended; a count of 0 likewise leaves the text as it was.
    plat::strAppendRepeat(array, sizeof array, c.codePoint, c.count);
    EXPECT_STREQ(array, c.expected);
  }
}

// strCopy returns the full source length, not the bytes copied, so a result of at least the array
// size (11 against 6) tells the caller the copy was cut.
TEST(StrCopy, CopiesBytesAndReturnsSourceLength) {
  char array[6];
  EXPECT_EQ(plat::strCopy(array, "hello world", sizeof array), 11);
  EXPECT_STREQ(array, "hello");
  EXPECT_EQ(plat::strCopy(array, "\xE2\x82\xAC\xE2\x82\xAC", sizeof array), 6);
  EXPECT_EQ(strlen(array), 5u);  // a plain byte cut, not UTF-8 aware
  // A null source gives an empty string and a length of 0.
  EXPECT_EQ(plat::strCopy(array, nullptr, sizeof array), 0);
  EXPECT_STREQ(array, "");
  EXPECT_EQ(plat::strCopy(array, "hi", sizeof array), 2);
  EXPECT_STREQ(array, "hi");
}

// The size passed counts the terminator std::string keeps after its data, so the helper sees the
// whole text as one terminated array; c_str() then stops at the terminator written at the cut
// while buf.size() is unchanged.
TEST(StrUtil, UnboundedTrimRemovesIncompleteTail) {
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"ab\xE2\x82", "ab"},
      {"ab\xE2", "ab"},
      {"ab\xE2\x82\xAC", "ab\xE2\x82\xAC"},
      {"a\xF0\x9F\x98", "a"},
      {"abc", "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    std::string buf = c.text;
    plat::utf8TrimIncomplete(buf.data(), buf.size() + 1);
    EXPECT_EQ(std::string(buf.c_str()), c.expected);
  }
}

// strDup returns an owning String, while strDupMalloc returns a raw pointer the caller releases
// with free; null input gives null from both and 0 from the length helpers.
TEST(OwnedText, CopiesAndMeasures) {
  EXPECT_STREQ(plat::strDup("abc").get(), "abc");
  EXPECT_STREQ(plat::strDup("abcdef", 2).get(), "ab");
  EXPECT_EQ(plat::strDup(nullptr).get(), nullptr);
  char* raw = plat::strDupMalloc("xyz");
  EXPECT_STREQ(raw, "xyz");
  free(raw);
  EXPECT_EQ(plat::strDupMalloc(nullptr), nullptr);
  EXPECT_EQ(plat::strLen(nullptr), 0u);
  EXPECT_EQ(plat::strLen("four"), 4u);
  EXPECT_EQ(plat::strLenMax("four", 2), 2u);
  // A negative limit means no limit, and a limit past the end stops at the terminator.
  EXPECT_EQ(plat::strLenMax("four", -1), 4u);
  EXPECT_EQ(plat::strLenMax("four", 10), 4u);
  EXPECT_EQ(plat::strLenMax(nullptr, 10), 0u);
}

// secureZero must clear exactly the count given: 31 bytes are zeroed and the 32nd keeps its 0xAB
// fill.
TEST(Secrets, WipeCopyAndCompareEveryByte) {
  unsigned char buf[32];
  memset(buf, 0xAB, sizeof buf);
  plat::secureZero(buf, 31);
  for (int i = 0; i < 31; ++i)
    EXPECT_EQ(buf[i], 0);
  EXPECT_EQ(buf[31], 0xAB);

  unsigned char copy[32] = {};
  const char secret[] = "correct horse battery staple";
  plat::secureCopy(copy, secret, sizeof secret);
  EXPECT_STREQ(reinterpret_cast<char*>(copy), secret);

  unsigned char a[64], b[64];
  for (int i = 0; i < 64; ++i)
    a[i] = b[i] = static_cast<unsigned char>(i * 7);
  // A length of 0 compares nothing and reports equal.
  for (size_t n : {0u, 1u, 17u, 64u})
    EXPECT_TRUE(plat::secureCompare(a, b, n)) << n;
  // Flipping the last bit makes the 64-byte compare fail while the 63-byte compare, which stops
  // before it, still passes; flipping bit 0x80 of byte 0 checks that the first byte and its high
  // bit count too.
  b[63] ^= 1;
  EXPECT_FALSE(plat::secureCompare(a, b, 64));
  EXPECT_TRUE(plat::secureCompare(a, b, 63));
  b[63] ^= 1;
  b[0] ^= 0x80;
  EXPECT_FALSE(plat::secureCompare(a, b, 64));
}

// strWipeReplace takes over the String it is given, and strWipeAssign copies at most the given
// number of bytes ("another" from "another secret" with 7).
TEST(Secrets, WipeReplaceAndAssign) {
  plat::String holder = plat::strDup("password");
  plat::strWipeReplace(holder, plat::strDup("next"));
  EXPECT_STREQ(holder.get(), "next");
  plat::strWipeAssign(holder, "another secret", 7);
  EXPECT_STREQ(holder.get(), "another");
  // The expected "other" only holds if the new copy is taken before the old buffer is wiped, since
  // the source points into that buffer.
  plat::strWipeAssign(holder, holder.get() + 2);  // from its own text
  EXPECT_STREQ(holder.get(), "other");
  plat::strWipeAssign(holder, nullptr);
  EXPECT_EQ(holder.get(), nullptr);
  plat::strWipeReplace(holder, plat::String());
  EXPECT_EQ(holder.get(), nullptr);
}

// Null sorts before every string, even the empty one, and two nulls are equal.
TEST(Compare, OrdersBytesWithNullFirst) {
  EXPECT_EQ(plat::strCompare(nullptr, nullptr), 0);
  EXPECT_LT(plat::strCompare(nullptr, ""), 0);
  EXPECT_GT(plat::strCompare("", nullptr), 0);
  EXPECT_LT(plat::strCompare("a", "b"), 0);
  EXPECT_GT(plat::strCompare("\xC3\xA9", "z"), 0);  // bytes compare unsigned
  EXPECT_EQ(plat::strCompare("same", "same"), 0);
}

// A null affix behaves as empty and always matches; a null text matches only an empty or null
// affix; an affix longer than the text never matches.
TEST(Compare, PrefixAndSuffixTests) {
  const struct {
    const char* text;
    const char* affix;
    bool starts, startsNoCase, ends, endsNoCase;
  } cases[] = {
      {"Hello.TXT", "Hello", true, true, false, false},
      {"Hello.TXT", "hello", false, true, false, false},
      {"Hello.TXT", ".TXT", false, false, true, true},
      {"Hello.TXT", ".txt", false, false, false, true},
      {"Hello.TXT", "", true, true, true, true},
      {"Hi", "Hi there", false, false, false, false},
      {"Hello", nullptr, true, true, true, true},
      {nullptr, "", true, true, true, true},
      {nullptr, "x", false, false, false, false},
      {nullptr, nullptr, true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text ? c.text : "(null)") + " / " + (c.affix ? c.affix : "(null)"));
    EXPECT_EQ(plat::strStartsWith(c.text, c.affix), c.starts);
    EXPECT_EQ(plat::strStartsWithNoCase(c.text, c.affix), c.startsNoCase);
    EXPECT_EQ(plat::strEndsWith(c.text, c.affix), c.ends);
    EXPECT_EQ(plat::strEndsWithNoCase(c.text, c.affix), c.endsNoCase);
  }
}

// "Connection: " is 12 bytes, so "keep" matches at hay + 12 and "ALIVE" 5 bytes later at hay + 17;
// an empty or null needle returns the start of the text, and a null text returns null.
TEST(Search, FindsCaseInsensitiveAndBytes) {
  const char* hay = "Connection: Keep-Alive";
  EXPECT_EQ(plat::strCaseStr(hay, "keep"), hay + 12);
  EXPECT_EQ(plat::strCaseStr(hay, "ALIVE"), hay + 17);
  EXPECT_EQ(plat::strCaseStr(hay, "alivex"), nullptr);
  EXPECT_EQ(plat::strCaseStr(hay, ""), hay);
  EXPECT_EQ(plat::strCaseStr(hay, nullptr), hay);
  EXPECT_EQ(plat::strCaseStr(nullptr, "a"), nullptr);
  const char* aab = "aaB";
  // The partial match "a" at index 0 fails on the second 'a', so the search must retry from index
  // 1 to find "aB".
  EXPECT_EQ(plat::strCaseStr(aab, "ab"), aab + 1);

  const char* text = "key=value";
  // A null end means the whole text; a non-null end is exclusive, so '=' at index 3 is found with
  // end text + 4 but not with text + 3.
  EXPECT_TRUE(plat::strHasCharBefore(text, nullptr, '='));
  EXPECT_TRUE(plat::strHasCharBefore(text, text + 4, '='));
  EXPECT_FALSE(plat::strHasCharBefore(text, text + 3, '='));
  EXPECT_FALSE(plat::strHasCharBefore(text, nullptr, '#'));
  EXPECT_FALSE(plat::strHasCharBefore(nullptr, nullptr, '='));
}

// Null and empty input both give the FNV-1a starting value, so null hashes like an empty string.
TEST(Search, HashesWithFnv1a) {
  EXPECT_EQ(plat::strHash(nullptr), 0xcbf29ce484222325ULL);
  EXPECT_EQ(plat::strHash(""), 0xcbf29ce484222325ULL);
  EXPECT_EQ(plat::strHash("a"), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(plat::strHash("foobar"), 0x85944171f73967e8ULL);
}

TEST(Search, TellsBlankText) {
  EXPECT_FALSE(plat::strIsNotBlank(nullptr));
  EXPECT_FALSE(plat::strIsNotBlank(""));
  EXPECT_FALSE(plat::strIsNotBlank(" \t\r\n"));
  EXPECT_TRUE(plat::strIsNotBlank("  x "));
  // The blank set is space, tab, CR and LF; null and empty text count as blank.
  EXPECT_TRUE(plat::strIsNotBlank("\v"));  // only space, tab, LF, CR are blank
}

// Runs a tokeniser over a copy of `text` and collects every token; "|" joins them.
template <typename Next>
std::string collect(const char* text, Next next) {
  // The tokenisers write terminators into the text, so they run on this private copy.
  std::string buf = text;
  char* cursor = buf.data();
  std::string out;
  int guard = 0;
  // next receives the cursor by reference and advances it; a null token ends the loop.
  while (char* token = next(cursor)) {
    // guard is 0 only before the first token, so '|' goes between tokens and never in front; past
    // 20 tokens the loop stops so a tokeniser that never returns null cannot hang the test.
    if (guard++)
      out += '|';
    out += token;
    if (guard > 20)
      break;
  }
  EXPECT_EQ(cursor, nullptr);
  return out;
}

// With skip set, runs of delimiters collapse and empty tokens are dropped; without it, each
// delimiter ends one token, so ",," yields empty tokens and a trailing ',' gives one final empty
// token ("a,b," becomes "a|b|").
TEST(Tokenise, SplitsAtOneDelimiter) {
  const struct {
    const char* text;
    bool skip;
    const char* expected;
  } cases[] = {
      {",,one,,,,two,,", true, "one|two"},
      {",,one,,,,two,,", false, "||one||||two||"},
      {"a,b,", false, "a|b|"},
      {"a,b", false, "a|b"},
      {"a,b,", true, "a|b"},
      {",,,", true, ""},
      {"", false, ""},
      {"", true, ""},
      {"single", true, "single"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.skip ? " skip" : ""));
    EXPECT_EQ(collect(c.text, [&](char*& cur) { return plat::strTok(cur, ',', c.skip); }),
              c.expected);
  }
  // Without skip, an empty text gives one empty token, then nothing.
  std::string buf;
  // collect's output is "" both for no token and for one empty token, so this case checks the
  // count directly; data() of an empty string points at its terminator.
  char* cursor = buf.data();
  char* first = plat::strTok(cursor, ',', false);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "");
  EXPECT_EQ(plat::strTok(cursor, ',', false), nullptr);
}

TEST(Tokenise, SplitsAtAnyDelimiterAndReportsIt) {
  std::string buf = "a=1; b = 2;;c";
  char* cursor = buf.data();
  std::string found;
  std::string tokens;
  char which = 'x';
  while (char* token = plat::strTokAny(cursor, "=; ", &which, true)) {
    tokens += std::string(token) + "|";
    // which gets the delimiter that ended the token; with skip set, later delimiters in the same
    // run are skipped unreported, and 0 means the text ended, shown here as '0'.
    found += which ? which : '0';
  }
  EXPECT_EQ(tokens, "a|1|b|2|c|");
  EXPECT_EQ(found, "=; ;0");  // the blank after b ends it; the rest is swallowed
  // A null pointer for the delimiter out-parameter is accepted.
  EXPECT_EQ(collect("k:v,w", [](char*& cur) { return plat::strTokAny(cur, ":,", nullptr, false); }),
            "k|v|w");
}

TEST(Tokenise, SplitsAtSeparatorText) {
  // With skip set, runs of the separator collapse; without it "::::" gives one empty token and the
  // trailing "::" one more, a lone ':' is not a separator, and an empty separator returns the
  // whole text as one token.
  EXPECT_EQ(collect("a::b::::c::", [](char*& cur) { return plat::strTokStr(cur, "::", true); }),
            "a|b|c");
  EXPECT_EQ(collect("a::b::::c::", [](char*& cur) { return plat::strTokStr(cur, "::", false); }),
            "a|b||c|");
  EXPECT_EQ(collect("a:b", [](char*& cur) { return plat::strTokStr(cur, "::", false); }), "a:b");
  EXPECT_EQ(collect("abc", [](char*& cur) { return plat::strTokStr(cur, "", false); }), "abc");
}

// strSplitLast returns the part after the last '/' and leaves the cursor on the part before it;
// with no '/' it returns the whole text and nulls the cursor, after which it returns null.
TEST(Tokenise, SplitsAtLastByte) {
  std::string buf = "dir/sub/file.txt";
  char* cursor = buf.data();
  EXPECT_STREQ(plat::strSplitLast(cursor, '/'), "file.txt");
  EXPECT_STREQ(cursor, "dir/sub");
  buf = "plain";
  cursor = buf.data();
  EXPECT_STREQ(plat::strSplitLast(cursor, '/'), "plain");
  EXPECT_EQ(cursor, nullptr);
  EXPECT_EQ(plat::strSplitLast(cursor, '/'), nullptr);
}

TEST(Tokenise, FillsSetsAndUniqueLists) {
  // Splitting keeps the empty token between ",," and drops the duplicate "b".
  plat::StringSet set("b,a,,b,c", ',');
  EXPECT_EQ(set, (std::set<std::string>{"", "a", "b", "c"}));
  plat::StringSet bytes;
  plat::strSplitToSet("z|\xC3\xA9|a", bytes, '|');
  // std::string orders bytes as unsigned, so the two-byte character sorts after "z".
  EXPECT_EQ(std::vector<std::string>(bytes.begin(), bytes.end()),
            (std::vector<std::string>{"a", "z", "\xC3\xA9"}));
  plat::StringSet none(nullptr, ',');
  EXPECT_TRUE(none.empty());

  // addUnique appends in call order and skips values already present, and a null entry counts as a
  // value, so the second null is skipped too.
  std::vector<plat::String> list;
  plat::addUnique(list, "x");
  plat::addUnique(list, nullptr);
  plat::addUnique(list, "y");
  plat::addUnique(list, "x");
  plat::addUnique(list, nullptr);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_STREQ(list[0].get(), "x");
  EXPECT_EQ(list[1].get(), nullptr);
  EXPECT_STREQ(list[2].get(), "y");
}

// Only space, tab, CR and LF are trimmed; a text that is all blanks becomes empty and '\v' stays.
TEST(Trim, TrimsRemovesAndChangesCase) {
  const struct {
    const char* text;
    const char* left;
    const char* right;
  } cases[] = {
      {"  \t a b \r\n", "a b \r\n", "  \t a b"},
      {"none", "none", "none"},
      {" \n ", "", ""},
      {"", "", ""},
      {"\va\v", "\va\v", "\va\v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string a = c.text, b = c.text;
    plat::strTrimLeft(a.data());
    plat::strTrimRight(b.data());
    EXPECT_STREQ(a.c_str(), c.left);
    EXPECT_STREQ(b.c_str(), c.right);
  }
  // Null input is accepted by both trims.
  plat::strTrimLeft(nullptr);
  plat::strTrimRight(nullptr);

  std::string s = "a-b_c-d";
  plat::strRemoveChars(s.data(), "-_");
  EXPECT_STREQ(s.c_str(), "abcd");

  // All four case functions change only ASCII letters here and leave the multi-byte characters and
  // the digit as they were.
  std::string mixed = "MiXed \xC3\x89t\xC3\xA9 1";
  plat::strToUpperAscii(mixed.data());
  EXPECT_STREQ(mixed.c_str(), "MIXED \xC3\x89T\xC3\xA9 1");
  plat::strToLowerAscii(mixed.data());
  EXPECT_STREQ(mixed.c_str(), "mixed \xC3\x89t\xC3\xA9 1");
  plat::strToUpper(mixed.data());
  EXPECT_STREQ(mixed.c_str(), "MIXED \xC3\x89T\xC3\xA9 1");
  plat::strToLower(mixed.data());
  EXPECT_STREQ(mixed.c_str(), "mixed \xC3\x89t\xC3\xA9 1");
}

// The separator goes after every n characters, not bytes, and never after the last group: "abcde"
// with 2 gives "ab cd e", two-byte characters count once, and an n of 0 leaves the text unchanged.
TEST(Trim, InsertsAfterEveryNthCharacter) {
  const struct {
    const char* text;
    int n;
    const char* expected;
  } cases[] = {
      {"0123456789abcdef", 4, "0123 4567 89ab cdef"},
      {"abcde", 2, "ab cd e"},
      {"ab", 2, "ab"},
      {"abc", 0, "abc"},
      {"", 3, ""},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 1, "\xC3\xA9 \xC3\xA9 \xC3\xA9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    plat::String holder = plat::strDup(c.text);
    plat::strInsertEvery(holder, ' ', c.n);
    EXPECT_STREQ(holder.get(), c.expected);
  }
}

// A single '&' marks the next character and is removed, "&&" becomes a literal '&', only the first
// marked character is returned (as a code point, with its case kept), and a trailing '&' is
// dropped with no accelerator.
TEST(Mnemonic, ExtractsAcceleratorAndRemovesMarkers) {
  const struct {
    const char* label;
    const char* text;
    uint32_t accelerator;
    int position;  // -1: none
  } cases[] = {
      {"&Apply", "Apply", 'A', 0},
      {"Save &As", "Save As", 'A', 5},
      {"Fish && Chips", "Fish & Chips", 0, -1},
      {"&&Amp &Lot", "&Amp Lot", 'L', 5},
      {"&One &Two", "One Two", 'O', 0},
      {"End&", "End", 0, -1},
      {"&\xC3\x89t\xC3\xA9", "\xC3\x89t\xC3\xA9", 0xC9, 0},
      {"", "", 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::string buf = c.label;
    // The pointer starts at a non-null value so the test can tell that the function writes null
    // when there is no accelerator.
    char* position = reinterpret_cast<char*>(1);
    EXPECT_EQ(plat::extractMnemonic(buf.data(), &position), c.accelerator);
    EXPECT_STREQ(buf.c_str(), c.text);
    if (c.position < 0)
      EXPECT_EQ(position, nullptr);
    else
      EXPECT_EQ(position, buf.data() + c.position);
  }
  // The position argument may be left out, and a null label gives 0.
  EXPECT_EQ(plat::extractMnemonic(nullptr), 0u);
}

// Letters, digits and "*-._" pass through while '~' and '+' are escaped with upper-case hex; the
// second encode argument decides whether bytes at or above 0x80 are escaped.
TEST(PercentEncoding, EncodesAndDecodes) {
  EXPECT_STREQ(plat::urlEncode("a b/c?d=e&f", false).get(), "a%20b%2Fc%3Fd%3De%26f");
  EXPECT_STREQ(plat::urlEncode("Az09*-._~+", false).get(), "Az09*-._%7E%2B");
  EXPECT_STREQ(plat::urlEncode("caf\xC3\xA9", false).get(), "caf\xC3\xA9");
  EXPECT_STREQ(plat::urlEncode("caf\xC3\xA9", true).get(), "caf%C3%A9");
  EXPECT_EQ(plat::urlEncode(nullptr, true).get(), nullptr);

  // Decoding accepts either hex case, and its second argument turns '+' into a space.
  EXPECT_STREQ(plat::urlDecode("a%20b%2fc%2F", false).get(), "a b/c/");
  EXPECT_STREQ(plat::urlDecode("a+b", true).get(), "a b");
  EXPECT_STREQ(plat::urlDecode("a+b", false).get(), "a+b");
  EXPECT_STREQ(plat::urlDecode("caf%c3%A9", false).get(), "caf\xC3\xA9");
  EXPECT_EQ(plat::urlDecode(nullptr, true).get(), nullptr);

  // A truncated escape, a non-hex digit, an escape following '%' and an escape of zero bytes all
  // throw the same message.
  const char* bad[] = {"abc%4", "%", "%g1", "x%%41", "%00", "a%0"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    try {
      (void)plat::urlDecode(text, false);
      ADD_FAILURE() << "no exception";
    } catch (const plat::Exception& e) {
      EXPECT_STREQ(e.message(), "Bad percent encoding");
    }
  }
}

// Every byte from 1 to 255 round-trips in both encode modes; decoding with '+' as space still
// restores '+', because encoding wrote it as "%2B".
TEST(PercentEncoding, DecodeUndoesEncode) {
  std::string all;
  for (int c = 1; c < 256; ++c)
    all += static_cast<char>(c);
  for (bool high : {false, true}) {
    plat::String encoded = plat::urlEncode(all.c_str(), high);
    EXPECT_EQ(std::string(plat::urlDecode(encoded.get(), false).get()), all);
    EXPECT_EQ(std::string(plat::urlDecode(encoded.get(), true).get()), all);  // '+' was encoded
  }
}

}  // namespace
