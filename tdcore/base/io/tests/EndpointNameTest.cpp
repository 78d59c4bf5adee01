#include "io/EndpointName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EscapeName, EscapesEverythingButTheNameCharacters) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a/b c", "a%2Fb c"},
      {"", ""},
      {"AZaz09", "AZaz09"},
      {"~ !$&'()*+,-.;=_", "~ !$&'()*+,-.;=_"},
      {"%", "%25"},
      {":@?#[]/", "%3A%40%3F%23%5B%5D%2F"},
      {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {"\x01\x1f\x7f", "%01%1F%7F"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},  // bytes of 0x80 and above stay
      {"\xff", "\xff"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(io::escapeName(c.in), c.out) << c.in;
  EXPECT_EQ(io::escapeName(nullptr), "");
}

TEST(EscapeName, EveryAsciiByteIsKeptOrWrittenAsThreeCharacters) {
  for (int c = 1; c < 0x80; c++) {
    char in[2] = {static_cast<char>(c), 0};
    std::string out = io::escapeName(in);
    if (out.size() == 3) {
      char expected[4];
      snprintf(expected, sizeof expected, "%%%.2X", c);
      EXPECT_EQ(out, expected);
    } else {
      EXPECT_EQ(out, in);
    }
  }
}

}  // namespace
