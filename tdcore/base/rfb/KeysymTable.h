// The generated keysym/Unicode table (KeysymTable.cpp): legacy keysyms of the
// X11 keysym groups with their exact Unicode equivalents, at most one row per
// keysym and per code point. Read through the lookups of rfb/Keysyms.h.
#pragma once

#include <cstdint>

namespace rfb {

struct KeysymCodePoint {
  uint32_t keysym;
  uint32_t codePoint;
};

extern const KeysymCodePoint kKeysymUnicodeTable[];
extern const int kKeysymUnicodeTableSize;

}  // namespace rfb
