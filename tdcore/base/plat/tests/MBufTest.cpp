/*
 * Checks MBuf through its public calls. Copies are deep, compare by content and keep the secure
 * flag. Moves hand over the same storage and leave the source empty. Shrinking in place zeroes the
 * dropped tail, but only for secure buffers. assign, adopt and release replace or drop the
 * contents.
 */
#include "plat/MBuf.h"

#include <gtest/gtest.h>

#include <utility>

namespace plat {
namespace {

using Bytes = MBuf<unsigned char>;

TEST(MBufTest, CopiesAreDeepAndCompareByContent) {
  const unsigned char data[] = {1, 2, 3};
  Bytes a(data, 3, true);
  Bytes b(a);
  EXPECT_NE(a.data(), b.data());
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(b.secure());
  b.data()[0] = 9;
  EXPECT_FALSE(a == b);
  Bytes c(data, 2);
  EXPECT_FALSE(a == c);
  EXPECT_TRUE(Bytes() == Bytes(nullptr, 0));
  // A negative length gives an empty buffer rather than a copy.
  EXPECT_TRUE(Bytes(data, -4).empty());
}

TEST(MBufTest, MoveLeavesTheSourceEmpty) {
  const unsigned char data[] = {1, 2};
  Bytes a(data, 2);
  unsigned char* p = a.data();
  Bytes b(std::move(a));
  EXPECT_EQ(b.data(), p);
  EXPECT_EQ(a.length(), 0);
  Bytes c;
  c = std::move(b);
  EXPECT_EQ(c.data(), p);
  EXPECT_EQ(c.length(), 2);
}

TEST(MBufTest, ShrinkingASecureBufferZeroesTheTail) {
  const unsigned char data[] = {1, 2, 3, 4};
  Bytes a(data, 4, true);
  unsigned char* p = a.data();
  a.shrinkInPlace(1);
  EXPECT_EQ(a.length(), 1);
  EXPECT_EQ(p[0], 1);
  // p still reaches all four bytes because shrinkInPlace keeps the same storage, so the tail is
  // readable after the length drops to 1.
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[3], 0);
  a.shrinkInPlace(5);  // never grows
  EXPECT_EQ(a.length(), 1);
  Bytes plain(data, 4);
  plain.shrinkInPlace(2);
  EXPECT_EQ(plain.data()[2], 3);  // only secure buffers are wiped
}

TEST(MBufTest, AssignAndAdoptReplaceTheContents) {
  const unsigned char data[] = {7, 8, 9};
  Bytes a(2);
  // A buffer built from a length alone starts zero-filled.
  EXPECT_EQ(a.data()[0], 0);
  a.assign(data, 3);
  EXPECT_EQ(a.length(), 3);
  EXPECT_EQ(a.data()[2], 9);
  a.adopt(std::unique_ptr<unsigned char[]>(new unsigned char[1]{5}), 1);
  EXPECT_EQ(a.length(), 1);
  EXPECT_EQ(a.data()[0], 5);
  a.release();
  EXPECT_EQ(a.data(), nullptr);
  EXPECT_EQ(a.length(), 0);
}

}  // namespace
}  // namespace plat
