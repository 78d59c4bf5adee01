// Fixed-width byte and integer names used by the byte streams.
#pragma once

#include <cstdint>

namespace rdr {

using u8 = uint8_t;
using u16 = uint16_t;
using u32 = uint32_t;
using s32 = int32_t;

}  // namespace rdr
