/*
 * Tests XmlBase64 encoding, size prediction and decoding. encode returns text held by the encoder
 * object, with '=' padding and optional line breaks. decodedSize and decode report problems
 * through an XmlError out-parameter, and decode can write either into a caller's buffer or into
 * one held by the decoder. A round trip over several lengths, in both layouts, checks that the two
 * sides agree.
 */
#include "xml/XmlBase64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const unsigned char* bytes(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

TEST(XmlBase64, EncodesGroupsAndPadding) {
  XmlBase64 b;
  EXPECT_STREQ(b.encode(bytes("abc"), 3), "YWJj");
  EXPECT_STREQ(b.encode(bytes("a"), 1), "YQ==");
  EXPECT_STREQ(b.encode(bytes("ab"), 2), "YWI=");
  EXPECT_STREQ(b.encode(bytes(""), 0), "");
  // The expected lengths are one more than the encoded text: 3 bytes give "YWJj", 4 characters,
  // and a length of 5. 108 bytes make 144 characters, and the formatted bound is 147.
  EXPECT_EQ(XmlBase64::encodedLength(3, false), 5);
  EXPECT_EQ(XmlBase64::encodedLength(4, false), 9);
  EXPECT_EQ(XmlBase64::encodedLength(108, true), 147);
}

// 60 bytes encode to 80 characters, so the first line holds 72 of them with a break at index 72.
// The size check guarantees that index exists.
TEST(XmlBase64, FormattedBreaksLinesAfter72Characters) {
  std::string data(60, 'x');
  XmlBase64 b;
  std::string text = b.encode(bytes(data.c_str()), 60, true);
  ASSERT_GT(text.size(), 73u);
  EXPECT_EQ(text[72], '\n');
  EXPECT_LT(static_cast<int>(text.size()), XmlBase64::encodedLength(60, true));
}

// A missing pad still counts its byte ("YQ" gives 1) but sets the size code. An illegal character
// gives 0. Spaces and newlines are skipped, so "YW Jj\n" gives 3.
TEST(XmlBase64, DecodedSizeReportsCodes) {
  const struct {
    const char* text;
    int size;
    XmlError code;
  } cases[] = {
      {"YQ==", 1, XmlErrorNone},
      {"YQ", 1, XmlErrorBase64DataSizeIsNotMultipleOf4},
      {"Y!Q=", 0, XmlErrorBase64DecodeIllegalCharacter},
      {"YW Jj\n", 3, XmlErrorNone},
      {"", 0, XmlErrorNone},
  };
  for (const auto& c : cases) {
    XmlError code = XmlErrorNone;
    EXPECT_EQ(XmlBase64::decodedSize(c.text, &code), c.size) << c.text;
    EXPECT_EQ(code, c.code) << c.text;
  }
}

// Truncated input still returns true and signals only through the code. Eight characters need 6
// bytes, which does not fit the 4-byte buffer, so that call returns false.
TEST(XmlBase64, DecodesIntoBuffers) {
  unsigned char buf[8] = {};
  XmlError code = XmlErrorNone;
  EXPECT_TRUE(XmlBase64::decode("YWJj", buf, 3, &code));
  EXPECT_EQ(code, XmlErrorNone);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "abc");
  EXPECT_TRUE(XmlBase64::decode("YQ==", buf, 1, &code));
  EXPECT_EQ(code, XmlErrorNone);
  EXPECT_EQ(buf[0], 'a');
  EXPECT_TRUE(XmlBase64::decode("YQ", buf, 8, &code));
  EXPECT_EQ(code, XmlErrorBase64DecodeTruncatedData);
  EXPECT_FALSE(XmlBase64::decode("YWJjYWJj", buf, 4, &code));
  EXPECT_EQ(code, XmlErrorBase64DecodeBufferTooSmall);
  EXPECT_FALSE(XmlBase64::decode("YW*j", buf, 8, &code));
  EXPECT_EQ(code, XmlErrorBase64DecodeIllegalCharacter);
}

// Lengths 0 to 3 cover every padding case. 54 bytes fill exactly one 72-character formatted line,
// and 55 spill onto a second. Decoding null still returns a non-null buffer with size 0.
TEST(XmlBase64, RoundTripsThroughOwnBuffer) {
  std::string data;
  for (int i = 0; i < 300; ++i)
    data += static_cast<char>(i * 7);
  for (size_t n : {0u, 1u, 2u, 3u, 54u, 55u, 300u}) {
    for (bool formatted : {false, true}) {
      XmlBase64 enc, dec;
      const char* text = enc.encode(bytes(data.data()), static_cast<int>(n), formatted);
      int size = -1;
      XmlError code = XmlErrorNone;
      const unsigned char* out = dec.decode(text, &size, &code);
      EXPECT_EQ(size, static_cast<int>(n));
      EXPECT_EQ(code, XmlErrorNone);
      if (n > 0) {
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), n), data.substr(0, n));
      }
    }
  }
  XmlBase64 dec;
  int size = -1;
  const unsigned char* out = dec.decode(nullptr, &size);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(size, 0);
}

}  // namespace
