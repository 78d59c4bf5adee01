/*
 * Holds the generic colour-map search and copy, written only against getColour and size.
 */
#include "rfb/ColourMap.h"

#include <climits>

namespace rfb {

ColourMap::~ColourMap() = default;

// This is an exhaustive search over all size() entries, so each call costs one getColour per
// entry.
int ColourMap::lookup(const RGB& c) const {
  int n = size();
  int best = 0;
  // Starting at INT_MAX means entry 0 always wins first, and the strict < keeps the lowest index
  // on ties.
  int bestDistance = INT_MAX;
  for (int i = 0; i < n; i++) {
    RGB e;
    getColour(i, &e);
    int dr = e.r - c.r, dg = e.g - c.g, db = e.b - c.b;
    int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

void ColourMapRW::copyFrom(const ColourMap& other) {
  // Copies index for index, up to the other map's size.
  for (int i = 0, n = other.size(); i < n; i++) {
    RGB c;
    other.getColour(i, &c);
    setColour(i, c);
  }
}

}  // namespace rfb
