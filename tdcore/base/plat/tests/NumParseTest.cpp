/*
 * Checks the plat integer parsers in four families: 32-bit signed, 32-bit unsigned, signed 64-bit
 * and unsigned 64-bit. Each family has a form that returns a bool and moves a cursor, a form that
 * moves the cursor and throws BadNum, and a form that takes the whole text and throws. Tables of
 * inputs pin down the rules for range, sign, base and the cursor. The tests also fix what happens
 * on null text and the exact messages thrown, and check that errno is left as the caller set it.
 */
#include "plat/NumParse.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace {

// One row of a table: on failure `value` and `consumed` are 0, and the loops check against those
// zeros too.
struct IntCase {
  const char* text;
  int base;
  bool ok;
  long long value;  // expected value on success
  int consumed;     // expected cursor advance on success
};

TEST(NumParse, ParsesSignedIntWithRangeAndCursor) {
  // Leading blanks are skipped and count toward the advance, so "  12abc" moves 4. In base 10,
  // "0x1F" stops at 'x', giving 0 with an advance of 1. Base 0 picks hex from "0x" and octal from
  // a leading "0", so "017" gives 15. Base 1 fails.
  const IntCase cases[] = {
      {"0", 10, true, 0, 1},
      {"2147483647", 10, true, 2147483647, 10},
      {"2147483648", 10, false, 0, 0},
      {"-2147483648", 10, true, -2147483648LL, 11},
      {"-2147483649", 10, false, 0, 0},
      {"  12abc", 10, true, 12, 4},
      {"+7", 10, true, 7, 2},
      {"abc", 10, false, 0, 0},
      {"", 10, false, 0, 0},
      {"   ", 10, false, 0, 0},
      {"-", 10, false, 0, 0},
      {"0x1F", 0, true, 31, 4},
      {"017", 0, true, 15, 3},
      {"0x1F", 10, true, 0, 1},
      {"ff", 16, true, 255, 2},
      {"99999999999999999999999", 10, false, 0, 0},
      {"12", 1, false, 0, 0},  // invalid base
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\" base " + std::to_string(c.base));
    // 99 is a sentinel: a failed parse must overwrite it with 0, which proves that failure writes
    // the output.
    int out = 99;
    const char* cursor = c.text;
    EXPECT_EQ(plat::parseInt(out, cursor, c.base), c.ok);
    if (c.ok) {
      EXPECT_EQ(out, c.value);
      EXPECT_EQ(cursor - c.text, c.consumed);
    } else {
      EXPECT_EQ(out, 0);
      // The bool form must not move the cursor on failure, so a caller can try another parse from
      // the same spot.
      EXPECT_EQ(cursor, c.text) << "a failed attempt leaves the cursor";
    }
  }
}

