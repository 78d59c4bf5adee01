/*
 * Checks StrWriter against a MemOutStream and a buffered test stream: append with a length,
 * chained calls, appendf output larger than the buffer, UTF-8 appendChar and a capped stream that
 * fills up. The helper text() reads the stream's bytes as a C string. That works only because the
 * writer leaves a 0 byte just past what length() counts, which most tests check as well.
 */
#include "rdr/StrWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "StreamTestUtil.h"
#include "rdr/MemOutStream.h"

namespace {

// Reads up to the first 0 byte, so a writer that did not terminate its output would make
// EXPECT_STREQ read past the data.
const char* text(rdr::MemOutStream& os) { return reinterpret_cast<const char*>(os.data()); }

TEST(StrWriter, AppendKeepsTheBufferTerminatedWithoutCountingTheZero) {
  struct Case {
    const char* s;
    int len;
    const char* expected;
  };
  // A length of -1 takes the whole string, a length past the string stops at its 0 byte, and a
  // null string writes nothing but still leaves an empty, terminated buffer.
  const Case cases[] = {
      {"hello", -1, "hello"},
      {"hello", 3, "hel"},
      {"hello", 0, ""},
      {"hello", 99, "hello"},  // never past the text's own 0 byte
      {nullptr, 5, ""},
  };
  for (const Case& c : cases) {
    rdr::MemOutStream os(0, 0);
    rdr::StrWriter(&os).append(c.s, c.len);
    EXPECT_EQ(os.length(), static_cast<int>(strlen(c.expected)));
    EXPECT_STREQ(text(os), c.expected);
  }
}

TEST(StrWriter, ChainedAppendsOverwriteTheTerminator) {
  rdr::MemOutStream os(1, 0);
  rdr::StrWriter w(&os);
  // Each call starts where the previous terminator sat: "ab", "42-x", "!!" and "" give 2 + 4 + 2 +
  // 0 = 8 bytes, with no 0 bytes in between.
  w.append("ab").appendf("%d-%s", 42, "x").appendChar('!', 2).append("");
  EXPECT_STREQ(text(os), "ab42-x!!");
  EXPECT_EQ(os.length(), 8);
}

TEST(StrWriter, AppendfGrowsPastTheWindow) {
  rdr::MemOutStream os(4, 0);
  std::string big = rdrtest::pattern(5000);
  // 5000 pattern bytes plus the two brackets give the 5002 checked below.
  rdr::StrWriter(&os).appendf("[%s]", big.c_str());
  EXPECT_EQ(os.length(), 5002);
  EXPECT_EQ(std::string(text(os)), "[" + big + "]");
}

TEST(StrWriter, AppendfIntoABufferedStreamLongerThanItsWindow) {
  // Holds 1024 bytes at first, so the 40001 bytes of output must go past that window.
  rdrtest::ScriptedOutStream os(1024, 1 << 20, 1 << 20);
  std::string big = rdrtest::pattern(40000);
  rdr::StrWriter(&os).appendf("%s|", big.c_str());
  // Pushes what the stream still buffers through writeData, which appends it to sunk; without this
  // sunk could be short.
  os.flush();
  EXPECT_EQ(os.sunk, big + "|");
}

TEST(StrWriter, AppendCharEncodesUtf8) {
  struct Case {
    int codePoint;
    int count;
    const char* expected;
  };
  const Case cases[] = {
      {'a', 3, "aaa"},
      {'a', 0, ""},
      {'a', -2, ""},
      {0xE9, 2, "\xC3\xA9\xC3\xA9"},
      {0x7FF, 1, "\xDF\xBF"},
      {0x20AC, 1, "\xE2\x82\xAC"},
      {0xFFFF, 1, "\xEF\xBF\xBF"},
      {0x1F600, 2, "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    rdr::MemOutStream os(0, 0);
    rdr::StrWriter(&os).appendChar(c.codePoint, c.count);
    // contents() goes by length(), not by a 0 byte, so a count of 0 or below must write nothing at
    // all.
    EXPECT_EQ(rdrtest::contents(os), c.expected) << c.codePoint;
  }
  rdr::MemOutStream os;
  // Code points above the largest allowed or below zero throw instead of writing.
  EXPECT_THROW(rdr::StrWriter(&os).appendChar(0x110000, 1), plat::Exception);
  EXPECT_THROW(rdr::StrWriter(&os).appendChar(-1, 1), plat::Exception);
}

TEST(StrWriter, FullCappedStreamReportsOutStreamFull) {
  // Five letters and the terminator fill the six-byte cap, so any more text throws OutStreamFull,
  // as appendf of a longer string does on a fresh stream.
  rdr::MemOutStream os(0, 6);
  rdr::StrWriter w(&os);
  w.append("abcde");
  EXPECT_STREQ(text(os), "abcde");
  EXPECT_THROW(w.append("xyz"), rdr::OutStreamFull);
  rdr::MemOutStream os2(0, 6);
  EXPECT_THROW(rdr::StrWriter(&os2).appendf("%s", "too long text"), rdr::OutStreamFull);
}

}  // namespace
