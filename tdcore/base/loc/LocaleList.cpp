/*
 * Parses and normalises locale names. splitLocale cuts a name into views of its parts.
 * normaliseLocale builds language_territory from them, filling a missing territory from a hint or,
 * through defaultTerritory, from the sorted kDefaultTerritories table. parseLocaleList and
 * expandLocales build ordered preference lists without duplicates on top of these.
 * normaliseLocaleList filters a ':' list by its own character rules, and pluralSuffix picks a
 * plural form from the language.
 */
#include "loc/LocaleList.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace loc {

namespace {

struct TerritoryEntry {
  const char* language;
  const char* territory;
};

// Sorted by language for binary search.
constexpr TerritoryEntry kDefaultTerritories[] = {
    {"af", "ZA"}, {"be", "BY"}, {"bg", "BG"}, {"ca", "ES"}, {"cs", "CZ"}, {"da", "DK"},
    {"de", "DE"}, {"dz", "BT"}, {"el", "GR"}, {"en", "US"}, {"es", "ES"}, {"et", "EE"},
    {"fa", "IR"}, {"fi", "FI"}, {"fo", "FO"}, {"fr", "FR"}, {"ga", "IE"}, {"gu", "IN"},
    {"he", "IL"}, {"hi", "IN"}, {"hr", "HR"}, {"hu", "HU"}, {"hy", "AM"}, {"is", "IS"},
    {"it", "IT"}, {"iu", "CA"}, {"ja", "JP"}, {"ka", "GE"}, {"ko", "KR"}, {"lt", "LT"},
    {"lv", "LV"}, {"mk", "MK"}, {"mr", "IN"}, {"mt", "MT"}, {"nb", "NO"}, {"ne", "NP"},
    {"nl", "NL"}, {"nn", "NO"}, {"pl", "PL"}, {"pt", "BR"}, {"ro", "RO"}, {"ru", "RU"},
    {"sk", "SK"}, {"sl", "SI"}, {"sr", "RS"}, {"sv", "SE"}, {"th", "TH"}, {"to", "TO"},
    {"tr", "TR"}, {"uk", "UA"}, {"ur", "PK"}, {"uz", "UZ"}, {"vi", "VN"}, {"zh", "CN"},
};
// defaultTerritory's lower_bound needs the table kept in language order, and this count must
// change with any entry added or removed.
static_assert(std::size(kDefaultTerritories) == 54);

void appendUnique(std::vector<std::string>& list, std::string name) {
  // The linear search keeps the first occurrence in its place and drops later duplicates.
  if (std::find(list.begin(), list.end(), name) == list.end())
    list.push_back(std::move(name));
}

bool allOf(std::string_view text, size_t minLen, size_t maxLen, bool (*accept)(char)) {
  if (text.size() < minLen || text.size() > maxLen)
    return false;
  return std::all_of(text.begin(), text.end(), accept);
}

// The cast to unsigned char keeps bytes above 127 valid arguments to std::isalpha.
bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isCodesetChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
}

}  // namespace

LocaleParts splitLocale(std::string_view name) {
  // The parts are views into `name` and are valid only while its characters live.
  LocaleParts parts;
  // The language ends at the first '_', '-', '.' or '@'. "de_DE.UTF-8@euro" gives de, DE, UTF-8
  // and euro, and "de@euro" goes straight to the modifier.
  size_t end = name.find_first_of("_-.@");
  parts.language = name.substr(0, end);
  if (end == std::string_view::npos)
    return parts;
  if (name[end] == '_' || name[end] == '-') {
    parts.hasTerritory = true;
    size_t start = end + 1;
    // Only '.' or '@' ends the territory, so any later '-' or '_' stays in it.
    end = name.find_first_of(".@", start);
    parts.territory = name.substr(start, end == std::string_view::npos ? end : end - start);
    if (end == std::string_view::npos)
      return parts;
  }
  if (name[end] == '.') {
    parts.hasCodeset = true;
    size_t start = end + 1;
    end = name.find('@', start);
    parts.codeset = name.substr(start, end == std::string_view::npos ? end : end - start);
    if (end == std::string_view::npos)
      return parts;
  }
  // Whatever follows the first '@' after the language and territory.
  parts.hasModifier = true;
  parts.modifier = name.substr(end + 1);
  return parts;
}

const char* defaultTerritory(std::string_view language) {
  auto it = std::lower_bound(std::begin(kDefaultTerritories), std::end(kDefaultTerritories),
                             language, [](const TerritoryEntry& entry, std::string_view lang) {
                               return std::string_view(entry.language) < lang;
                             });
  // lower_bound returns the first entry not less than the language, which is a match only when
  // equal. For "xx" it lands on "zh", so the result is null.
  if (it != std::end(kDefaultTerritories) && language == it->language)
    return it->territory;
  return nullptr;
}