TEST(NumParse, ParsesUnsignedIntRefusingMinusAndOutOfRange) {
  // Unsigned parsing refuses any minus sign, even " -0", rather than wrapping it. Values past
  // 4294967295 fail, including the 64-bit maximum, and parsing stops at a trailing '-' after the
  // digits.
  const IntCase cases[] = {
      {"4294967295", 10, true, 4294967295LL, 10},
      {"4294967296", 10, false, 0, 0},
      {"-1", 10, false, 0, 0},
      {" -0", 10, false, 0, 0},
      {"0xffffffff", 16, true, 4294967295LL, 10},
      {"0x100000000", 0, false, 0, 0},
      {"18446744073709551615", 10, false, 0, 0},
      {"18446744073709551616", 10, false, 0, 0},
      {"  42-", 10, true, 42, 4},
      {"010", 0, true, 8, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    unsigned out = 99;
    const char* cursor = c.text;
    EXPECT_EQ(plat::parseUnsigned(out, cursor, c.base), c.ok);
    // Both outcomes are checked in one expression: the value and advance from the table on
    // success, and 0 and no move on failure.
    EXPECT_EQ(out, c.ok ? static_cast<unsigned>(c.value) : 0u);
    EXPECT_EQ(cursor - c.text, c.ok ? c.consumed : 0);
  }
}

TEST(NumParse, Parses64BitValuesAndDetectsOverflow) {
  struct S64Case {
    const char* text;
    bool ok;
    int64_t value;
  };
  // The 64-bit forms reach INT64_MIN and INT64_MAX exactly and fail one past either end. "
  // 4294967296" shows they go beyond 32 bits.
  const S64Case signedCases[] = {
      {"9223372036854775807", true, INT64_MAX},
      {"9223372036854775808", false, 0},
      {"-9223372036854775808", true, INT64_MIN},
      {"-9223372036854775809", false, 0},
      {" 4294967296", true, 4294967296LL},
      {"x", false, 0},
  };
  for (const auto& c : signedCases) {
    SCOPED_TRACE(c.text);
    int64_t out = 99;
    const char* cursor = c.text;
    EXPECT_EQ(plat::parseS64(out, cursor, 10), c.ok);
    EXPECT_EQ(out, c.value);
  }

  struct U64Case {
    const char* text;
    bool ok;
    uint64_t value;
  };
  const U64Case unsignedCases[] = {
      {"18446744073709551615", true, UINT64_MAX},
      {"18446744073709551616", false, 0},
      {"-1", false, 0},
      {"0", true, 0},
      {"0xFFFFFFFFFFFFFFFF", true, UINT64_MAX},
  };
  for (const auto& c : unsignedCases) {
    SCOPED_TRACE(c.text);
    uint64_t out = 99;
    const char* cursor = c.text;
    // Base 0 is used here so that "0xFFFF..." is read as hex; the decimal rows parse the same way
    // in base 0.
    EXPECT_EQ(plat::parseU64(out, cursor, 0), c.ok);
    EXPECT_EQ(out, c.value);
  }
}

// A null cursor makes every bool form fail and zero its output, and makes every throwing form
// raise BadNum instead of reading through the null.
TEST(NumParse, NullTextFailsEveryAttempt) {
  const char* cursor = nullptr;
  int i = 5;
  unsigned u = 5;
  int64_t s = 5;
  uint64_t w = 5;
  EXPECT_FALSE(plat::parseInt(i, cursor, 10));
  EXPECT_FALSE(plat::parseUnsigned(u, cursor, 10));
  EXPECT_FALSE(plat::parseS64(s, cursor, 10));
  EXPECT_FALSE(plat::parseU64(w, cursor, 10));
  EXPECT_EQ(i, 0);
  EXPECT_EQ(u, 0u);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(w, 0u);
  EXPECT_THROW(plat::parseIntNext(cursor, 10), plat::BadNum);
  EXPECT_THROW(plat::parseIntStrict(nullptr, 10, nullptr, 0, 10), plat::BadNum);
  EXPECT_THROW(plat::parseU64Strict(nullptr, 10), plat::BadNum);
}

// Each input is given to three families, for overflow, success, bad text and a refused sign; errno
// must come back as EBADF every time.
TEST(NumParse, KeepsTheCallersErrno) {
  const char* texts[] = {"99999999999999999999999", "12", "abc", "-1"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    errno = EBADF;
    const char* cursor = text;
    int i;
    (void)plat::parseInt(i, cursor, 10);
    EXPECT_EQ(errno, EBADF);
    uint64_t w;
    cursor = text;
    (void)plat::parseU64(w, cursor, 10);
    EXPECT_EQ(errno, EBADF);
    try {
      plat::parseS64Strict(text, 10);
    } catch (const plat::BadNum&) {
    }
    EXPECT_EQ(errno, EBADF);
  }
  // A stale ERANGE from the caller must not make a good extreme value fail.
  errno = ERANGE;
  const char* cursor = "18446744073709551615";
  uint64_t w;
  EXPECT_TRUE(plat::parseU64(w, cursor, 10));
  EXPECT_EQ(errno, ERANGE);
}

// Runs fn, expects a BadNum with an empty typeName, and returns its message. "(no exception)"
// makes a missing throw fail the comparison with readable text.
std::string badNumMessage(void (*fn)()) {
  try {
    fn();
  } catch (const plat::BadNum& e) {
    EXPECT_STREQ(e.typeName(), "");
    return e.message();
  }
  return "(no exception)";
}

// The int and unsigned forms share "Failed to parse integer"; the S64 and U64 forms name their
// width. The Strict forms reject trailing text, even a blank. parseIntStrict and
// parseUnsignedStrict throw the given message when the value is outside [min, max], and the
// generic one when the message is null.
TEST(NumParse, ThrowingFormsUseTheirMessages) {
  EXPECT_EQ(badNumMessage([] {
              const char* c = "x";
              plat::parseIntNext(c, 10);
            }),
            "Failed to parse integer");
  EXPECT_EQ(badNumMessage([] {
              const char* c = "-3";
              plat::parseUnsignedNext(c, 10);
            }),
            "Failed to parse integer");
  EXPECT_EQ(badNumMessage([] {
              const char* c = "9223372036854775808";
              plat::parseS64Next(c, 10);
            }),
            "Failed to parse S64 integer");
  EXPECT_EQ(badNumMessage([] {
              const char* c = "";
              plat::parseU64Next(c, 10);
            }),
            "Failed to parse U64 integer");
  EXPECT_EQ(badNumMessage([] { plat::parseS64Strict("12 ", 10); }), "Failed to parse S64 integer");
  EXPECT_EQ(badNumMessage([] { plat::parseU64Strict("12x", 10); }), "Failed to parse U64 integer");
  EXPECT_EQ(badNumMessage([] { plat::parseIntStrict("5", 10, "Width out of range", 0, 4); }),
            "Width out of range");
  EXPECT_EQ(badNumMessage([] { plat::parseIntStrict("5", 10, nullptr, 0, 4); }),
            "Failed to parse integer");
  EXPECT_EQ(badNumMessage([] { plat::parseIntStrict("4 ", 10, "Bad width", 0, 4); }), "Bad width");
  EXPECT_EQ(badNumMessage([] { plat::parseUnsignedStrict("0", 10, "Bad count", 1, 9); }),
            "Bad count");
}

// A cursor form stops on the first character it cannot use, so the caller steps over each ','
// itself. At the end the cursor rests on the terminator.
TEST(NumParse, CursorFormsMovePastDigitsOnly) {
  const char* text = " 12,-7,0x10";
  const char* c = text;
  EXPECT_EQ(plat::parseIntNext(c, 10), 12);
  EXPECT_EQ(*c, ',');
  ++c;
  EXPECT_EQ(plat::parseS64Next(c, 10), -7);
  ++c;
  EXPECT_EQ(plat::parseU64Next(c, 0), 16u);
  EXPECT_EQ(*c, '\0');

  const char* bad = "-5";
  c = bad;
  // A throwing cursor form also leaves the cursor where it was.
  EXPECT_THROW(plat::parseUnsignedNext(c, 10), plat::BadNum);
  EXPECT_EQ(c, bad);
}

TEST(NumParse, WholeTextFormsAcceptExactTextWithinBounds) {
  EXPECT_EQ(plat::parseIntStrict("-4", 10, nullptr, -4, 4), -4);
  // The Strict forms accept leading blanks and base 0 prefixes; only trailing text is refused.
  EXPECT_EQ(plat::parseIntStrict(" 0x7fffffff", 0, nullptr, 0, 2147483647), 2147483647);
  EXPECT_EQ(plat::parseUnsignedStrict("4294967295", 10, nullptr, 0, 4294967295u), 4294967295u);
  EXPECT_EQ(plat::parseS64Strict("-9223372036854775808", 10), INT64_MIN);
  EXPECT_EQ(plat::parseU64Strict("0777", 0), 0777u);
}

}  // namespace
