/*
 * Checks the cube whose lookups pass through a table of the same count: the table starts as the
 * identity, a lookup returns the table entry at the cube index, writing past the end throws
 * out_of_range, and getColour fails an assertion.
 */
#include "rfb/ColorCubePlusTable.h"

#include <gtest/gtest.h>

#include "plat/Exception.h"

namespace {

TEST(ColorCubePlusTable, TableStartsAsTheIdentityAndMapsCubeIndices) {
  rfb::ColorCubePlusTable cube(4, 4, 4);
  EXPECT_EQ(cube.count(), 64);
  EXPECT_FALSE(cube.isOrthogonal());
  for (int i = 0; i < cube.count(); i++)
    EXPECT_EQ(cube.tableEntry(i), rfb::u32(i));
  EXPECT_EQ(cube.lookup({255, 255, 255}), 63);
  for (int i = 0; i < cube.count(); i++)
    cube.setTableEntry(i, 1000 + 2 * i);
  // White is cube index 63, so it gives 1000 + 2 × 63 = 1126; black is index 0 and gives 1000.
  EXPECT_EQ(cube.lookup({255, 255, 255}), 1126);
  EXPECT_EQ(cube.lookup({0, 0, 0}), 1000);
  // (3 x 170 + 127) / 255 = 2 for red: index 32.
  EXPECT_EQ(cube.lookup({170, 0, 0}), 1064);
  EXPECT_THROW(cube.setTableEntry(64, 1), std::out_of_range);
}

TEST(ColorCubePlusTable, GetColourIsNotSupported) {
  rfb::ColorCubePlusTable cube(2, 2, 2);
  rfb::RGB c;
  try {
    cube.getColour(0, &c);
    FAIL() << "no exception";
  } catch (const plat::AssertionFail& e) {
    EXPECT_STREQ(e.expression(), "false");
  }
}

}  // namespace