std::string normaliseLocale(std::string_view language, std::string_view territory,
                            std::string_view hintLang, std::string_view hintTerritory,
                            std::string_view separator) {
  if (language.empty())
    return {};
  std::string_view chosen = territory;
  if (chosen.empty()) {
    // For example, ("en", "", "en", "GB") gives "en_GB", ("pt", "", "", "") gives "pt_BR", and an
    // unknown "xx" stays "xx".
    if (!hintLang.empty() && language == hintLang) {
      chosen = hintTerritory;
    } else if (const char* dflt = defaultTerritory(language)) {
      chosen = dflt;
    }
  }
  std::string result(language);
  if (!chosen.empty()) {
    result += separator;
    result += chosen;
  }
  return result;
}

void parseLocaleList(std::string_view text, std::vector<std::string>& list,
                     std::string_view hintLang, std::string_view hintTerritory) {
  size_t start = 0;
  // Using `<=` lets an empty text or a trailing ':' produce one last empty element, which
  // normalises to nothing and is skipped. Codeset and modifier are dropped, since only the
  // language and territory are passed on.
  while (start <= text.size()) {
    size_t end = text.find(':', start);
    std::string_view element =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    LocaleParts parts = splitLocale(element);
    // An empty territory ("de_") counts as none given.
    std::string name = normaliseLocale(parts.language, parts.territory, hintLang, hintTerritory);
    if (!name.empty())
      appendUnique(list, std::move(name));
    if (end == std::string_view::npos)
      break;
    start = end + 1;
  }
}

void expandLocales(const std::vector<std::string>& list, std::vector<std::string>& out) {
  out.clear();
  for (const std::string& name : list) {
    appendUnique(out, name);
    LocaleParts parts = splitLocale(name);
    // For example, {"de_AT", "fr"} gives de_AT, de, fr, en_US, en.
    if (parts.hasTerritory && !parts.language.empty())
      appendUnique(out, std::string(parts.language));
  }
  appendUnique(out, "en_US");
  appendUnique(out, "en");
}

std::string normaliseLocaleList(std::string_view list, int maxCount, bool noCodeset) {
  std::string result;
  int kept = 0;
  size_t start = 0;
  // Only kept entries count toward maxCount, so rejected ones do not use up the limit. A maxCount
  // of 0 or less returns an empty string.
  while (start <= list.size() && kept < maxCount) {
    size_t end = list.find(':', start);
    std::string_view element =
        list.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // After the last element, start moves past the end, which ends the loop.
    start = end == std::string_view::npos ? list.size() + 1 : end + 1;

    // Only '_' and '.' split an entry here, so "zh-CN" or "de@euro" keep those characters in the
    // language and are rejected as non-letters.
    size_t langEnd = element.find_first_of("_.");
    std::string_view language = element.substr(0, langEnd);
    std::string_view rest = langEnd == std::string_view::npos ? std::string_view() : element.substr(langEnd);
    std::string_view territory, codeset;
    bool hasTerritory = false, hasCodeset = false;
    if (!rest.empty() && rest[0] == '_') {
      size_t dot = rest.find('.');
      territory = rest.substr(1, dot == std::string_view::npos ? std::string_view::npos : dot - 1);
      hasTerritory = true;
      rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot);
    }
    if (!rest.empty()) {
      codeset = rest.substr(1);
      hasCodeset = true;
    }
    if (!allOf(language, 1, 16, isLetter) || (hasTerritory && !allOf(territory, 1, 15, isLetter)) ||
        (hasCodeset && !allOf(codeset, 1, 15, isCodesetChar)))
      continue;
    if (!result.empty())
      result += ':';
    result += language;
    if (hasTerritory) {
      result += '_';
      result += territory;
    }
    // For example, "de_DE.UTF-8:x1:fr" with noCodeset gives "de_DE:fr".
    if (hasCodeset && !noCodeset) {
      result += '.';
      result += codeset;
    }
    kept++;
  }
  return result;
}

const char* pluralSuffix(std::string_view locale, long long n) {
  LocaleParts parts = splitLocale(locale);
  std::string_view lang = parts.language;
  // Only French, and Portuguese with no territory or BR, treat 0 as singular. "pt_PT" follows the
  // general rule, where only 1 is singular.
  bool zeroIsSingular =
      lang == "fr" || (lang == "pt" && (parts.territory.empty() || parts.territory == "BR"));
  if (zeroIsSingular)
    return n == 0 || n == 1 ? "sing" : "many";
  // These languages use the single form "many" for every count.
  if (lang == "ja" || lang == "vi" || lang == "ko" || lang == "zh")
    return "many";
  return n == 1 ? "sing" : "many";
}

}  // namespace loc
