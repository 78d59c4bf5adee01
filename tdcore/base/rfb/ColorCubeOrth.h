// rfb::ColorCubeOrth: a colour cube of nRed x nGreen x nBlue levels whose
// pixel value is the cube index (blue varies fastest, then green, then red).
#pragma once

#include "rfb/ColourMap.h"

namespace rfb {

class ColorCubeOrth : public ColourMap {
public:
  // Each count must be at least 1.
  ColorCubeOrth(int nRed, int nGreen, int nBlue);

  void getColour(int index, RGB* out) const override;
  int size() const override { return nRed * nGreen * nBlue; }
  // The cube index of the nearest levels.
  int lookup(const RGB& c) const override;
  bool isOrthogonal() const override { return true; }

protected:
  // The cube index of c, each channel taken as 0 to 255.
  int cubeIndex(const RGB& c) const;

  int nRed;
  int nGreen;
  int nBlue;
};

}  // namespace rfb
