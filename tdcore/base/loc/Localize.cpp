#include "loc/Localize.h"

namespace loc {

// The store keeps nothing yet: every key stands for itself.

Localize& Localize::instance() {
  static Localize store;
  return store;
}

void Localize::add(const char*, const char*, const char*) {}

const char* translate(const char* key, const char*, int, bool) { return key; }

const char* translateIfPresent(const char*, bool) { return nullptr; }

}  // namespace loc
