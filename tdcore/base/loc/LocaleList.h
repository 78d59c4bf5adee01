// Locale names: splitting, normalising to language[_territory], the default
// territory of a language, expanding a preference list, and plural forms.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace loc {

// The parts of a name "language[_territory][.codeset][@modifier]" (the
// territory may also follow "-").
struct LocaleParts {
  std::string_view language;
  std::string_view territory;
  std::string_view codeset;
  std::string_view modifier;
  bool hasTerritory = false;
  bool hasCodeset = false;
  bool hasModifier = false;
};
LocaleParts splitLocale(std::string_view name);

// The territory usually meant by a bare language ("de" -> "DE", "pt" -> "BR"),
// or null.
const char* defaultTerritory(std::string_view language);

// language_territory, or the bare language when no territory is known; empty
// for an empty language. Without a territory, hintTerritory is used when the
// language equals hintLang, else the default territory.
std::string normaliseLocale(std::string_view language, std::string_view territory,
                            std::string_view hintLang, std::string_view hintTerritory,
                            std::string_view separator = "_");

// Parses a ':' list, appending the normalised names that `list` lacks.
void parseLocaleList(std::string_view text, std::vector<std::string>& list,
                     std::string_view hintLang = {}, std::string_view hintTerritory = {});

// Each name, then its bare language when it has a territory; finally "en_US"
// and "en". No duplicates.
void expandLocales(const std::vector<std::string>& list, std::vector<std::string>& out);

// Rebuilds a ':' list from its well-formed entries (language of 1 to 16
// letters, "_" and a territory of 1 to 15 letters, "." and a codeset of 1 to
// 15 letters, digits, '-' or '_'), keeping at most maxCount of them. The
// codeset is dropped when noCodeset is true.
std::string normaliseLocaleList(std::string_view list, int maxCount, bool noCodeset);

// "sing" or "many": the plural form of a count in a locale's language.
const char* pluralSuffix(std::string_view locale, long long n);

}  // namespace loc
