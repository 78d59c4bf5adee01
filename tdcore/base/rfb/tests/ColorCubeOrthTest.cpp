/*
 * Checks the orthogonal colour cube: its size, an index order with red most significant and blue
 * least, the colour each entry gives back, that every entry looks up to itself for several level
 * counts, channels of a single level, indices outside the cube, and channel values outside 0 to
 * 255.
 */
#include "rfb/ColorCubeOrth.h"

#include <gtest/gtest.h>

namespace {

using rfb::ColorCubeOrth;
using rfb::RGB;

TEST(ColorCubeOrth, SixLevelCube) {
  ColorCubeOrth cube(6, 6, 6);
  EXPECT_EQ(cube.size(), 216);
  EXPECT_TRUE(cube.isOrthogonal());
  EXPECT_EQ(cube.lookup({255, 255, 255}), 215);
  EXPECT_EQ(cube.lookup({0, 0, 0}), 0);
  // The expected values fit level = (value × (levels − 1) + 127) / 255 and colour = level × 255 /
  // (levels − 1): red 128 gives 767 / 255 = 3, index 3 × 36 = 108, and level 3 gives back 3 × 51 =
  // 153.
  EXPECT_EQ(cube.lookup({128, 0, 0}), 108);
  RGB c;
  cube.getColour(108, &c);
  EXPECT_EQ(c, (RGB{153, 0, 0}));
  cube.getColour(1, &c);
  EXPECT_EQ(c, (RGB{0, 0, 51}));
  cube.getColour(215, &c);
  EXPECT_EQ(c, (RGB{255, 255, 255}));
}

TEST(ColorCubeOrth, EveryEntryLooksUpToItself) {
  for (auto [r, g, b] : {std::tuple{6, 6, 6}, {2, 3, 4}, {5, 1, 7}, {1, 1, 1}}) {
    ColorCubeOrth cube(r, g, b);
    for (int i = 0; i < cube.size(); i++) {
      RGB c;
      cube.getColour(i, &c);
      EXPECT_EQ(cube.lookup(c), i) << r << g << b << " " << i;
    }
  }
}

TEST(ColorCubeOrth, OneLevelChannelIsZeroAndIndicesOutsideLeaveTheColour) {
  ColorCubeOrth cube(3, 1, 2);
  for (int i = 0; i < cube.size(); i++) {
    RGB c{7, 7, 7};
    cube.getColour(i, &c);
    EXPECT_EQ(c.g, 0);
  }
  // Green has one level, so every green value looks up as level 0, and getColour always reports
  // green 0.
  EXPECT_EQ(cube.lookup({0, 255, 0}), 0);
  RGB untouched{1, 2, 3};
  cube.getColour(cube.size(), &untouched);
  EXPECT_EQ(untouched, (RGB{1, 2, 3}));
  cube.getColour(-1, &untouched);
  EXPECT_EQ(untouched, (RGB{1, 2, 3}));
}

// Channel values are clamped before lookup: 300 and 1000 act as 255, and −5 acts as 0.
TEST(ColorCubeOrth, ChannelsOutsideTheRangeStayInsideTheCube) {
  ColorCubeOrth cube(6, 6, 6);
  EXPECT_EQ(cube.lookup({300, -5, 1000}), cube.lookup({255, 0, 255}));
}

}  // namespace
