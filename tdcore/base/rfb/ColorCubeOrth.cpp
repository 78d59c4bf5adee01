/*
 * Maps colours to and from pixel values of an evenly spaced RGB cube. lookup snaps each 0 to 255
 * channel to its nearest level and packs the three levels into one index, and getColour unpacks an
 * index back into levels and scales them up to colour values.
 */
#include "rfb/ColorCubeOrth.h"

#include <algorithm>

#include "plat/Exception.h"
#include "rfb/PixelAccess.h"

namespace rfb {

namespace {

// Clamps c to 0..255 before scaling, so out-of-range channels land on the lowest or highest of n
// levels.
int level(int n, int c) { return scaleDown(std::clamp(c, 0, 255), n - 1); }

}  // namespace

ColorCubeOrth::ColorCubeOrth(int nRed_, int nGreen_, int nBlue_) : nRed(nRed_), nGreen(nGreen_), nBlue(nBlue_) {
  // At least one level per channel keeps n - 1 from going negative and keeps the divisions in
  // getColour from dividing by zero.
  PLAT_ASSERT(nRed >= 1 && nGreen >= 1 && nBlue >= 1);
}

void ColorCubeOrth::getColour(int index, RGB* out) const {
  if (index < 0 || index >= size())
    return;
  // Unpacks blue, then green, then red, as cubeIndex packs them. For a 6x6x6 cube, index 100 gives
  // blue 4, q 16, green 4, red 2, and cubeIndex gives (2*6+4)*6+4 = 100 back.
  int levelB = index % nBlue;
  int q = index / nBlue;
  int levelG = q % nGreen;
  int levelR = q / nGreen;
  out->r = scaleUp(levelR, nRed - 1);
  out->g = scaleUp(levelG, nGreen - 1);
  out->b = scaleUp(levelB, nBlue - 1);
}

int ColorCubeOrth::cubeIndex(const RGB& c) const {
  return (level(nRed, c.r) * nGreen + level(nGreen, c.g)) * nBlue + level(nBlue, c.b);
}

int ColorCubeOrth::lookup(const RGB& c) const { return cubeIndex(c); }

}  // namespace rfb
