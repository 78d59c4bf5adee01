#include "loc/Localize.h"

namespace loc {

// No catalogue is registered yet: every key stands for itself.

const char* translate(const char* key, const char*, int, bool) { return key; }

const char* translateIfPresent(const char*, bool) { return nullptr; }

}  // namespace loc
