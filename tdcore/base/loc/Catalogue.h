// A library's compiled-in message catalogue: a static table of (locale, key,
// text) rows registered once, before main, into the translation store.
//
// Usage, in one source file of the library (rows sorted by key within each
// locale, locales in the order "de", "es", "fr", "en", "pt"):
//
//   namespace {
//   constexpr loc::CatalogueRow kRows[] = {
//       {"de", "xyz_hello", "Hallo"},
//       ...
//   };
//   constinit loc::Catalogue catalogue(kRows);
//   const loc::CatalogueUser use(catalogue);
//   }  // namespace
//   void xyz::registerTranslations() { catalogue.use(); }
//
// Other static initialisers of the library that need their texts before main
// call xyz::registerTranslations() first; any number of calls is cheap.
#pragma once

#include <atomic>
#include <cstddef>

namespace loc {

struct CatalogueRow {
  const char* locale;
  const char* key;
  const char* text;
};

class Catalogue {
public:
  template <std::size_t N>
  constexpr explicit Catalogue(const CatalogueRow (&rows)[N]) : rows_(rows), count_(N) {}
  constexpr Catalogue(const CatalogueRow* rows, std::size_t count) : rows_(rows), count_(count) {}
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;

  // Raises the use count; the call that finds it at 0 registers the
  // catalogue with the store, which adds the rows of a locale (through
  // Localize::add) when that locale is first looked at.
  void use();

  int useCount() const { return useCount_.load(std::memory_order_relaxed); }
  const CatalogueRow* rows() const { return rows_; }
  std::size_t size() const { return count_; }

private:
  const CatalogueRow* rows_;
  std::size_t count_;
  std::atomic<int> useCount_{0};
};

// A static object of this type registers a catalogue when its file's static
// initialisers run.
class CatalogueUser {
public:
  explicit CatalogueUser(Catalogue& catalogue) { catalogue.use(); }
};

}  // namespace loc
