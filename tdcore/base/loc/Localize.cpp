/*
 * Holds the process-wide translation store. Catalogues registered by libraries reach a locale's
 * key map lazily: either all of that locale's pending rows at once (applyCatalogues, reached from
 * keyMap and add), or one key at a time (find through catalogueRow). rowRanges records where each
 * catalogue keeps a locale's rows so that lookups can search them by halving. Every member is
 * guarded by the recursive loc mutex, because add and applyCatalogues call each other while
 * holding it. generation_ rises on each new key or catalogue, and setLocales compares it with a
 * TransMap's own generation to decide whether that map needs rebuilding.
 */
#include "loc/Localize.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "loc/ArgList.h"
#include "loc/Catalogue.h"
#include "loc/LocCatalogue.h"
#include "loc/LocaleList.h"
#include "loc/OsLocale.h"
#include "loc/TransMap.h"
#include "plat/Exception.h"
#include "plat/LogSrc.h"
#include "plat/StrUtil.h"
#include "plat/Utf8.h"

namespace loc {

bool strictMode = false;

namespace {

// A function-local static, so the parameter is built by whichever start-up initializer calls this
// first; registerTranslations runs on every call.
plat::StringParameter& localeParam() {
  registerTranslations();
  static plat::StringParameter param("Locale", plat::LocDesc("loc_param_locale"), "");
  return param;
}

// The parameter exists before main, like every other, so that the command
// line and configuration files find it.
plat::StringParameter& gLocaleParam = localeParam();

// Constructed before main even when nothing logs during start-up, so that the
// Log parameter finds the source.
plat::LogSrc& gLog = Localize::log();

// Uses malloc rather than new because Translation frees owned texts with std::free; the copy
// includes the terminating NUL.
char* heapCopy(const char* text) {
  size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (!copy)
    throw std::bad_alloc();
  std::memcpy(copy, text, length + 1);
  return copy;
}

}  // namespace

plat::StringParameter& localeParameter() { return localeParam(); }

// ---- Translation ----

Translation::~Translation() {
  // Only owned texts are freed; compiled-in texts are only referenced.
  if (owned_)
    std::free(const_cast<char*>(text_));
}

// Leaves state_ unchanged. get relies on this to keep TR_FORMATTED after its rewrite; setOwnedCopy
// resets the state itself.
void Translation::setOwned(char* text) {
  if (owned_)
    std::free(const_cast<char*>(text_));
  text_ = text;
  owned_ = true;
}

// The state goes back to TR_UNUSED so that a replaced text may be used either raw or formatted
// again.
void Translation::setOwnedCopy(const char* text) {
  setOwned(heapCopy(text));
  state_ = TR_UNUSED;
}

// The first call fixes the mode. Raw use returns the text untouched. Formatted use runs formatArgs
// with no arguments only when the text contains '%', and keeps the result as the owned text. For
// example, "100%% done" becomes "100% done" once, and later calls return that same buffer.
const char* Translation::get(bool raw, const char* key) {
  if (state_ == TR_UNUSED) {
    if (raw) {
      state_ = TR_RAW;
      return text_;
    }
    state_ = TR_FORMATTED;
    if (std::strchr(text_, '%')) {
      plat::String formatted = formatArgs(text_, ArgList());
      setOwned(formatted.release());
    }
    return text_;
  }
  const uint32_t state = state_;
  PLAT_ASSERT_MSG((raw == (state == TR_RAW)),
                  "Can't use same string as both raw and formatted - %s", key);
  return text_;
}

// ---- Localize ----

Localize& Localize::instance() {
  static Localize store;
  return store;
}

// Recursive because add reaches applyCatalogues, which calls add again, and updateLocales calls
// setLocales, all while holding the lock.
std::recursive_mutex& Localize::mutex() {
  static std::recursive_mutex locMutex;
  return locMutex;
}

plat::LogSrc& Localize::log() {
  static plat::LogSrc source("Localize");
  return source;
}

Localize::~Localize() = default;

Localize::KeyMap& Localize::localeEntry(const char* locale) {
  // A fast path for runs of adds to the same locale. lastLocale_ points into the map's own key,
  // which std::map nodes keep at a fixed address.
  if (lastMap_ && std::strcmp(lastLocale_, locale) == 0)
    return *lastMap_;
  auto it = locales_.find(std::string_view(locale));
  if (it == locales_.end())
    it = locales_.emplace(locale, KeyMap()).first;
  lastMap_ = &it->second;
  lastLocale_ = it->first.c_str();
  // Resetting the cursor to end makes the next add's hint start from the end of this map.
  lastPos_ = lastMap_->end();
  return *lastMap_;
}

void Localize::addCatalogue(const Catalogue& catalogue) {
  std::lock_guard<std::recursive_mutex> lock(mutex());
  // Only the pointer is kept, so the catalogue must stay alive for as long as the store is used.
  catalogues_.push_back(&catalogue);
  // TransMaps built before pick up the new texts on their next lookup.
  generation_++;
}

void Localize::applyCatalogues(const char* locale) {
  std::lock_guard<std::recursive_mutex> lock(mutex());
  auto it = cataloguesApplied_.find(std::string_view(locale));
  if (it == cataloguesApplied_.end())
    it = cataloguesApplied_.emplace(locale, 0).first;
  // Marked first: add() below comes back here for the same locale.
  size_t from = it->second;
  it->second = catalogues_.size();
  if (from == catalogues_.size())
    return;
  // rowRanges covers every registered catalogue, so indices from `from` line up with catalogues_.
  // An ordered range holds only this locale's rows, while an unordered one spans the whole
  // catalogue and is filtered by row locale. Keys that find already added singly are not replaced,
  // because emplace keeps the first text.
  const std::vector<RowRange>& ranges = rowRanges(locale);
  for (size_t i = from; i < ranges.size(); i++) {
    const Catalogue& catalogue = *catalogues_[i];
    const RowRange& range = ranges[i];
    for (size_t row = range.begin; row != range.end; row++) {
      const char* rowLocale = catalogue.locale(row);
      if (range.ordered || std::strcmp(rowLocale, locale) == 0)
        add(rowLocale, catalogue.key(row), catalogue.text(row));
    }
  }
}

void Localize::add(const char* locale, const char* key, const char* text) {
  using plat::isValidUtf8;
  const char* str = text;
  PLAT_ASSERT_MSG(isValidUtf8(str), "Bad UTF-8 in %s", str);
  std::lock_guard<std::recursive_mutex> lock(mutex());
  // Pending catalogue rows go in before this text, so the earlier-registered catalogues win, just
  // as if their rows had been added when they were registered.
  applyCatalogues(locale);
  KeyMap& keys = localeEntry(locale);
  // Catalogues register their keys in sorted order: the next key usually
  // belongs right after the previous one.
  KeyMap::iterator hint = lastPos_ == keys.end() ? keys.end() : std::next(lastPos_);
  // emplace_hint never replaces an existing key. A repeated key keeps its first text and leaves
  // generation_ unchanged.
  size_t before = keys.size();
  lastPos_ = keys.emplace_hint(hint, key, text);
  if (keys.size() != before)
    generation_++;
}

// Returns 0 for a locale that was never applied, without creating an entry for it.
size_t Localize::cataloguesApplied(const char* locale) const {
  auto it = cataloguesApplied_.find(std::string_view(locale));
  return it == cataloguesApplied_.end() ? 0 : it->second;
}

namespace {

// Whether a row's locale is `locale`, compared once per distinct locale
// pointer in turn: the rows of a catalogue share one copy of each locale's
// name, so a scan makes a few string comparisons instead of one per row.
class LocaleMatch {
public:
  explicit LocaleMatch(const char* locale) : locale_(locale) {}
  bool operator()(const char* rowLocale) {
    // Equal names stored at different addresses are simply compared again.
    if (rowLocale != last_) {
      last_ = rowLocale;
      matches_ = std::strcmp(rowLocale, locale_) == 0;
    }
    return matches_;
  }

private:
  const char* locale_;
  const char* last_ = nullptr;
  bool matches_ = false;
};

}  // namespace

// Extends the cached vector with one range for each catalogue registered since the last call,
// keeping index i matched to catalogues_[i]. Example with row locales de,de,fr,de: the first run
// gives [0,2); row 3 is de again, so the range becomes unordered and covers [0,4). A locale with
// no rows gets an empty ordered range at the catalogue's end.
const std::vector<Localize::RowRange>& Localize::rowRanges(const char* locale) {
  auto it = rowRanges_.find(std::string_view(locale));
  if (it == rowRanges_.end())
    it = rowRanges_.emplace(locale, std::vector<RowRange>()).first;
  std::vector<RowRange>& ranges = it->second;
  while (ranges.size() < catalogues_.size()) {
    const Catalogue& catalogue = *catalogues_[ranges.size()];
    const size_t end = catalogue.size();
    LocaleMatch isLocale(locale);
    RowRange range;
    size_t row = 0;
    while (row != end && !isLocale(catalogue.locale(row)))
      ++row;
    range.begin = row;
    while (row != end && isLocale(catalogue.locale(row))) {
      // Equal neighbouring keys keep the range ordered; only a strict decrease breaks it.
      if (row != range.begin && std::strcmp(catalogue.key(row - 1), catalogue.key(row)) > 0)
        range.ordered = false;
      ++row;
    }
    range.end = row;
    // The rest of the catalogue is scanned for stray rows of the locale only while the range is
    // still ordered.
    for (; row != end && range.ordered; ++row)
      if (isLocale(catalogue.locale(row)))
        range.ordered = false;
    if (!range.ordered) {
      range.begin = 0;
      range.end = end;
    }
    ranges.push_back(range);
  }
  return ranges;
}

// Searches the catalogues in registration order, so the earliest one that has the key wins. Within
// an ordered range the lower bound finds the first of any duplicates.
bool Localize::catalogueRow(const char* locale, size_t from, const char* key, CatalogueRow& found) {
  const std::vector<RowRange>& ranges = rowRanges(locale);
  for (size_t i = from; i < ranges.size(); i++) {
    const Catalogue& catalogue = *catalogues_[i];
    const RowRange& range = ranges[i];
    if (range.ordered) {
      // The first row of the range whose key is not below `key`.
      size_t low = range.begin;
      size_t count = range.end - range.begin;
      // Trace with keys a,c,e in [0,3) and key "d": half=1 gives "c"<"d", so low=2 and count=1;
      // half=0 gives "e", so count=0. Row 2's key is "e", not "d", so this catalogue has no match.
      while (count > 0) {
        size_t half = count / 2;
        if (std::strcmp(catalogue.key(low + half), key) < 0) {
          low += half + 1;
          count -= half + 1;
        } else {
          count = half;
        }
      }
      if (low != range.end && std::strcmp(catalogue.key(low), key) == 0) {
        found = catalogue.row(low);
        return true;
      }
      continue;
    }
    for (size_t row = range.begin; row != range.end; ++row) {
      if (std::strcmp(catalogue.locale(row), locale) == 0 && std::strcmp(catalogue.key(row), key) == 0) {
        found = catalogue.row(row);
        return true;
      }
    }
  }
  return false;
}

Localize::KeyMap* Localize::lookupMap(const char* locale) {
  std::lock_guard<std::recursive_mutex> lock(mutex());
  auto it = locales_.find(std::string_view(locale));
  if (it != locales_.end())
    return &it->second;
  // Only catalogues not yet applied in full are checked; the rows of applied ones are already in
  // locales_.
  size_t from = cataloguesApplied(locale);
  const std::vector<RowRange>& ranges = rowRanges(locale);
  for (size_t i = from; i < ranges.size(); i++) {
    const Catalogue& catalogue = *catalogues_[i];
    const RowRange& range = ranges[i];
    for (size_t row = range.begin; row != range.end; ++row) {
      // Any row at all means the locale has texts, so an empty map is created for find to fill key
      // by key.
      if (range.ordered || std::strcmp(catalogue.locale(row), locale) == 0)
        return &localeEntry(locale);
    }
  }
  return nullptr;
}

Translation* Localize::find(const char* locale, KeyMap* keys, const char* key) {
  std::lock_guard<std::recursive_mutex> lock(mutex());
  if (!keys)
    return nullptr;
  auto it = keys->find(key);
  if (it != keys->end())
    return &it->second;
  // Only catalogues not yet applied are searched, since the rows of applied ones are already in
  // the map.
  CatalogueRow row;
  if (!catalogueRow(locale, cataloguesApplied(locale), key, row))
    return nullptr;
  PLAT_ASSERT_MSG(plat::isValidUtf8(row.text), "Bad UTF-8 in %s", row.text);
  // The row's key, static like its text (the caller's may not be).
  return &keys->emplace(row.key, row.text).first->second;
}

const Localize::KeyMap* Localize::keyMap(const char* locale) const {
  // The store is the one mutable singleton; a const view of it still sees
  // every registered catalogue.
  return const_cast<Localize*>(this)->keyMap(locale);
}

// Applies every pending catalogue first. Unlike lookupMap, it never creates an empty map: a locale
// with no texts gives null.
Localize::KeyMap* Localize::keyMap(const char* locale) {
  std::lock_guard<std::recursive_mutex> lock(mutex());
  applyCatalogues(locale);
  auto it = locales_.find(std::string_view(locale));
  return it == locales_.end() ? nullptr : &it->second;
}

// For example, {"de_DE","de","en_US"} gives "de_DE:de:en_US", and an empty list gives "".
std::string Localize::localesString() const {
  std::lock_guard<std::recursive_mutex> lock(mutex());
  std::string joined;
  for (const std::string& name : preferences_) {
    if (!joined.empty())
      joined += ':';
    joined += name;
  }
  return joined;
}

void Localize::setLocales(const std::vector<std::string>& list, TransMap* tm) {
  std::lock_guard<std::recursive_mutex> lock(mutex());
  // A null tm means the calling thread's current TransMap.
  if (!tm)
    tm = &TransMap::current();
  std::vector<std::string> expanded;
  expandLocales(list, expanded);
  bool loaded = loadLocales(expanded);
  // The rebuild is skipped only when no source was read, the expanded list is unchanged and the
  // map already matches the store's generation.
  if (!loaded && expanded == tm->locales() && tm->generation_ == generation_)
    return;
  tm->setLocaleList(std::move(expanded));
  TransMap::rebuild(*this, *tm);
}

void Localize::init(const std::vector<std::string>& dirs) {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex());
    // following_ keeps repeated init calls from registering the callback twice.
    if (!following_) {
      localeParam().addCallback(this);
      following_ = true;
    }
  }
  setSearchDirs(dirs);
}

