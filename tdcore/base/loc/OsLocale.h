// The operating-system locale behind the preferred languages: which name the
// POSIX locale functions accept, its character set, the environment's own
// locale and the LANGUAGE variable.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace loc {

enum Charset : uint32_t { CharsetOther = 0, CharsetUtf8 = 1, CharsetIso88591 = 2, CharsetAscii = 3 };

struct OsLocale {
  std::string name = "C";
  uint32_t charset = CharsetOther;
};

struct CharsetSuffix {
  const char* suffix;
  uint32_t charset;
};
struct CharsetTable {
  int count;
  const CharsetSuffix* entries;
};
extern const CharsetTable utf8Suffixes;  // "UTF-8", "utf-8", "UTF8", "utf8"
extern const CharsetTable isoSuffixes;   // ISO-8859-1, ISO-8859-15 and US-ASCII spellings

// The character set of a locale name as the OS sees it. `base` receives the
// name cut before its codeset or modifier, `modifier` the text after '@'.
uint32_t classifyCharset(const char* name, std::string& base, std::string& modifier);

// Tries "<base>.<suffix>[@<modifier>]" for each entry; the first one the OS
// accepts becomes `out`.
bool tryCharsetSuffixes(const CharsetTable& table, const std::string& base,
                        const std::string& modifier, OsLocale& out);

// A locale the OS supports for `name`, preferring a UTF-8 variant. Successful
// results are cached for the life of the process.
bool findOsLocale(const char* name, OsLocale& out);

// The first name of the list the OS supports, else "C".
void chooseOsLocale(const std::vector<std::string>& list, OsLocale& out);

// The environment's locale (read once per process) as OS locale, and the
// preferred names it implies (LANGUAGE first) appended to list.
void envLocales(OsLocale& out, std::vector<std::string>& list);

// Appends the names of LANGUAGE, parsed with the language and territory of
// the locale `hint`; false when LANGUAGE gives nothing.
bool languageLocales(const char* hint, std::vector<std::string>& list);

// Puts the first preferred name at the front of LANGUAGE.
void syncLanguageEnv(const std::vector<std::string>& list);

// The process locale from the environment, or from the preference list.
void setProcessLocaleFromEnv(std::vector<std::string>& list);
void setProcessLocaleFromList(const std::vector<std::string>& list);

// A copy of the process locale.
OsLocale processLocale();

// Guards the process locale.
std::recursive_mutex& localeSetterMutex();

}  // namespace loc
