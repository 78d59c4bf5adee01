// The process-wide translation store: compiled-in catalogues and .po texts per
// locale, the preferred locale list, and the lookup of message keys through
// the calling thread's TransMap.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "plat/ConfigParameter.h"

namespace plat {
class LogSrc;
}
namespace rdr {
class InStream;
}

namespace loc {

class Catalogue;
struct CatalogueRow;
class TransMap;

// Use states of a Translation; the first lookup fixes it.
inline constexpr uint32_t TR_UNUSED = 0;
inline constexpr uint32_t TR_RAW = 1;
inline constexpr uint32_t TR_FORMATTED = 2;

// When true, a missing translation or a malformed argument text aborts the
// process. Never set by the system itself.
extern bool strictMode;

// Byte-wise order of NUL-terminated texts.
struct StrLess {
  bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// One text of one locale. Compiled-in texts are referenced; texts read from
// files and texts rewritten by formatted use are owned.
class Translation {
public:
  explicit Translation(const char* text) : text_(text) {}
  ~Translation();
  Translation(const Translation&) = delete;
  Translation& operator=(const Translation&) = delete;

  // The text for raw use (untouched) or formatted use ("%%" reduced to "%",
  // rewritten once). Using one entry both ways is a fatal assertion.
  const char* get(bool raw, const char* key);

  // Replaces the text with an owned copy and returns to TR_UNUSED.
  void setOwnedCopy(const char* text);

  const char* text() const { return text_; }
  bool owned() const { return owned_; }
  uint32_t state() const { return state_; }

private:
  void setOwned(char* text);

  const char* text_;
  bool owned_ = false;
  uint32_t state_ = TR_UNUSED;
};

// The "Locale" parameter: a ':' list of preferred locales, empty for the
// user's environment.
plat::StringParameter& localeParameter();

class Localize : public plat::ParameterChangedCallback {
public:
  using KeyMap = std::map<const char*, Translation, StrLess>;
  using LocaleMap = std::map<std::string, KeyMap, std::less<>>;

  static Localize& instance();
  // The loc mutex: guards the store and every TransMap.
  static std::recursive_mutex& mutex();
  // The "Localize" log source.
  static plat::LogSrc& log();

  Localize(const Localize&) = delete;
  Localize& operator=(const Localize&) = delete;

  // Registers one compiled-in translation (static texts, not copied). The
  // text must be valid UTF-8. The first registration of a (locale, key) pair
  // wins.
  void add(const char* locale, const char* key, const char* text);

  // Registers a library's catalogue. Its rows of one locale are added the
  // first time that locale's texts are looked at (keyMap, add, a .po entry),
  // after the rows of the catalogues registered before it, so the outcome is
  // that of adding every row now; a process that shows one language never
  // pays for the others.
  void addCatalogue(const Catalogue& catalogue);

  // Start-up: follows the "Locale" parameter from now on, and sets the .po
  // search directories (which computes the preference list).
  void init(const std::vector<std::string>& dirs);
  // Replaces the .po search directories, forgets which locales were read and
  // recomputes the preference list.
  void setSearchDirs(const std::vector<std::string>& dirs);
  // Recomputes the preference list, the process locale and the process
  // TransMap from "Locale" (or the environment when it is empty).
  void updateLocales();
  void paramChanged(plat::ConfigParameter* param, int priority) override;

  // Reads the sources ("strings.<locale>.po" as built-in resource, then in
  // each search directory) of the locales not read yet; true when any was.
  bool loadLocales(const std::vector<std::string>& locales);
  bool loadBuiltinPo(const char* locale);
  bool loadPoFile(const char* dir, const char* locale);
  // Reads every entry of one source; syntax errors are logged and skipped.
  void parsePo(rdr::InStream& stream, const char* sourceName, const char* locale);
  // Stores one text read from a source: an owned copy that replaces the
  // locale's text for the key.
  void setFileTranslation(const char* locale, const char* key, const char* text);
  const std::vector<std::string>& searchDirs() const { return searchDirs_; }

  // Expands `list`, loads the .po sources of new locales and rebuilds `tm`
  // (null: the current TransMap) when anything changed.
  void setLocales(const std::vector<std::string>& list, TransMap* tm);

