/*
 * Checks WDragDropData, which keeps its own copy of a type name and a byte buffer. setData copies
 * the bytes and keeps the old storage only under the size rule in the table below. With wiping on,
 * it zeroes the unused tail. It also handles a source that points into its own buffer. copyTo
 * hands the bytes and the wipe flag to a tdutil::DragBytes.
 */
#include "wvw/WDragDropData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using wvw::WDragDropData;

std::vector<unsigned char> filled(int n, unsigned char value) { return std::vector<unsigned char>(n, value); }

TEST(WDragDropData, KeepsACopyOfTheTypeNameAndTheBytes) {
  char type[] = "text/x-principal";
  WDragDropData data(type);
  // Changing the caller's array after construction shows that the name was copied.
  type[0] = 'X';
  EXPECT_STREQ(data.getTypeName(), "text/x-principal");
  EXPECT_FALSE(data.hasData());
  std::string payload = "alice";
  data.setData(static_cast<int>(payload.size()), payload.data());
  payload[0] = 'X';
  EXPECT_TRUE(data.hasData());
  ASSERT_EQ(data.size(), 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.bytes()), 5), "alice");
  WDragDropData unnamed(nullptr);
  EXPECT_EQ(unnamed.getTypeName(), nullptr);
}

TEST(WDragDropData, NegativeOrMissingBytesStoreNothing) {
  WDragDropData data("t");
  data.setData(3, "abc");
  // A negative size after valid data clears it, so hasData turns false.
  data.setData(-5, "abc");
  EXPECT_FALSE(data.hasData());
  // A null source with a positive size stores nothing and leaves size 0.
  data.setData(4, nullptr);
  EXPECT_EQ(data.size(), 0);
}

TEST(WDragDropData, ReusesStorageOnlyForSimilarOrSmallSizes) {
  struct Case {
    int before;
    int after;
    bool reused;
  };
  // The rule the table pins: storage is kept when the new size fits and either the old size is
  // below 128 or the new size is at least half of it. So 200 to 100 is kept, while 200 to 99 and
  // 128 to 63 are not.
  const Case cases[] = {
      {100, 30, true},    // below 128: always kept when it fits
      {127, 1, true},     //
      {200, 100, true},   // half of it
      {200, 150, true},   //
      {200, 200, true},   //
      {200, 99, false},   // less than half of a large buffer
      {128, 63, false},   //
      {50, 60, false},    // does not fit
      {200, 0, false},    // nothing left of a large buffer
  };
  for (const Case& c : cases) {
    WDragDropData data("t");
    auto first = filled(c.before, 1);
    data.setData(c.before, first.data());
    // The pointer is kept only to compare buffer identity after the second setData.
    const unsigned char* storage = data.bytes();
    auto second = filled(c.after, 2);
    data.setData(c.after, second.data());
    EXPECT_EQ(data.size(), c.after) << c.before << " -> " << c.after;
    // Identity is not checked for a size of 0, only the size.
    if (c.after > 0) {
      EXPECT_EQ(data.bytes() == storage, c.reused) << c.before << " -> " << c.after;
      EXPECT_EQ(std::vector<unsigned char>(data.bytes(), data.bytes() + c.after), second);
    }
  }
}

TEST(WDragDropData, WipingBufferZeroesTheTailLeftOver) {
  WDragDropData data("t");
  data.setWipe(true);
  auto secret = filled(100, 0xAA);
  data.setData(100, secret.data());
  const unsigned char* storage = data.bytes();
  // The temporary from filled lives until the end of the full expression, so its bytes stay valid
  // during setData.
  data.setData(60, filled(60, 0xBB).data());
  ASSERT_EQ(data.bytes(), storage);
  // 100 to 60 keeps the buffer because 100 is below 128, and wiping zeroes bytes 60 to 99.
  for (int i = 60; i < 100; i++)
    ASSERT_EQ(storage[i], 0) << i;  // still the buffer's own storage
  EXPECT_EQ(storage[59], 0xBB);
}

TEST(WDragDropData, CopyToCarriesBytesAndWipeFlag) {
  for (bool wipe : {false, true}) {
    WDragDropData data("t");
    data.setWipe(wipe);
    data.setData(4, "abcd");
    tdutil::DragBytes out;
    // out starts with 12 bytes, so the length of 4 afterwards shows copyTo replaced them rather
    // than appending.
    out.assign(reinterpret_cast<const unsigned char*>("old contents"), 12);
    // copyTo returns the wipe flag it passed on.
    EXPECT_EQ(data.copyTo(out), wipe);
    EXPECT_EQ(out.secure(), wipe);
    ASSERT_EQ(out.length(), 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), 4), "abcd");
    // The copy is independent of the source.
    data.setData(4, "wxyz");
    EXPECT_EQ(out.data()[0], 'a');
  }
}

TEST(WDragDropData, StoringItsOwnBytesIsSafe) {
  WDragDropData data("t");
  data.setData(10, "0123456789");
  // The source starts inside the buffer and overlaps it. The next call passes the buffer itself.
  data.setData(5, data.bytes() + 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.bytes()), 5), "56789");
  data.setData(5, data.bytes());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.bytes()), 5), "56789");
}

}  // namespace