void Localize::setSearchDirs(const std::vector<std::string>& dirs) {
  std::lock_guard<std::recursive_mutex> lock(mutex());
  searchDirs_ = dirs;
  // Forgetting which locales were read makes loadLocales read them again from the new directories.
  loaded_.clear();
  updateLocales();
}

void Localize::paramChanged(plat::ConfigParameter*, int) { updateLocales(); }

void Localize::updateLocales() {
  std::lock_guard<std::recursive_mutex> lock(mutex());
  std::string value = localeParam().getValue();
  preferences_.clear();
  // An empty parameter takes the list from the environment, which also sets the process OS locale.
  // A set parameter picks the OS locale from the list further down.
  if (!value.empty())
    parseLocaleList(value, preferences_);
  else
    setProcessLocaleFromEnv(preferences_);
  // en_US is appended as the last fallback unless the list already names it.
  if (std::find(preferences_.begin(), preferences_.end(), "en_US") == preferences_.end())
    preferences_.push_back("en_US");
  syncLanguageEnv(preferences_);
  if (!value.empty())
    setProcessLocaleFromList(preferences_);
  setLocales(preferences_, &TransMap::process());
  std::string joined = localesString();
  // Logs on the first call and afterwards only when the joined list has changed.
  if (!hasLogged_ || joined != lastLogged_) {
    log().info("Locales %s", joined.c_str());
    lastLogged_ = joined;
    hasLogged_ = true;
  }
}

