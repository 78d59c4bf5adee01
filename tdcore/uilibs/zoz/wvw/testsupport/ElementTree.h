// For tests: a whole element tree as one golden text.
#pragma once

#include <string>

#include "zoz/MuElement.h"

namespace zoz {

// Every element below `top` (itself first) as "[path] type" and its dump,
// depth first.
std::string dumpTree(MuElement* top);

}  // namespace zoz
