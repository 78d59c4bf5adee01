// Endpoint names for display: names made safe to show inside an endpoint
// text (peer socket paths and the like).
#pragma once

#include <string>

namespace io {

// Keeps letters, digits, bytes of 0x80 and above, the space and
// ~!$&'()*+,-.;=_ as they are; every other byte becomes "%XX" (upper-case
// hex). A null text gives the empty one.
std::string escapeName(const char* text);

}  // namespace io
