/*
 * Maps locale names to names the C library accepts and to a character-set class (UTF-8,
 * ISO-8859-1, ASCII or other). findOsLocale probes a name with setlocale under GlobalLocaleGuard
 * and reads its codeset. Unless the name is already UTF-8, it tries the base name with UTF-8
 * suffixes and then, if needed, ISO ones, caching each name that succeeds. chooseOsLocale takes
 * the first workable name of a list and falls back to "C". Other functions build a preference list
 * from LANGUAGE or the messages locale, put the list's first entry at the front of LANGUAGE, and
 * keep the process OS locale under localeSetterMutex.
 */
#include "loc/OsLocale.h"

#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <map>

#include "loc/LocaleList.h"
#include "loc/Localize.h"
#include "plat/LogSrc.h"
#include "plat/StrUtil.h"

namespace loc {

namespace {

// Tried in array order; the first suffix the OS accepts wins.
constexpr CharsetSuffix kUtf8Entries[] = {
    {"UTF-8", CharsetUtf8}, {"utf-8", CharsetUtf8}, {"UTF8", CharsetUtf8}, {"utf8", CharsetUtf8}};
constexpr CharsetSuffix kIsoEntries[] = {
    {"ISO-8859-1", CharsetIso88591}, {"ISO8859-1", CharsetIso88591}, {"iso88591", CharsetIso88591},
    {"ISO-8859-15", CharsetIso88591}, {"ISO8859-15", CharsetIso88591}, {"US-ASCII", CharsetAscii}};

// Serializes findOsLocale's cache and the global-locale probes it makes.
std::recursive_mutex& charsetMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

std::map<std::string, OsLocale>& osLocaleCache() {
  static std::map<std::string, OsLocale> cache;
  return cache;
}

OsLocale& processLocaleRef() {
  static OsLocale locale;
  return locale;
}

// Restores the global LC_ALL setting (and the thread's own locale) on scope
// exit, so the tests below never change the process locale for good. A
// thread running under a LocaleSetter is switched to the global locale, so
// that nl_langinfo answers for the name being tried.
class GlobalLocaleGuard {
public:
  // uselocale returns the thread's previous locale, which the destructor puts back; setlocale with
  // a null name only queries.
  GlobalLocaleGuard() : threadLocale_(uselocale(LC_GLOBAL_LOCALE)) {
    const char* current = std::setlocale(LC_ALL, nullptr);
    saved_ = current ? current : "C";
  }
  ~GlobalLocaleGuard() {
    std::setlocale(LC_ALL, saved_.c_str());
    uselocale(threadLocale_);
  }
  GlobalLocaleGuard(const GlobalLocaleGuard&) = delete;
  GlobalLocaleGuard& operator=(const GlobalLocaleGuard&) = delete;

private:
  locale_t threadLocale_;
  std::string saved_;
};

// Drops '-' and '_' and lowercases before matching. "UTF-8" gives "utf8"; "ISO-8859-15" gives
// "iso885915", which starts with "iso88591"; "ANSI_X3.4-1968" gives "ansix3.41968", which counts
// as ASCII.
uint32_t charsetOfCodeset(std::string codeset) {
  std::string folded;
  for (char c : codeset) {
    if (c == '-' || c == '_')
      continue;
    folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (folded == "utf8")
    return CharsetUtf8;
  if (folded.rfind("iso88591", 0) == 0)
    return CharsetIso88591;
  if (folded.find("ascii") != std::string::npos || folded == "isoir6" || folded == "646" ||
      folded.rfind("iso646", 0) == 0 || folded.rfind("ansix3.4", 0) == 0)
    return CharsetAscii;
  return CharsetOther;
}

// A locale without a language: "C", "POSIX", or "C" with a codeset.
bool isLanguageless(const std::string& name) {
  return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0 || name.rfind("C@", 0) == 0;
}

}  // namespace

// Each count must equal the length of its entries array.
const CharsetTable utf8Suffixes = {4, kUtf8Entries};
const CharsetTable isoSuffixes = {6, kIsoEntries};

std::recursive_mutex& localeSetterMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

// Example "de_DE.UTF-8@euro": base "de_DE", modifier "euro", codeset "UTF-8" unless nl_langinfo
// reports a non-empty one. A name the OS refuses has no codeset and gives CharsetOther.
uint32_t classifyCharset(const char* name, std::string& base, std::string& modifier) {
  GlobalLocaleGuard guard;
  const char* accepted = std::setlocale(LC_CTYPE, name);
  std::string acceptedName = accepted ? accepted : name;
  base = acceptedName.substr(0, acceptedName.find_first_of(".@"));
  modifier.clear();
  std::string codeset;
  std::string requested = name;
  size_t at = requested.find('@');
  if (at != std::string::npos)
    modifier = requested.substr(at + 1);
  if (accepted) {
    size_t dot = requested.find('.');
    if (dot != std::string::npos && (at == std::string::npos || dot < at))
      codeset = requested.substr(dot + 1, at == std::string::npos ? std::string::npos : at - dot - 1);
    const char* langinfo = nl_langinfo(CODESET);
    if (langinfo && *langinfo)
      codeset = langinfo;
  }
  if (codeset.empty())
    return CharsetOther;
  return charsetOfCodeset(codeset);
}

// Builds "<base>.<suffix>[@modifier]", for example "de_DE.UTF-8@euro", and probes it with
// LC_MESSAGES. The first accepted candidate sets the name and the table's charset.
bool tryCharsetSuffixes(const CharsetTable& table, const std::string& base,
                        const std::string& modifier, OsLocale& out) {
  for (int i = 0; i < table.count; i++) {
    char candidate[256] = "";
    plat::strAppendf(candidate, sizeof candidate, "%s.%s", base.c_str(), table.entries[i].suffix);
    if (!modifier.empty())
      plat::strAppendf(candidate, sizeof candidate, "@%s", modifier.c_str());
    bool accepted;
    {
      GlobalLocaleGuard guard;
      accepted = std::setlocale(LC_MESSAGES, candidate) != nullptr;
    }
    if (accepted) {
      out.name = candidate;
      out.charset = table.entries[i].charset;
      return true;
    }
  }
  return false;
}

bool findOsLocale(const char* name, OsLocale& out) {
  std::lock_guard<std::recursive_mutex> lock(charsetMutex());
  auto& cache = osLocaleCache();
  if (auto it = cache.find(name); it != cache.end()) {
    out = it->second;
    return true;
  }
  OsLocale found;
  found.name = name;
  std::string base, modifier;
  found.charset = classifyCharset(name, base, modifier);
  // A UTF-8 name is kept as it is. Otherwise UTF-8 variants come first; failing those, an
  // ISO-8859-1 or ASCII name is kept, and any other name needs an accepted ISO variant.
  if (found.charset != CharsetUtf8 && !tryCharsetSuffixes(utf8Suffixes, base, modifier, found)) {
    bool usable = found.charset == CharsetIso88591 || found.charset == CharsetAscii;
    if (!usable && !tryCharsetSuffixes(isoSuffixes, base, modifier, found))
      return false;
  }
  cache.emplace(name, found);
  out = found;
  return true;
}

void chooseOsLocale(const std::vector<std::string>& list, OsLocale& out) {
  for (const std::string& name : list) {
    if (findOsLocale(name.c_str(), out))
      return;
    Localize::log().info("No OS support for locale \"%s\"", name.c_str());
  }
  // The result of the "C" fallback is not checked.
  findOsLocale("C", out);
}

namespace {

const std::string& environmentLocale() {
  // Computed once on first use. setlocale with "" reads the environment, and the guard restores
  // the global locale afterwards.
  static const std::string envLocale = [] {
    GlobalLocaleGuard guard;
    const char* result = std::setlocale(LC_MESSAGES, "");
    return std::string(result ? result : "C");
  }();
  return envLocale;
}

}  // namespace

bool languageLocales(const char* hint, std::vector<std::string>& list) {
  const char* language = std::getenv("LANGUAGE");
  if (!language || !*language)
    return false;
  LocaleParts parts = splitLocale(hint ? hint : "");
  size_t before = list.size();
  parseLocaleList(language, list, parts.language, parts.territory);
  // True only when LANGUAGE added entries to the list.
  return list.size() != before;
}

void envLocales(OsLocale& out, std::vector<std::string>& list) {
  const std::string& envLocale = environmentLocale();
  if (!findOsLocale(envLocale.c_str(), out))
    findOsLocale("C", out);
  // A languageless environment ("C", "POSIX", "C.UTF-8") adds nothing to the list.
  if (isLanguageless(envLocale))
    return;
  if (languageLocales(envLocale.c_str(), list))
    return;
  // For example "fr_FR.UTF-8@euro" gives "fr_FR", added unless it is already listed.
  std::string bare = envLocale.substr(0, envLocale.find_first_of(".@"));
  if (!bare.empty() && std::find(list.begin(), list.end(), bare) == list.end())
    list.push_back(bare);
}

void syncLanguageEnv(const std::vector<std::string>& list) {
  if (list.empty())
    return;
  const std::string& first = list.front();
  const char* old = std::getenv("LANGUAGE");
  std::string oldValue = old ? old : "";
  // Example: with LANGUAGE="de:en" and first "fr", LANGUAGE becomes "fr:de:en"; if it already
  // starts with "fr", it is left alone.
  if (oldValue.substr(0, oldValue.find(':')) == first)
    return;
  std::string value = first;
  if (!oldValue.empty())
    value += ":" + oldValue;
  setenv("LANGUAGE", value.c_str(), 1);
}

void setProcessLocaleFromEnv(std::vector<std::string>& list) {
  OsLocale found;
  envLocales(found, list);
  // The probing runs before the lock is taken; only the assignment is guarded.
  std::lock_guard<std::recursive_mutex> lock(localeSetterMutex());
  processLocaleRef() = found;
}

void setProcessLocaleFromList(const std::vector<std::string>& list) {
  OsLocale found;
  chooseOsLocale(list, found);
  std::lock_guard<std::recursive_mutex> lock(localeSetterMutex());
  processLocaleRef() = found;
}

OsLocale processLocale() {
  std::lock_guard<std::recursive_mutex> lock(localeSetterMutex());
  // Returns a copy, so the caller's value stays fixed if the process locale changes later.
  return processLocaleRef();
}

}  // namespace loc
