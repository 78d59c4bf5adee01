#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "rfb/ManagedPixelBuffer.h"
#include "tdutil/NamedImage.h"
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

// The icon is scaled from a reduced decode of the large program image, not
// from the whole of it: its pixels are those of scaling the whole image
// exactly, but for a few levels along the antialiased edges of the larger
// size.
TEST(WindowIcon, BothSizesMatchTheExactScalingOfTheProgramImage) {
  DefaultIconReset reset;
  std::vector<long> buffer;
  tx::setDefaultWindowIcon(buffer, "wylpermissionscreator");
  ASSERT_EQ(buffer.size(), 2564u);
  struct Size {
    int side;
    int worst;         // largest difference of a channel
    double meanLimit;  // of the differences of all channels
  };
  size_t at = 0;
  for (Size size : {Size{16, 2, 0.5}, Size{48, 12, 0.5}}) {
    SCOPED_TRACE(size.side);
    rfb::ManagedPixelBuffer exact;
    tdutil::loadNamedImage(&exact, "wylpermissionscreator", rfb::Point(size.side, size.side));
    ASSERT_EQ(exact.width(), size.side);
    ASSERT_EQ(buffer[at], size.side);
    at += 2;
    int worst = 0;
    long total = 0;
    for (int y = 0; y < size.side; y++) {
      for (int x = 0; x < size.side; x++, at++) {
        uint32_t want = exact.getPixel(rfb::Point(x, y));
        uint32_t got = static_cast<uint32_t>(buffer[at]);
        for (int shift = 0; shift < 32; shift += 8) {
          int difference = std::abs(int((got >> shift) & 255) - int((want >> shift) & 255));
          worst = std::max(worst, difference);
          total += difference;
        }
      }
    }
    EXPECT_LE(worst, size.worst);
    EXPECT_LE(double(total) / (size.side * size.side * 4), size.meanLimit);
  }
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
