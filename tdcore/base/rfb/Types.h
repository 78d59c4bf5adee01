// Fixed-width names of the pixel layer and the pixel value type.
#pragma once

#include "rdr/Types.h"

namespace rfb {

using rdr::s32;
using rdr::u16;
using rdr::u32;
using rdr::u8;

// One pixel, already in the format of the buffer it belongs to (any byte swap
// of a big-endian format included).
using Pixel = u32;

}  // namespace rfb
