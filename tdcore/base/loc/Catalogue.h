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
//   constexpr auto kPacked = loc::pack<kRows>();
//   constinit loc::Catalogue catalogue(kPacked);
//   const loc::CatalogueUser use(catalogue);
//   }  // namespace
//   void xyz::registerTranslations() { catalogue.use(); }
//
// Other static initialisers of the library that need their texts before main
// call xyz::registerTranslations() first; any number of calls is cheap.
//
// The rows as written hold three pointers each, which a position-independent
// program would have to relocate at every start. pack() turns them, while
// compiling, into one block of characters and three tables of offsets into it:
// read-only data that the loader leaves alone and that is only paged in when a
// lookup reads it. kRows itself is then used only by the compiler.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>

namespace loc {

struct CatalogueRow {
  const char* locale;
  const char* key;
  const char* text;
};

// A catalogue's rows without pointers: each string is an offset into chars,
// where it ends with a NUL.
template <std::size_t Chars, std::size_t N>
struct PackedRows {
  std::uint32_t locale[N];
  std::uint32_t key[N];
  std::uint32_t text[N];
  char chars[Chars];
};

namespace packing {

constexpr std::size_t length(const char* s) {
  std::size_t n = 0;
  while (s[n] != '\0')
    n++;
  return n;
}

constexpr int compare(const char* a, const char* b) {
  std::size_t i = 0;
  while (a[i] != '\0' && a[i] == b[i])
    i++;
  return static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
}

enum class Field { locale, key, text };

constexpr const char* fieldOf(const CatalogueRow& row, Field field) {
  return field == Field::locale ? row.locale : field == Field::key ? row.key : row.text;
}

// Decides where each string of each row is stored and calls
// place(row, field, from): from == row stores the row's own copy, from < row
// reuses the string stored for row `from`. Rows of one locale share the
// first copy of its name. A key (and then a text equal to that row's) is
// shared with the row of the first locale that has the same key, found by
// walking both locales' keys in order; rows in another order are just not
// shared. The result depends on the strings alone, not on where they are.
template <typename Place>
constexpr void layout(const CatalogueRow* rows, std::size_t n, Place&& place) {
  std::size_t firstEnd = 0;
  while (firstEnd < n && compare(rows[firstEnd].locale, rows[0].locale) == 0)
    firstEnd++;
  std::size_t cursor = 0;
  for (std::size_t i = 0; i < n; i++) {
    const CatalogueRow& row = rows[i];
    bool newBlock = i == 0 || compare(rows[i - 1].locale, row.locale) != 0;
    std::size_t localeFrom = i;
    if (!newBlock) {
      localeFrom = i - 1;
    } else {
      for (std::size_t j = 0; j < i; j++) {
        if (compare(rows[j].locale, row.locale) == 0) {
          localeFrom = j;
          break;
        }
      }
      cursor = 0;
    }
    place(i, Field::locale, localeFrom);

    std::size_t keyFrom = i;
    if (i >= firstEnd) {
      while (cursor < firstEnd && compare(rows[cursor].key, row.key) < 0)
        cursor++;
      if (cursor < firstEnd && compare(rows[cursor].key, row.key) == 0)
        keyFrom = cursor;
    }
    place(i, Field::key, keyFrom);
    bool sameText = keyFrom != i && compare(rows[keyFrom].text, row.text) == 0;
    place(i, Field::text, sameText ? keyFrom : i);
  }
}

constexpr std::size_t packedChars(const CatalogueRow* rows, std::size_t n) {
  std::size_t chars = 0;
  layout(rows, n, [&](std::size_t i, Field field, std::size_t from) {
    if (from != i)
      return;
    chars += length(fieldOf(rows[i], field)) + 1;
  });
  return chars;
}

}  // namespace packing

// The rows of `rows` (a constexpr array of CatalogueRow) packed at compile
// time; row i reads back as the same three strings.
template <const auto& rows>
consteval auto pack() {
  constexpr std::size_t n = std::size(rows);
  constexpr std::size_t chars = packing::packedChars(rows, n);
  static_assert(chars <= std::numeric_limits<std::uint32_t>::max(), "catalogue too large");
  PackedRows<chars, n> packed{};
  std::size_t used = 0;
  packing::layout(rows, n, [&](std::size_t i, packing::Field field, std::size_t from) {
    std::uint32_t* offsets = field == packing::Field::locale ? packed.locale
                             : field == packing::Field::key  ? packed.key
                                                             : packed.text;
    if (from != i) {
      offsets[i] = offsets[from];
      return;
    }
    const char* s = packing::fieldOf(rows[i], field);
    offsets[i] = static_cast<std::uint32_t>(used);
    for (std::size_t k = 0; s[k] != '\0'; k++)
      packed.chars[used++] = s[k];
    packed.chars[used++] = '\0';
  });
  return packed;
}

class Catalogue {
public:
  template <std::size_t Chars, std::size_t N>
  constexpr explicit Catalogue(const PackedRows<Chars, N>& packed)
      : chars_(packed.chars), locales_(packed.locale), keys_(packed.key), texts_(packed.text), count_(N) {}
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;

  // Raises the use count; the call that finds it at 0 registers the
  // catalogue with the store, which adds the rows of a locale (through
  // Localize::add) when that locale is first looked at.
  void use();

  int useCount() const { return useCount_.load(std::memory_order_relaxed); }
  std::size_t size() const { return count_; }
  // The strings of row i < size(), static like the catalogue. Rows of one
  // locale give the same locale pointer.
  const char* locale(std::size_t i) const { return chars_ + locales_[i]; }
  const char* key(std::size_t i) const { return chars_ + keys_[i]; }
  const char* text(std::size_t i) const { return chars_ + texts_[i]; }
  CatalogueRow row(std::size_t i) const { return {locale(i), key(i), text(i)}; }

private:
  const char* chars_;
  const std::uint32_t* locales_;
  const std::uint32_t* keys_;
  const std::uint32_t* texts_;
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
