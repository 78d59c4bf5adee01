// rfb::ColorCubePlusTable: a colour cube whose cube index is mapped to an
// arbitrary pixel value by a table (for example the pixels an X server
// allocated for the cube's colours).
#pragma once

#include <vector>

#include "rfb/ColorCubeOrth.h"
#include "rfb/Types.h"

namespace rfb {

class ColorCubePlusTable : public ColorCubeOrth {
public:
  // The table starts as the identity (entry i = i).
  ColorCubePlusTable(int nRed, int nGreen, int nBlue);

  // Not supported: throws the assertion failure "false".
  void getColour(int index, RGB* out) const override;
  // The table entry of the cube index of c.
  int lookup(const RGB& c) const override;
  bool isOrthogonal() const override { return false; }

  int count() const { return static_cast<int>(table_.size()); }
  u32 tableEntry(int index) const { return table_.at(index); }
  void setTableEntry(int index, u32 pixel) { table_.at(index) = pixel; }

private:
  std::vector<u32> table_;
};

}  // namespace rfb
