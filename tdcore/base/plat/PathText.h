// Path texts: normalising, splitting and naming paths as pure text (no file
// system access), safe file names and reserved device names.
#pragma once

#include "plat/String.h"

namespace plat {

// "//" runs become one '/', "." components go, ".." removes the component
// before it (kept at the start of a relative path, dropped under the root),
// no trailing '/' except for "/"; "" becomes ".".
[[nodiscard]] String pathNormalize(const char* path);

// The normalised path, with where its directory part ends and where its last
// component starts ("/a/b": 2 and 3; "b": 0 and 0; "/b": 1 and 1).
[[nodiscard]] String pathSplit(const char* path, int* dirEnd, int* nameStart);

// The normalised path without its last component: "." when nothing is left,
// "/" for a child of the root; ".." for "."; one more ".." for a relative path
// ending in "..".
[[nodiscard]] String pathParent(const char* path);

// The last component of the normalised path: "/" for the root, "." for a
// relative path ending in ".."; `suffix` (ASCII case ignored) is cut when the
// name is longer than it and ends with it.
[[nodiscard]] String pathBaseName(const char* path, const char* suffix = nullptr);

bool pathIsAbsolute(const char* path);
// False only for a path of '/' characters alone.
bool pathIsNotRoot(const char* path);
// After the leading '/' characters.
const char* pathSkipRoot(const char* path);

// Copy with bytes below 32, DEL and '/' replaced.
[[nodiscard]] String makeSafeFileName(const char* text, char replacement);

// Length of the reserved device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9,
// any case) that `name` starts with when the end or '.' follows; else 0.
int isReservedDeviceName(const char* name);

}  // namespace plat
