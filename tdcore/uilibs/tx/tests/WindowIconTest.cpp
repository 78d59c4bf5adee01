#include <gtest/gtest.h>

#include <vector>

#include "tx/TXWindow.h"

namespace {

struct DefaultIconReset {
  ~DefaultIconReset() { tx::setDefaultWindowIconData(nullptr, 0); }
};

uint32_t alphaOf(long item) { return (static_cast<unsigned long>(item) >> 24) & 0xff; }

TEST(WindowIcon, ProgramImageGivesBothSizesAsTheDefaultIcon) {
  DefaultIconReset reset;
  std::vector<long> buffer;
  tx::setDefaultWindowIcon(buffer, "wylpermissionscreator");
  int count = 0;
  const long* items = tx::getDefaultWindowIcon(&count);
  ASSERT_EQ(count, 2564);
  ASSERT_EQ(items, buffer.data());
  EXPECT_EQ(items[0], 16);
  EXPECT_EQ(items[1], 16);
  EXPECT_EQ(items[2 + 256], 48);
  EXPECT_EQ(items[2 + 256 + 1], 48);
  // The centre of the tile is opaque; its rounded corner is see-through.
  EXPECT_EQ(alphaOf(items[2 + 8 * 16 + 8]), 0xffu);
  EXPECT_EQ(alphaOf(items[2 + 256 + 2]), 0u);
  for (int i = 0; i < count; i++)
    ASSERT_EQ(static_cast<unsigned long>(items[i]) >> 32, 0u) << "item " << i;
}

TEST(WindowIcon, MissingImageLeavesTheDefaultAndTheBufferAlone) {
  DefaultIconReset reset;
  const long earlier[] = {1, 1, 0x12345678};
  tx::setDefaultWindowIconData(earlier, 3);
  std::vector<long> buffer{7};
  tx::setDefaultWindowIcon(buffer, "no-such-image");
  int count = 0;
  EXPECT_EQ(tx::getDefaultWindowIcon(&count), earlier);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(buffer, std::vector<long>{7});

  long items[4] = {};
  long* cursor = items;
  EXPECT_FALSE(tx::appendWindowIcon(cursor, "no-such-image", 16));
  EXPECT_EQ(cursor, items);
}

}  // namespace
