// The display-scale parameters read by the user interface: the display's
// density in units per millimetre (4 = 100 %) and the system's text-size factor.
#pragma once

#include "plat/ConfigParameter.h"

namespace plat {

// "ppmm": physical display units per millimetre, 1 to 32, default 4.
extern IntParameter ppmm;
// "TextSizeFactor": text size on this system in per cent of normal, 1 to 1000.
extern IntParameter textSizeFactor;

}  // namespace plat
