/*
 * Adds to the cube a per-index table of pixel values that callers fill through setTableEntry.
 */
#include "rfb/ColorCubePlusTable.h"

#include "plat/Exception.h"

namespace rfb {

// size() here is the base cube's, so the table has one entry per cube index.
ColorCubePlusTable::ColorCubePlusTable(int nRed_, int nGreen_, int nBlue_)
    : ColorCubeOrth(nRed_, nGreen_, nBlue_), table_(size()) {
  for (int i = 0; i < count(); i++)
    table_[i] = static_cast<u32>(i);
}

// There is no reverse table from pixel to colour.
void ColorCubePlusTable::getColour(int, RGB*) const { PLAT_ASSERT_THROW(false); }

int ColorCubePlusTable::lookup(const RGB& c) const { return static_cast<int>(table_[cubeIndex(c)]); }

}  // namespace rfb
