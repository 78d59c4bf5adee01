/*
 * Tests for the UTF-8 helpers and related text utilities: validity checks, forward and backward
 * decoding, encoding, sanitizing, printable escaping, Latin-1 conversion, boundary clamping,
 * display width, the BadUtf8 exception, UUID text forms, glob matching and strerror text. Most
 * tests are tables looped with SCOPED_TRACE so a failure names its case. Functions that take an
 * optional end pointer are checked both on NUL-terminated input and on bounded ranges, where the
 * end and not a NUL stops the scan. The last tests set the global _BadUtf8Assert parameter inside
 * a ConfigTestGuard; with it on, constructing BadUtf8 becomes an assertion failure.
 */
#include "plat/Utf8.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <string>
#include <vector>

#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"

namespace {

struct ValidityCase {
  const char* name;
  std::string bytes;
  bool valid;
};

TEST(Utf8, DecidesValidityOfSequences) {
  // Besides malformed, truncated and overlong forms, surrogates and the noncharacters named here
  // are rejected, and so is anything above U+10FFFF. Neighbours such as U+FDCF, U+FDF0 and U+FFFD
  // pass.
  const ValidityCase cases[] = {
      {"empty", "", true},
      {"ascii", "hello", true},
      {"two-byte", "\xC3\xA9", true},
      {"three-byte", "\xE2\x82\xAC", true},
      {"four-byte emoji", "\xF0\x9F\x98\x80", true},
      {"largest", "\xF4\x8F\xBF\xBD", true},
      {"U+FFFD", "\xEF\xBF\xBD", true},
      {"U+FDCF", "\xEF\xB7\x8F", true},
      {"U+FDF0", "\xEF\xB7\xB0", true},
      {"overlong NUL", "\xC0\x80", false},
      {"overlong slash", "\xC1\xAF", false},
      {"overlong three-byte", "\xE0\x80\xAF", false},
      {"overlong four-byte", "\xF0\x80\x80\xAF", false},
      {"surrogate low end", "\xED\xA0\x80", false},
      {"surrogate high end", "\xED\xBF\xBF", false},
      {"U+FFFE", "\xEF\xBF\xBE", false},
      {"U+FFFF", "\xEF\xBF\xBF", false},
      {"U+1FFFE", "\xF0\x9F\xBF\xBE", false},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", false},
      {"U+FDD0", "\xEF\xB7\x90", false},
      {"U+FDEF", "\xEF\xB7\xAF", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"lone continuation", "\x80", false},
      {"lead F8", "\xF8\x88\x80\x80\x80", false},
      {"lead FF", "\xFF", false},
      {"truncated two-byte", "a\xC3", false},
      {"truncated four-byte", "\xF0\x9F\x98", false},
      {"lead followed by ascii", "\xE2\x82" "A", false},
      {"valid then invalid", "ok\xC3\xA9\xFE", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case goes through both overloads, NUL-terminated and bounded, and they must agree.
    EXPECT_EQ(plat::isValidUtf8(c.bytes.c_str()), c.valid);
    EXPECT_EQ(plat::isValidUtf8(c.bytes.data(), c.bytes.data() + c.bytes.size()), c.valid);
  }
}

TEST(Utf8, BoundedRangeNeedsTheWholeSequence) {
  // One ASCII byte followed by a three-byte sequence, four bytes in all.
  const char text[] = "a\xE2\x82\xAC";
  EXPECT_TRUE(plat::isValidUtf8(text, text + 4));
  EXPECT_FALSE(plat::isValidUtf8(text, text + 3));  // lead byte's tail cut off
  EXPECT_FALSE(plat::isValidUtf8(text, text + 2));  // lead byte at the very end
  EXPECT_TRUE(plat::isValidUtf8(text, text + 1));
  // An empty range is valid.
  EXPECT_TRUE(plat::isValidUtf8(text, text));
  // With an end, a NUL is an ordinary byte.
  const char withNul[] = "a\0b";
  EXPECT_TRUE(plat::isValidUtf8(withNul, withNul + 3));
  // A null pointer counts as valid.
  EXPECT_TRUE(plat::isValidUtf8(nullptr));
}

TEST(Utf8, DecodeTailAdvancesOverAcceptedBytes) {
  const char text[] = "\xE2\x82\xAC!";
  const char* cursor = text + 1;
  // The lead byte is passed separately and the cursor starts after it. The limit counts the lead
  // byte too, so 4 leaves room for both continuation bytes and the cursor ends past them.
  EXPECT_EQ(plat::utf8DecodeTail(0xE2, cursor, 4), 0x20AC);
  EXPECT_EQ(cursor, text + 3);

  cursor = text + 1;
  EXPECT_EQ(plat::utf8DecodeTail(0xE2, cursor, 2), -1);  // only one byte after the lead
  // When the limit cuts the sequence, the cursor does not move past the limit.
  EXPECT_LE(cursor, text + 2);

  const char broken[] = "\xE2\x82" "A";
  cursor = broken + 1;
  // 'A' is not a continuation byte. The 0x82 before it was consumed, so the cursor stops on the
  // 'A'.
  EXPECT_EQ(plat::utf8DecodeTail(0xE2, cursor, 4), -1);
  EXPECT_EQ(cursor, broken + 2);

  cursor = text;
  // An ASCII byte is not a lead byte: the result is -1 and the cursor does not move.
  EXPECT_EQ(plat::utf8DecodeTail('A', cursor, 4), -1);
  EXPECT_EQ(cursor, text);
}

TEST(Utf8, NextStepsCharacterByCharacterAndMarksBadSequences) {
  // a, e-acute, euro, U+1F600, a lone continuation byte, a cut 3-byte lead, x
  const char text[] = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x80\xE2\x82x";
  const char* cursor = text;
  std::vector<uint32_t> got;
  std::vector<ptrdiff_t> offsets;
  // Every call advances the cursor by at least one byte, so the loop reaches the NUL.
  while (*cursor) {
    got.push_back(plat::utf8Next(cursor, nullptr));
    offsets.push_back(cursor - text);
  }
  EXPECT_EQ(got, (std::vector<uint32_t>{'a', 0xE9, 0x20AC, 0x1F600, 0xFFFFFFFF, 0xFFFFFFFF, 'x'}));
  // The lone continuation byte costs one byte (10 to 11). The cut lead costs itself and its one
  // continuation byte (11 to 13), which leaves 'x' to decode.
  EXPECT_EQ(offsets, (std::vector<ptrdiff_t>{1, 3, 6, 10, 11, 13, 14}));

  // An end inside a sequence stops the decoder there.
  const char* end = text + 2;
  cursor = text + 1;
  EXPECT_EQ(plat::utf8Next(cursor, end), 0xFFFFFFFFu);
  EXPECT_LE(cursor, end);
  // Even a failed step moves the cursor forward.
  EXPECT_GT(cursor, text + 1);
}

TEST(Utf8, EncodeRoundTripsThroughDecode) {
  const uint32_t points[] = {0x0, 0x41, 0x7F, 0x80, 0x7FF, 0x800, 0xE9, 0x20AC, 0xFFFD, 0x10000,
                             0x1F600, 0x10FFFD};
  for (uint32_t cp : points) {
    SCOPED_TRACE(cp);
    char buf[8] = {};
    char* w = buf;
    plat::utf8Encode(cp, w);
    // Code points below 0x80, 0x800 and 0x10000 take one, two and three bytes; the rest up to
    // 0x10FFFD take four.
    size_t expectedLen = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    ASSERT_EQ(static_cast<size_t>(w - buf), expectedLen);
    if (cp < 0x80) {
      EXPECT_EQ(static_cast<unsigned char>(buf[0]), cp);
      continue;
    }
    const char* r = buf + 1;
    // Decoding the tail from the written lead byte gives the code point back and stops exactly
    // where the encoder stopped.
    EXPECT_EQ(plat::utf8DecodeTail(static_cast<unsigned char>(buf[0]), r, 4), static_cast<int>(cp));
    EXPECT_EQ(r, w);
  }
  char buf[8];
  char* w = buf;
  try {
    // Beyond U+10FFFF the encoder throws before writing, so w stays at buf.
    plat::utf8Encode(0x110000, w);
    ADD_FAILURE() << "no exception";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ(e.message(), "Unicode out of range");
  }
  EXPECT_EQ(w, buf);
}

TEST(Utf8, BackStepsToThePreviousCharacterStart) {
  const char text[] = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";
  const char* end = text + strlen(text);
  // Each step lands on the start of the previous character: z at 10, the four-byte character at 6,
  // the three-byte one at 3, the two-byte one at 1 and a at 0.
  const char* starts[] = {text + 10, text + 6, text + 3, text + 1, text};
  const char* c = end;
  for (const char* expected : starts) {
    plat::utf8Back(c, text);
    EXPECT_EQ(c, expected);
  }
  plat::utf8Back(c, text);  // never below the limit
  EXPECT_EQ(c, text);

  // The limit stops the step even inside a sequence.
  c = text + 3;
  plat::utf8Back(c, text + 2);
  EXPECT_EQ(c, text + 2);

  // Without a limit, at most four bytes back.
  c = text + 10;
  plat::utf8Back(c, nullptr);
  EXPECT_EQ(c, text + 6);

  // Stray continuation bytes step back one at a time.
  const char stray[] = "a\x80\x80";
  c = stray + 3;
  plat::utf8Back(c, stray);
  EXPECT_EQ(c, stray + 2);
}

TEST(Utf8, SanitizeReplacesInvalidSequencesWithoutSplitting) {
  struct Case {
    std::string in;
    int maxBytes;
    std::string out;
  };
  const Case cases[] = {
      {"a\xFF" "b", -1, "a\xEF\xBF\xBD" "b"},
      {"a\xFF" "b", 3, "a"},
      {"a\xFF" "b", 4, "a\xEF\xBF\xBD"},
      {"a\xFF" "b", 0, ""},
      {"\xC3\xA9\xC3\xA9", 3, "\xC3\xA9"},
      {"\xED\xA0\x80x", -1, "\xEF\xBF\xBDx"},      // surrogate: one replacement
      {"\xE2\x82" "A", -1, "\xEF\xBF\xBD" "A"},   // truncated: one replacement
      {"\x80\x80", -1, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // each stray byte replaced
      {"ok \xF0\x9F\x98\x80", -1, "ok \xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in) + " limit " + std::to_string(c.maxBytes));
    plat::String s = plat::utf8Sanitize(c.in.c_str(), nullptr, c.maxBytes);
    EXPECT_EQ(std::string(s.get()), c.out);
    // Every output, cut or not, is valid UTF-8.
    EXPECT_TRUE(plat::isValidUtf8(s.get()));
  }
  // Bounded: a sequence cut by the end is replaced; a NUL inside the range stops nothing.
  const char text[] = "x\xE2\x82\xAC";
  // The end at text+3 cuts the three-byte character after two bytes, so it becomes one
  // replacement.
  EXPECT_EQ(std::string(plat::utf8Sanitize(text, text + 3).get()), "x\xEF\xBF\xBD");
  // Null input gives an empty string.
  EXPECT_STREQ(plat::utf8Sanitize(nullptr).get(), "");
}

TEST(Utf8, MakePrintableEscapesControlsAndBadBytes) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain text", "plain text"},
      {"\x1B[0m", "~^[[0m"},
      {"\xFF", "~M^?"},
      {"~", "~~"},
      {"a\x01" "b", "a~^Ab"},
      {"\x7F", "~^?"},
      {"tab\there", "tab~^Ihere"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"\xC2\x85", "\xC2\x85"},  // C1 control code point is copied
      {"\xE1", "~M-a"},
      {"\xE2\x82" "A", "~M-b~M^BA"},
      {"\xA0", "~M^`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(std::string(plat::makePrintable(c.in.c_str(), '~').get()), c.out);
  }
  // The escape character is a parameter: '%' is doubled and the newline becomes %^J.
  EXPECT_EQ(std::string(plat::makePrintable("a%b\n", '%').get()), "a%%b%^J");
}

TEST(Utf8, ConvertsBetweenUtf8AndLatin1) {
  struct Case {
    std::string utf8;
    std::string latin1;
  };
  // A code point that has no single-byte form becomes '?', and so does an invalid byte. The euro
  // sign maps to byte 0x80, so byte 0x80 is not U+0080 here.
  const Case toLatin1[] = {
      {"abc", "abc"},
      {"\xE2\x82\xAC", "\x80"},
      {"\xE4\xB8\xAD", "?"},
      {"caf\xC3\xA9", "caf\xE9"},
      {"\xC3\xBF", "\xFF"},
      {"\xC4\x80", "?"},
      {"a\xFF" "b", "a?b"},
      {"\xF0\x9F\x98\x80", "?"},
  };
  for (const auto& c : toLatin1) {
    SCOPED_TRACE(testing::PrintToString(c.utf8));
    int outLen = -1;
    plat::String s = plat::utf8ToLatin1(c.utf8.c_str(), -1, &outLen);
    EXPECT_EQ(std::string(s.get(), static_cast<size_t>(outLen)), c.latin1);
    plat::Latin1Buf buf = plat::utf8ToLatin1Buf(-1, c.utf8.c_str());
    // The Buf form takes its length first and must give the same bytes and length as the String
    // form.
    EXPECT_EQ(buf.length, outLen);
    EXPECT_EQ(std::string(buf.bytes.begin(), buf.bytes.end()), c.latin1);
  }

  const Case toUtf8[] = {
      {"abc", "abc"},
      {"\xE2\x82\xAC", "\x80"},
      {"\xC3\xA9", "\xE9"},
      {"\xC2\x81\xC3\xBF", "\x81\xFF"},
  };
  for (const auto& c : toUtf8) {
    SCOPED_TRACE(testing::PrintToString(c.latin1));
    int outLen = -1;
    plat::String s = plat::latin1ToUtf8(c.latin1.c_str(), -1, &outLen);
    EXPECT_EQ(std::string(s.get()), c.utf8);
    // outLen reports the UTF-8 byte count, not the input length.
    EXPECT_EQ(outLen, static_cast<int>(c.utf8.size()));
    EXPECT_TRUE(plat::isValidUtf8(s.get()));
    plat::Latin1Buf buf = plat::latin1ToUtf8Buf(-1, c.latin1.c_str());
    EXPECT_EQ(std::string(buf.bytes.begin(), buf.bytes.end()), c.utf8);
    // Round trip back to Latin-1.
    EXPECT_EQ(std::string(plat::utf8ToLatin1(s.get(), -1, nullptr).get()), c.latin1);
  }

  // Length limits: a sequence cut by the limit becomes '?'.
  int n = 0;
  // A limit of 3 cuts the two-byte character after its lead byte, giving '?'; n counts output
  // bytes.
  EXPECT_STREQ(plat::utf8ToLatin1("ab\xC3\xA9", 3, &n).get(), "ab?");
  EXPECT_EQ(n, 3);
  // The Latin-1 limit counts input bytes: two bytes become four UTF-8 bytes.
  EXPECT_STREQ(plat::latin1ToUtf8("\xE9\xE9\xE9", 2, &n).get(), "\xC3\xA9\xC3\xA9");
  EXPECT_EQ(n, 4);
  // A zero length and a null input both give empty buffers.
  EXPECT_EQ(plat::utf8ToLatin1Buf(0, "abc").length, 0);
  EXPECT_EQ(plat::latin1ToUtf8Buf(-1, nullptr).length, 0);
}

TEST(Utf8, ClampsRangesToCharacterBoundaries) {
  const char* text = "a\xC3\xA9" "b\xE2\x82\xAC";  // 7 bytes
  struct Case {
    int start;
    int len;  // INT32_MIN: no len
    int outStart;
    int outLen;
  };
  // Bytes: a at 0, the two-byte character at 1-2, b at 3, the euro sign at 4-6. Starts clamp into
  // 0..7 and move forward out of a sequence (2 becomes 3). An end inside a sequence moves forward
  // too: 4,2 ends at 6, inside 4-6, so len becomes 3. A len of -1 or past the text reaches the
  // end.
  const Case cases[] = {
      {-5, INT32_MIN, 0, 0},
      {2, INT32_MIN, 3, 0},
      {99, INT32_MIN, 7, 0},
      {0, -1, 0, 7},
      {0, 2, 0, 3},
      {1, 1, 1, 2},
      {4, 2, 4, 3},
      {2, 100, 3, 4},
      {7, 5, 7, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.len));
    int start = c.start;
    if (c.len == INT32_MIN) {
      plat::utf8ClampRange(text, start);
    } else {
      int len = c.len;
      plat::utf8ClampRange(text, start, &len);
      EXPECT_EQ(len, c.outLen);
    }
    EXPECT_EQ(start, c.outStart);
  }
}

// Switches the calling thread to a UTF-8 locale for the test's lifetime.
class ThreadLocale {
public:
  explicit ThreadLocale(const char* name) {
    // If the locale cannot be made, loc_ stays null, nothing changes and ok() returns false.
    loc_ = newlocale(LC_ALL_MASK, name, nullptr);
    if (loc_)
      old_ = uselocale(loc_);
  }
  // The previous locale is put back before the new one is freed, since the thread must not still
  // be using a freed locale.
  ~ThreadLocale() {
    if (loc_) {
      uselocale(old_);
      freelocale(loc_);
    }
  }
  bool ok() const { return loc_ != nullptr; }

private:
  locale_t loc_ = nullptr;
  locale_t old_ = nullptr;
};

TEST(Utf8, MeasuresDisplayWidthInTheThreadsLocale) {
  ThreadLocale utf8("C.UTF-8");
  ASSERT_TRUE(utf8.ok());
  EXPECT_EQ(plat::utf8Width("abc"), 3);
  EXPECT_EQ(plat::utf8Width("\xE4\xB8\xAD\xE6\x96\x87"), 4);  // two wide CJK characters
  EXPECT_EQ(plat::utf8Width("e\xCC\x81"), 1);                // combining accent has no width
  EXPECT_EQ(plat::utf8Width("a\x01" "b"), 3);                // a control counts as one
  EXPECT_EQ(plat::utf8Width("ab\xFF" "cd"), 2);              // stops at bad UTF-8
  const char* text = "\xE4\xB8\xAD" "abc";
  // The bound takes the three-byte wide character, width 2, and 'a', width 1.
  EXPECT_EQ(plat::utf8Width(text, text + 4), 3);
  EXPECT_EQ(plat::utf8Width(""), 0);
}

TEST(Utf8, BadUtf8CarriesTypeNameAndCutMessage) {
  plat::BadUtf8 e("String parameter \"Name\" is not valid UTF-8");
  EXPECT_STREQ(e.typeName(), "BadUtf8");
  EXPECT_STREQ(e.message(), "String parameter \"Name\" is not valid UTF-8");

  std::string longText(254, 'x');
  longText += "\xE2\x82\xAC";
  // The three-byte character would not fit in full, so the message is cut before it rather than
  // inside it and stays valid UTF-8.
  plat::BadUtf8 f(1, "%s", longText.c_str());
  EXPECT_EQ(std::string(f.message()), std::string(254, 'x'));
  EXPECT_TRUE(plat::isValidUtf8(f.message()));
  // BadUtf8 can be caught as plat::Exception.
  EXPECT_THROW(throw plat::BadUtf8("x"), plat::Exception);
}

TEST(Uuid, ParsesPlainAndDashedForms) {
  const plat::Uuid expected{{0x12, 0x3e, 0x45, 0x67, 0xe8, 0x9b, 0x12, 0xd3, 0xa4, 0x56, 0x42,
                             0x66, 0x14, 0x17, 0x40, 0x00}};
  const char* good[] = {
      "123e4567e89b12d3a456426614174000",
      "123e4567-e89b-12d3-a456-426614174000",
      "123E4567-E89B-12D3-A456-426614174000",
      "-12-3e-45-67-e8-9b-12-d3-a4-56-42-66-14-17-40-00",
  };
  for (const char* s : good) {
    SCOPED_TRACE(s);
    plat::Uuid u;
    EXPECT_TRUE(plat::parseUuid(u, s));
    EXPECT_EQ(u, expected);
  }
  const char* bad[] = {
      "123e4567e89b12d3a45642661417400",    // 31 digits
      "123e4567e89b12d3a4564266141740000",  // 33 digits
      "123e4567e89b12d3a45642661417400g",
      "123e4567--e89b12d3a456426614174000",
      "123e4567e89b12d3a456426614174000-",
      "123e4567e89b12d3a456426614174000 ",
      " 123e4567e89b12d3a456426614174000",
      "1-23e4567e89b12d3a456426614174000",
  };
  for (const char* s : bad) {
    SCOPED_TRACE(s);
    plat::Uuid u = expected;
    EXPECT_FALSE(plat::parseUuid(u, s));
    try {
      plat::parseUuidOrThrow(u, s);
      ADD_FAILURE() << "no exception";
    } catch (const plat::Exception& e) {
      // The error text quotes the input as it was given.
      EXPECT_EQ(std::string(e.message()), std::string("Invalid Uuid '") + s + "'");
    }
  }
  plat::Uuid u = expected;
  // Empty and null input succeed and reset the value to a default-constructed Uuid.
  EXPECT_TRUE(plat::parseUuid(u, ""));
  EXPECT_EQ(u, plat::Uuid{});
  u = expected;
  EXPECT_TRUE(plat::parseUuid(u, nullptr));
  EXPECT_EQ(u, plat::Uuid{});
}

TEST(Uuid, TextFormsRoundTrip) {
  plat::Uuid u{{0x00, 0x01, 0xab, 0xcd, 0xef, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80,
                0x90, 0xa0, 0xff}};
  plat::String plain = plat::uuidToString(u, false);
  plat::String dashed = plat::uuidToString(u, true);
  EXPECT_STREQ(plain.get(), "0001abcdef102030405060708090a0ff");
  // Output is lower case; the dashed form uses groups of 8, 4, 4, 4 and 12 digits.
  EXPECT_STREQ(dashed.get(), "0001abcd-ef10-2030-4050-60708090a0ff");
  for (const char* s : {plain.get(), dashed.get()}) {
    plat::Uuid back;
    ASSERT_TRUE(plat::parseUuid(back, s));
    EXPECT_EQ(back, u);
  }
}

TEST(Uuid, SetsParseJoinAndOrderByBytes) {
  const char* a = "ffffffff-0000-0000-0000-000000000000";
  const char* b = "00000000-0000-0000-0000-000000000001";
  // The text has empty fields and a repeat of a.
  std::string text = std::string(",") + a + ",," + b + "," + a;
  plat::UuidSet set = plat::parseUuidSet(text.c_str());
  ASSERT_EQ(set.size(), 2u);
  // Empty fields are skipped, duplicates collapse, and the set is ordered by bytes, so b, with
  // leading zero bytes, comes before a.
  EXPECT_EQ(std::string(plat::uuidSetToString(set).get()), std::string(b) + "," + a);
  // Empty strings in the list are skipped as well.
  EXPECT_EQ(plat::uuidSetFromStrings({a, b, ""}), set);
  EXPECT_EQ(plat::parseUuidSet(plat::uuidSetToString(set).get()), set);
  EXPECT_TRUE(plat::parseUuidSet("").empty());
  EXPECT_STREQ(plat::uuidSetToString({}).get(), "");
  EXPECT_THROW(plat::parseUuidSet("abc"), plat::Exception);
  EXPECT_THROW(plat::uuidSetFromStrings({"xyz"}), plat::Exception);
}

TEST(GlobMatch, MatchesStarsAndCase) {
  struct Case {
    const char* pattern;
    const char* text;
    bool caseSensitive;
    bool match;
  };
  const Case cases[] = {
      {"*", "", true, true},
      {"*", "anything", false, true},
      {"", "", true, true},
      {"", "a", true, false},
      {"a*c", "ABC", false, true},
      {"a*c", "ABC", true, false},
      {"a*c", "abc", true, true},
      {"a*", "b", false, false},
      {"a*", "a", false, true},
      {"*Log", "TdLog", true, true},
      {"*Log", "TdLogX", true, false},
      {"a*b*c", "axxbyyc", true, true},
      {"a*b*c", "axxcyyb", true, false},
      {"**", "x", true, true},
      {"a**", "a", true, true},
      {"*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", true, false},
      {"Conn*", "connections", false, true},
      {"abc", "ab", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
    EXPECT_EQ(plat::globMatch(c.pattern, c.text, c.caseSensitive), c.match);
  }
  // A null pattern or null text never matches.
  EXPECT_FALSE(plat::globMatch(nullptr, "a", true));
  EXPECT_FALSE(plat::globMatch("*", nullptr, true));
}

TEST(StrerrorText, FillsBufferOrReportsFailure) {
  char buf[128];
  // On success the buffer holds the same text as strerror.
  EXPECT_TRUE(plat::strerrorText(ENOENT, buf, sizeof buf));
  EXPECT_STREQ(buf, strerror(ENOENT));

  char small[4] = "xyz";
  // A four-byte buffer is too small: the call fails and leaves an empty string.
  EXPECT_FALSE(plat::strerrorText(ENOENT, small, sizeof small));
  EXPECT_STREQ(small, "");

  strcpy(buf, "junk");
  // An unknown error number also fails and empties the buffer.
  EXPECT_FALSE(plat::strerrorText(-12345, buf, sizeof buf));
  EXPECT_STREQ(buf, "");
}

}  // namespace

namespace {

TEST(Utf8, BadUtf8AssertIsAHiddenAdvancedParameter) {
  // The parameter is registered in the global configuration as an advanced boolean that is off by
  // default.
  plat::ConfigParameter* p = plat::Configuration::global().getParam("_BadUtf8Assert");
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->typeName(), "bool");
  EXPECT_TRUE(p->isAdvanced());
  EXPECT_STREQ(p->getDescription(), "Make bad UTF-8 cause an assertion failure for debugging");
  EXPECT_EQ(p->getInt(), 0);
}

TEST(Utf8DeathTest, BadUtf8IsFatalWhenAsked) {
  plat::ConfigTestGuard guard;
  ASSERT_TRUE(plat::Configuration::global().setParam("_BadUtf8Assert", "1", 10));
  // With the parameter on, both constructors abort with the formatted message instead of
  // returning.
  EXPECT_DEATH(plat::BadUtf8("Bad UTF-8 string for Name"),
               "Assertion '!badUtf8Assert' failed at .*: Bad UTF-8 string for Name");
  EXPECT_DEATH(plat::BadUtf8(1, "Bad UTF-8 in %s", "catalogue"),
               "Assertion '!badUtf8Assert' failed at .*: Bad UTF-8 in catalogue");
}

TEST(Utf8, BadUtf8ThrowsAgainWhenTheParameterIsOff) {
  plat::ConfigTestGuard guard;
  ASSERT_TRUE(plat::Configuration::global().setParam("_BadUtf8Assert", "0", 10));
  // With the parameter off again, BadUtf8 is an ordinary exception once more.
  EXPECT_THROW(throw plat::BadUtf8("x"), plat::BadUtf8);
}

}  // namespace
