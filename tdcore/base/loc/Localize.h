// Message lookup by key in the process-wide translation store.
#pragma once

namespace loc {

// The process-wide translation store.
class Localize {
public:
  static Localize& instance();

  // Registers one compiled-in translation (static texts, not copied). The
  // first registration of a (locale, key) pair wins.
  void add(const char* locale, const char* key, const char* text);
};

// The text for `key` in the current locale list, or the key itself when there
// is none (the miss is logged with the caller's file and line). `raw` texts go
// on to formatArgs; formatted texts have "%%" reduced to "%".
const char* translate(const char* key, const char* file, int line, bool raw);

// As translate, but null on a miss and nothing is logged.
const char* translateIfPresent(const char* key, bool raw);

}  // namespace loc

#define LOC_TR(key) ::loc::translate((key), __FILE__, __LINE__, false)
#define LOC_TR_RAW(key) ::loc::translate((key), __FILE__, __LINE__, true)
