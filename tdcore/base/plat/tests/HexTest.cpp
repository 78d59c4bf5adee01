/*
 * Tests the hex helpers: converting one value to a digit, encoding bytes in lower case, the three
 * decoding forms and the standard-error dump. The decoding forms write into an MBuf and return a
 * bool, write into a fixed-size byte array, or throw and return a new buffer. Decoding failures
 * are checked to leave the target untouched. Dump output is captured from standard error and
 * compared byte for byte.
 */
#include "plat/Hex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "LogTestUtil.h"

namespace plat {
namespace {

TEST(HexTest, NibbleDigits) {
  EXPECT_EQ(intToHexDigit(0), '0');
  EXPECT_EQ(intToHexDigit(9), '9');
  EXPECT_EQ(intToHexDigit(10), 'a');
  EXPECT_EQ(intToHexDigit(15), 'f');
}

TEST(HexDeathTest, NibbleOutOfRangeIsFatal) {
  // The death message is matched as a regular expression whose alternation accepts either spelling
  // of the range check; for -1 only the word "nibble" has to appear.
  EXPECT_DEATH(intToHexDigit(16), "i >= 0 && i <= 15|nibble >= 0 && nibble <= 15");
  EXPECT_DEATH(intToHexDigit(-1), "nibble");
}

TEST(HexTest, BinToHexIsLowerCase) {
  const unsigned char bytes[] = {0x00, 0xab, 0xff};
  EXPECT_STREQ(binToHex(3, bytes).get(), "00abff");
  // A zero length with no data must still give a non-null empty string, since EXPECT_STREQ treats
  // null and "" as different.
  EXPECT_STREQ(binToHex(0, nullptr).get(), "");
}

TEST(HexTest, HexToBufferTable) {
  struct Case {
    const char* hex;
    bool ok;
    std::string bytes;
  } cases[] = {
      {"00ABff", true, std::string("\x00\xab\xff", 3)},
      {"", true, ""},
      {"7a", true, "z"},
      {"abc", false, ""},
      {"zz", false, ""},
      {"0g", false, ""},
      {" 00", false, ""},
      {nullptr, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex ? c.hex : "<null>");
    const unsigned char old[] = {1, 2};
    // Each case starts from two known bytes with the secure flag set. A failing decode must keep
    // the old length, contents and flag, while a success replaces the bytes and clears the flag.
    MBuf<unsigned char> buf(old, 2, true);
    EXPECT_EQ(hexToBin(c.hex, buf), c.ok);
    if (c.ok) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(buf.data()), buf.length()), c.bytes);
      EXPECT_FALSE(buf.secure());
    } else {
      ASSERT_EQ(buf.length(), 2);  // left as it was
      EXPECT_EQ(buf.data()[1], 2);
      EXPECT_TRUE(buf.secure());
    }
  }
}

TEST(HexTest, HexToBytesStopsAtTheFirstNonDigit) {
  unsigned char out[3] = {0, 0, 0};
  EXPECT_TRUE(hexToBin("0102ff", 3, out));
  EXPECT_EQ(out[2], 0xff);
  EXPECT_FALSE(hexToBin("01x2ff", 3, out));
  EXPECT_FALSE(hexToBin("01", 3, out));  // the end comes too soon
  // The array form reads exactly twice the requested length in characters, so text after the sixth
  // character is never looked at and trailing letters pass.
  EXPECT_TRUE(hexToBin("0102ffEXTRA", 3, out));
}

TEST(HexTest, BufferFormThrowsBadHexString) {
  try {
    hexToBuf("abc");
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.message(), "Bad hex string");
  }
  EXPECT_EQ(hexToBuf("0001").length(), 2);
}

TEST(HexTest, RoundTripOfEveryByte) {
  unsigned char all[256];
  for (int i = 0; i < 256; i++)
    all[i] = static_cast<unsigned char>(i);
  String hex = binToHex(256, all);
  MBuf<unsigned char> back = hexToBuf(hex.get());
  ASSERT_EQ(back.length(), 256);
  EXPECT_EQ(memcmp(back.data(), all, 256), 0);
}

TEST(HexTest, DumpPadsTheLastLine) {
  unsigned char bytes[20];
  for (int i = 0; i < 20; i++)
    bytes[i] = static_cast<unsigned char>('A' + i);
  // Byte 1 is made unprintable so the text column has to show it as '.'.
  bytes[1] = 0x01;
  logtest::StderrCapture capture;
  hexDump(bytes, 20);
  std::string out = capture.text();
  std::string first =
      "0000 41 01 43 44  45 46 47 48  49 4a 4b 4c  4d 4e 4f 50  A.CDEFGHIJKLMNOP\n";
  // Twelve missing bytes of three blanks and three group blanks.
  std::string second = "0010 51 52 53 54  " + std::string(39, ' ') + "QRST\n";
  EXPECT_EQ(out, first + second);
  // Both lines put their text column at the same offset, so the padding of the short last line
  // keeps it aligned.
  EXPECT_EQ(first.find("A.CD"), second.find("QRST"));
}

TEST(HexTest, DumpUsesThePrefixesWhenGiven) {
  unsigned char bytes[17] = {};
  logtest::StderrCapture capture;
  hexDump(bytes, 17, "first: ", "later: ");
  std::string out = capture.text();
  EXPECT_EQ(out.rfind("first: 00 ", 0), 0u);
  EXPECT_NE(out.find("\nlater: 00 "), std::string::npos);
}

}  // namespace
}  // namespace plat
