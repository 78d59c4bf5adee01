/*
 * Tests the pixel translation helpers. The byte-shuffling row converters take separate input and
 * output strides. The lookup tables are built per channel, per whole 16-bit pixel, or through a
 * colour cube into a final map. Tables come back as byte vectors, and entry reads the i-th value
 * of a given width from one.
 */
#include "rfb/PixelTranslate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "rfb/ColorCubeOrth.h"
#include "rfb/PixelAccess.h"

namespace {

using rfb::PixelFormat;
using rfb::u16;
using rfb::u32;
using rfb::u8;

template <typename T>
T entry(const std::vector<u8>& table, size_t i) {
  T v;
  memcpy(&v, &table[i * sizeof(T)], sizeof(T));
  return v;
}

TEST(PixelTranslate, ByteShufflesHonourStrides) {
  // Two rows of two 24-bit pixels, rows 3 pixels apart.
  const u8 in24[] = {1, 2, 3, 4, 5, 6, 0, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0, 0};
  std::vector<u8> out32(2 * 4 * 4, 0xEE);
  // Input stride 3 and output stride 4 pixels for a 2 x 2 block. Each pixel's three bytes are
  // reversed and a fourth zero byte is added, so output pixels 2 and 3 of the first row keep their
  // 0xEE.
  rfb::unpack24To32Reversed(nullptr, PixelFormat(), in24, 3, PixelFormat(), out32.data(), 4, 2, 2);
  EXPECT_EQ(std::vector<u8>(out32.begin(), out32.begin() + 8), (std::vector<u8>{3, 2, 1, 0, 6, 5, 4, 0}));
  EXPECT_EQ(std::vector<u8>(out32.begin() + 8, out32.begin() + 16), std::vector<u8>(8, 0xEE));
  EXPECT_EQ(std::vector<u8>(out32.begin() + 16, out32.begin() + 24), (std::vector<u8>{9, 8, 7, 0, 12, 11, 10, 0}));

  const u8 in32[] = {1, 2, 3, 4, 5, 6, 7, 8};
  u8 out24[6];
  // Strides of 0 mean packed rows. Each 32-bit pixel loses its fourth byte, and the other three
  // are reversed.
  rfb::pack32To24Reversed(nullptr, PixelFormat(), in32, 0, PixelFormat(), out24, 0, 2, 1);
  EXPECT_EQ(std::vector<u8>(out24, out24 + 6), (std::vector<u8>{3, 2, 1, 7, 6, 5}));
  u8 swapped[8];
  rfb::swapRedBlue32(nullptr, PixelFormat(), in32, 2, PixelFormat(), swapped, 2, 2, 1);
  EXPECT_EQ(std::vector<u8>(swapped, swapped + 8), (std::vector<u8>{3, 2, 1, 4, 7, 6, 5, 8}));
}

TEST(PixelTranslate, ChannelTablesScaleEachChannel) {
  std::vector<u8> t = rfb::buildChannelTables(PixelFormat::rgb565(), PixelFormat::rgb888());
  // One 4-byte output value per level of each input channel, with red levels first, then green,
  // then blue.
  ASSERT_EQ(t.size(), (32u + 64u + 32u) * 4);
  EXPECT_EQ(entry<u32>(t, 31), 255u << 16);  // (31 x 255 + 15) / 31
  EXPECT_EQ(entry<u32>(t, 1), 8u << 16);     // (255 + 15) / 31
  EXPECT_EQ(entry<u32>(t, 32 + 63), 255u << 8);
  // Blue 16 of 31 scales to (16 x 255 + 15) / 31 = 132 at shift 0.
  EXPECT_EQ(entry<u32>(t, 32 + 64 + 16), 132u);

  // Big-endian outputs: 16 and 32 bits swapped, 24 bits never.
  PixelFormat be16(16, 16, true, true, 31, 63, 31, 11, 5, 0);
  std::vector<u8> t16 = rfb::buildChannelTables(PixelFormat::rgb888(), be16);
  // Red 255 becomes 31 << 11 = 0xF800, stored swapped as 0x00F8 in 2-byte entries for the 16-bit
  // output. The 24-bit output below keeps 0xFF0000, while 32-bit output swaps 0x00FF0000 to
  // 0x0000FF00.
  EXPECT_EQ(entry<u16>(t16, 255), u16(0x00F8));
  PixelFormat be24(24, 24, true, true, 255, 255, 255, 16, 8, 0);
  std::vector<u8> t24 = rfb::buildChannelTables(PixelFormat::rgb565(), be24);
  EXPECT_EQ(entry<u32>(t24, 31), 0xFF0000u);
  PixelFormat be32(32, 24, true, true, 255, 255, 255, 16, 8, 0);
  std::vector<u8> t32 = rfb::buildChannelTables(PixelFormat::rgb565(), be32);
  EXPECT_EQ(entry<u32>(t32, 31), 0x0000FF00u);
}

TEST(PixelTranslate, PixelTableOfABigEndianSixteenBitSource) {
  PixelFormat be565(16, 16, true, true, 31, 63, 31, 11, 5, 0);
  // One entry for each possible 16-bit input value, indexed by the value as read natively from
  // memory, so blue 31 stored as 00 1F sits at 0x1F00.
  std::vector<u8> t = rfb::buildPixelTable(be565, nullptr, PixelFormat::rgb888(), nullptr);
  ASSERT_EQ(t.size(), 65536u * 4);
  // Red 31 is stored as the bytes F8 00, read natively as 0x00F8.
  EXPECT_EQ(entry<u32>(t, 0x00F8), 0xFF0000u);
  EXPECT_EQ(entry<u32>(t, 0x1F00), 0x0000FFu);
  // An 8-bit output of 8-bit entries.
  std::vector<u8> t8 = rfb::buildPixelTable(PixelFormat::rgb565(), nullptr, PixelFormat::rgb111(), nullptr);
  ASSERT_EQ(t8.size(), 65536u);
  EXPECT_EQ(t8[0xFFFF], 7);
  EXPECT_EQ(t8[0xF800], 4);
}

TEST(PixelTranslate, CubeChannelEntriesAddUpToTheCubeIndex) {
  rfb::ColorCubeOrth cube(6, 6, 6);
  rfb::ColorCubeOrth finalMap(2, 2, 2);
  std::vector<u8> t = rfb::buildCubeChannelTables(PixelFormat::rgb565(), &cube, PixelFormat::pal8(), &finalMap);
  // Three channel tables come first, then 216 entries taking each cube index to an index of the
  // final map.
  ASSERT_EQ(t.size(), 32u + 64u + 32u + 216u);
  for (int r = 0; r < 32; r += 5)
    for (int g = 0; g < 64; g += 9)
      for (int b = 0; b < 32; b += 7) {
        // The channel entries are weighted so that their sum is the cube index of the scaled
        // colour; the loops check a sample of levels.
        int sum = t[r] + t[32 + g] + t[96 + b];
        rfb::RGB c{(r * 255 + 15) / 31, (g * 255 + 31) / 63, (b * 255 + 15) / 31};
        EXPECT_EQ(sum, cube.lookup(c));
      }
  // Cube index 215 (white) maps to entry 7 of the 2 x 2 x 2 final map, and index 0 maps to 0.
  EXPECT_EQ(t[128 + 215], 7);
  EXPECT_EQ(t[128 + 0], 0);
}

}  // namespace
