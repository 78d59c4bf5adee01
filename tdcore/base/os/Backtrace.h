// The symbolic back trace of the calling thread, used by the fatal assertion
// report.
#pragma once

#include <vector>

#include "plat/String.h"

namespace os {

// Appends one line per frame of the caller's stack, "%2d %s" with the frame
// number (from 1: frame 0 is this function) and the symbol text.
void getBacktrace(std::vector<plat::String>& out);

}  // namespace os
