// Translation files: the subset of the gettext .po format that overrides the
// compiled-in catalogues ("msgid"/"msgstr" pairs, comments, continued strings).
#pragma once

#include "plat/DString.h"

namespace loc {

// Decodes the quoted string of one .po line (blanks may precede it; the
// closing quote ends the line) and appends it to `out`. Throws
// plat::Exception with "Junk preceding string data", "Junk following string
// data", "Invalid escape at end", "Invalid escape code" or "Missing
// terminator"; `out` is unchanged then.
void parsePoString(const char* s, plat::DString& out);

}  // namespace loc
