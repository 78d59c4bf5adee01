/*
 * Reports this process's server mode, which is fixed at user mode, maps mode numbers to names and
 * translated display names, and maps names back to numbers, ignoring ASCII case.
 */
#include "score/ServerMode.h"

#include "loc/Localize.h"
#include "plat/Exception.h"
#include "score/ScoreCatalogue.h"

namespace score {

namespace {

struct StaticInit {
  StaticInit() { registerTranslations(); }
} staticInit;

// Indexed by the ServerMode values, so its order must match the enum: currentModeName and
// parseMode both rely on it.
const char* const modeNames[] = {"user", "service", "virtual"};

// Nothing in this program changes the mode.
constexpr int current = kUserMode;

// Lowercases only A to Z on both sides; a shorter string fails at its terminating zero, e.g.
// "users" against "user" differs at 's' versus '\0'.
bool equalsIgnoringAsciiCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char ca = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
    char cb = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (ca != cb)
      return false;
    if (!ca)
      return true;
  }
}

}  // namespace

int currentMode() { return current; }

const char* currentModeName() { return modeNames[current]; }

bool isServiceMode() { return current == kServiceMode; }

const char* modeDisplayName(int mode) {
  switch (mode) {
    case kServiceMode:
      return LOC_TR("score_mode_service");
    case kVirtualMode:
      return LOC_TR("score_mode_virtual");
    default:
      return LOC_TR("score_mode_user");
  }
}

bool isModeName(const char* name) {
  if (!name)
    return false;
  for (const char* mode : modeNames) {
    if (equalsIgnoringAsciiCase(name, mode))
      return true;
  }
  return false;
}

int parseMode(const char* name) {
  if (name) {
    for (int mode = kUserMode; mode <= kVirtualMode; ++mode) {
      if (equalsIgnoringAsciiCase(name, modeNames[mode]))
        return mode;
    }
  }
  throw plat::Exception("Bad mode name");
}

}  // namespace score
