/*
 * Defines the global ppmm and TextSizeFactor integer parameters with their defaults and ranges.
 */
#include "plat/DisplayScale.h"

namespace plat {

IntParameter ppmm("ppmm", "Physical display units per mm.", 4, true, nullptr, 1, 32);
IntParameter textSizeFactor("TextSizeFactor", "Factor for text size on this system, normal being 100",
                            100, true, nullptr, 1, 1000);

}  // namespace plat