  // The preference list joined with ":".
  std::string localesString() const;
  const std::vector<std::string>& preferences() const { return preferences_; }

  // The key map of a locale, or null.
  const KeyMap* keyMap(const char* locale) const;
  KeyMap* keyMap(const char* locale);

  // Raised whenever a key is added to any locale: TransMaps built before are
  // rebuilt on their next lookup.
  uint64_t generation() const { return generation_; }

  // The lookup of TransMap: the key map a lookup of `locale` starts from,
  // created empty when only catalogue rows not added yet have texts for it;
  // null when the locale has no texts at all.
  KeyMap* lookupMap(const char* locale);
  // The entry for `key` in `locale` (whose lookupMap is `keys`), or null.
  // A catalogue row not added yet is added alone (the first catalogue with
  // the key wins, as when all rows are added), so a process looks at the
  // few texts it shows, not at every row of the locale.
  Translation* find(const char* locale, KeyMap* keys, const char* key);

private:
  friend class TransMap;
  Localize() = default;
  ~Localize() override;

  // Finds or creates the key map for a locale, reusing the previous one.
  KeyMap& localeEntry(const char* locale);
  // Adds the rows for `locale` of the catalogues registered since the last
  // call for it.
  void applyCatalogues(const char* locale);

  // The rows of one locale in one catalogue: contiguous and in key order
  // (the layout every catalogue follows, searched by halving), or else the
  // whole catalogue, searched row by row.
  // Row indices [begin, end) of the catalogue.
  struct RowRange {
    size_t begin = 0;
    size_t end = 0;
    bool ordered = true;
  };
  // The ranges of `locale` in every registered catalogue, by index.
  const std::vector<RowRange>& rowRanges(const char* locale);
  // Finds the first row for (locale, key) in the catalogues from index
  // `from` on; false when there is none.
  bool catalogueRow(const char* locale, size_t from, const char* key, CatalogueRow& found);
  // How many catalogues have been added to `locale`'s key map in full.
  size_t cataloguesApplied(const char* locale) const;

  LocaleMap locales_;
  std::vector<std::string> preferences_;
  std::vector<std::string> searchDirs_;
  std::set<std::string, std::less<>> loaded_;
  std::vector<std::unique_ptr<char[]>> ownedKeys_;
  // Registered catalogues, and per locale how many of them have been added.
  std::vector<const Catalogue*> catalogues_;
  std::map<std::string, size_t, std::less<>> cataloguesApplied_;
  std::map<std::string, std::vector<RowRange>, std::less<>> rowRanges_;

  // Registration cursor: the locale of the previous add and its last insert.
  KeyMap* lastMap_ = nullptr;
  const char* lastLocale_ = nullptr;
  KeyMap::iterator lastPos_{};

  uint64_t generation_ = 0;
  std::string lastLogged_;
  bool hasLogged_ = false;
  bool following_ = false;
};

// The text for `key` in the current TransMap, or the key itself when there is
// none (the miss is logged with the caller's file and line when given). `raw`
// texts go on to formatArgs; formatted texts have "%%" reduced to "%".
const char* translate(const char* key, const char* file, int line, bool raw);
// The same in the process TransMap, whatever locales the calling thread's
// setters name: for texts kept for the whole process and built on first use.
const char* translateForProcess(const char* key, const char* file, int line, bool raw);

// As translate, but null on a miss and nothing is logged.
const char* translateIfPresent(const char* key, bool raw);

// The plural variant of key ("<key>_sing" or "<key>_many") for the count n,
// in raw use: the first locale of the current list that has it decides. The
// caller expands "%D" with n. A miss is reported as "Missing plural
// translation" and gives the key.
const char* translatePlural(const char* key, long long n, const char* file, int line);

// Logs `what` for the key ("Missing translation for \"key\" (file:line)") at
// level 0 and returns the key; aborts under strictMode.
const char* reportMissing(const char* what, const char* key, const char* file, int line);

}  // namespace loc

#define LOC_TR(key) ::loc::translate((key), __FILE__, __LINE__, false)
#define LOC_TR_RAW(key) ::loc::translate((key), __FILE__, __LINE__, true)
#define LOC_TR_PLURAL(key, n) ::loc::translatePlural((key), (n), __FILE__, __LINE__)
