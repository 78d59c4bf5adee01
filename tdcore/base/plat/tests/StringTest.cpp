/*
 * Tests for plat::String: bounded copies, formatting of any length, and moving, releasing and
 * resetting ownership.
 */
#include "plat/String.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(String, CopiesWholeOrBoundedText) {
  EXPECT_STREQ(plat::String::copy("hello").get(), "hello");
  EXPECT_STREQ(plat::String::copy("hello", 3).get(), "hel");
  EXPECT_STREQ(plat::String::copy("hi", 10).get(), "hi");
  EXPECT_STREQ(plat::String::copy("hi", 0).get(), "");
  EXPECT_EQ(plat::String::copy(nullptr).get(), nullptr);
}

TEST(String, FormatsTextOfAnyLength) {
  EXPECT_STREQ(plat::String::format("%s=%d", "width", 42).get(), "width=42");
  std::string big(5000, 'q');
  EXPECT_EQ(std::string(plat::String::format("<%s>", big.c_str()).get()), "<" + big + ">");
}

TEST(String, OwnershipMovesAndReleases) {
  plat::String a = plat::String::copy("abc");
  plat::String b = std::move(a);
  EXPECT_FALSE(a);
  EXPECT_STREQ(b.c_str(), "abc");
  // The moved-from holder tests false, yet c_str() still gives an empty string rather than null.
  EXPECT_STREQ(a.c_str(), "");
  char* raw = b.release();
  EXPECT_FALSE(b);
  b.reset(raw);
  EXPECT_STREQ(b.get(), "abc");
}

}  // namespace