// ---- Lookup ----

const char* reportMissing(const char* what, const char* key, const char* file, int line) {
  // The key is returned so that the caller shows it in place of a translation.
  char text[1024] = "";
  plat::strAppendf(text, sizeof text, "%s for \"%s\"", what, key);
  if (file)
    plat::strAppendf(text, sizeof text, " (%s:%d)", file, line);
  Localize::log().error("%s", text);
  if (strictMode) {
    std::fprintf(stderr, "%s\nAborting\n", text);
    std::abort();
  }
  return key;
}

const char* translate(const char* key, const char* file, int line, bool raw) {
  // The lock covers get as well, since a first formatted use rewrites the entry's text.
  std::lock_guard<std::recursive_mutex> lock(Localize::mutex());
  if (Translation* entry = TransMap::current().find(key))
    return entry->get(raw, key);
  return reportMissing("Missing translation", key, file, line);
}

const char* translateForProcess(const char* key, const char* file, int line, bool raw) {
  std::lock_guard<std::recursive_mutex> lock(Localize::mutex());
  if (Translation* entry = TransMap::process().find(key))
    return entry->get(raw, key);
  return reportMissing("Missing translation", key, file, line);
}

const char* translatePlural(const char* key, long long n, const char* file, int line) {
  std::lock_guard<std::recursive_mutex> lock(Localize::mutex());
  Localize& store = Localize::instance();
  // Bypasses the TransMap: each locale's map comes straight from the store with all catalogues
  // applied. A locale without texts falls back to its bare language, for example "pt_BR" to "pt".
  for (const std::string& locale : TransMap::current().locales()) {
    Localize::KeyMap* keys = store.keyMap(locale.c_str());
    if (!keys) {
      LocaleParts parts = splitLocale(locale);
      if (parts.hasTerritory)
        keys = store.keyMap(std::string(parts.language).c_str());
    }
    if (!keys)
      continue;
    char variant[256] = "";
    plat::strAppendf(variant, sizeof variant, "%s_%s", key, pluralSuffix(locale, n));
    auto it = keys->find(variant);
    if (it != keys->end())
      return it->second.get(true, it->first);
  }
  return reportMissing("Missing plural translation", key, file, line);
}

// The same lookup as translate, without reportMissing.
const char* translateIfPresent(const char* key, bool raw) {
  std::lock_guard<std::recursive_mutex> lock(Localize::mutex());
  if (Translation* entry = TransMap::current().find(key))
    return entry->get(raw, key);
  return nullptr;
}

}  // namespace loc
