/*
 * Tests the locale-list helpers: splitting a locale name into its parts, looking up a language's
 * default territory, parsing a colon-separated list into language_TERRITORY names, expanding a
 * list with bare languages and English, cleaning a foreign list, and choosing a plural suffix.
 * Each test walks a local table of cases and streams the input into the failure message, so a
 * failing row names itself. The tests share no state and can run in any order.
 */
#include "loc/LocaleList.h"

#include <gtest/gtest.h>

namespace {

using List = std::vector<std::string>;

// Both '_' and '-' start the territory, '.' the codeset and '@' the modifier, so
// "de_AT.UTF-8@euro" splits into de, AT, UTF-8 and euro; hasTerritory follows the separator, which
// is why "_DE" has a territory but no language.
TEST(LocaleList, SplitsNamesIntoTheirParts) {
  struct Case {
    const char* name;
    const char* language;
    const char* territory;
    const char* codeset;
    const char* modifier;
    bool hasTerritory;
  };
  const Case cases[] = {
      {"de", "de", "", "", "", false},
      {"de_AT", "de", "AT", "", "", true},
      {"de-AT", "de", "AT", "", "", true},
      {"de_AT.UTF-8@euro", "de", "AT", "UTF-8", "euro", true},
      {"de.UTF-8", "de", "", "UTF-8", "", false},
      {"sr@latin", "sr", "", "", "latin", false},
      {"sr_RS@latin", "sr", "RS", "", "latin", true},
      {"_DE", "", "DE", "", "", true},
      {"", "", "", "", "", false},
  };
  for (const Case& c : cases) {
    loc::LocaleParts parts = loc::splitLocale(c.name);
    EXPECT_EQ(parts.language, c.language) << c.name;
    EXPECT_EQ(parts.territory, c.territory) << c.name;
    EXPECT_EQ(parts.codeset, c.codeset) << c.name;
    EXPECT_EQ(parts.modifier, c.modifier) << c.name;
    EXPECT_EQ(parts.hasTerritory, c.hasTerritory) << c.name;
  }
}

// A language missing from the table gives nullptr, not an empty string, so the check switches
// between EXPECT_STREQ and EXPECT_EQ; the empty name, a one-letter code and unknown two-letter
// codes all miss.
TEST(LocaleList, DefaultTerritoryTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"af", "ZA"}, {"de", "DE"}, {"en", "US"}, {"pt", "BR"}, {"zh", "CN"}, {"nn", "NO"},
      {"sr", "RS"}, {"iu", "CA"}, {"xx", nullptr}, {"", nullptr}, {"d", nullptr}, {"zz", nullptr},
  };
  for (const auto& [language, territory] : cases) {
    const char* found = loc::defaultTerritory(language);
    if (territory)
      EXPECT_STREQ(found, territory) << language;
    else
      EXPECT_EQ(found, nullptr) << language;
  }
}

// Parsing drops codeset and modifier, fills a missing territory from the table (pt gives pt_BR),
// keeps an unknown language bare, skips empty entries and repeats ("de:de_DE:en" keeps one de_DE).
// With the hint de/AT, "de" becomes de_AT while "fr" still becomes fr_FR.
TEST(LocaleList, ParsesListsIntoNormalisedNames) {
  struct Case {
    const char* text;
    const char* hintLang;
    const char* hintTerritory;
    List expected;
  };
  const Case cases[] = {
      {"de", "", "", {"de_DE"}},
      {"de_AT.UTF-8@euro", "", "", {"de_AT"}},
      {"xx", "", "", {"xx"}},
      {"pt:fr_CA", "", "", {"pt_BR", "fr_CA"}},
      {"de_CH", "", "", {"de_CH"}},
      {"de-CH", "", "", {"de_CH"}},
      {"de:de_DE:en", "", "", {"de_DE", "en_US"}},
      {"::de::", "", "", {"de_DE"}},
      {"", "", "", {}},
      {"de_", "", "", {"de_DE"}},
      // The hint gives the territory of its own language only.
      {"de:en", "de", "AT", {"de_AT", "en_US"}},
      {"fr", "de", "AT", {"fr_FR"}},
  };
  for (const Case& c : cases) {
    List list;
    loc::parseLocaleList(c.text, list, c.hintLang, c.hintTerritory);
    EXPECT_EQ(list, c.expected) << c.text;
  }
  // The list is appended to, not cleared, so the existing entry stays first.
  List existing{"de_DE"};
  loc::parseLocaleList("fr:de", existing);
  EXPECT_EQ(existing, (List{"de_DE", "fr_FR"}));
}

// Each name is followed by its bare language, then en_US and en close the list unless already
// present; "en" alone gives en then en_US, so English entries the caller named keep their place.
TEST(LocaleList, ExpandsWithBareLanguagesAndEnglishLast) {
  const std::pair<List, List> cases[] = {
      {{"fr_FR", "de_DE"}, {"fr_FR", "fr", "de_DE", "de", "en_US", "en"}},
      {{"de_DE", "en_US"}, {"de_DE", "de", "en_US", "en"}},
      {{"de_CH"}, {"de_CH", "de", "en_US", "en"}},
      {{"xx"}, {"xx", "en_US", "en"}},
      {{"en"}, {"en", "en_US"}},
      {{}, {"en_US", "en"}},
  };
  for (const auto& [list, expected] : cases) {
    // The stale entry is gone afterwards, showing the output is replaced rather than appended to.
    List out{"stale"};
    loc::expandLocales(list, out);
    EXPECT_EQ(out, expected);
  }
}

// Bad entries are dropped one by one: in the fourth case a digit, a digit in the territory, a '/'
// in the codeset, a modifier and an empty territory each remove an entry, leaving only pt. A
// 17-letter language and a 16-letter territory are dropped, while 16 and 15 letters are kept;
// maxCount caps the entries and noCodeset strips ".UTF-8".
TEST(LocaleList, NormalisesForeignListsKeepingWellFormedEntries) {
  struct Case {
    const char* list;
    int maxCount;
    bool noCodeset;
    const char* expected;
  };
  const Case cases[] = {
      {"de_DE.UTF-8:fr", 5, false, "de_DE.UTF-8:fr"},
      {"de_DE.UTF-8:fr", 5, true, "de_DE:fr"},
      {"de:fr:es", 2, false, "de:fr"},
      {"d3:de_D3:de_DE.utf/8:de@euro:de_:pt", 5, false, "pt"},
      {"abcdefghijklmnopq:abcdefghijklmnop", 5, false, "abcdefghijklmnop"},
      {"de_ABCDEFGHIJKLMNOP:de_ABCDEFGHIJKLMNO", 5, false, "de_ABCDEFGHIJKLMNO"},
      {"ja_JP.euc-JP_x", 5, false, "ja_JP.euc-JP_x"},
      {"::", 5, false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(loc::normaliseLocaleList(c.list, c.maxCount, c.noCodeset), c.expected) << c.list;
}

// French and Brazilian Portuguese, including bare pt, treat 0 as singular; German, English and
// European Portuguese treat only 1 as singular, so -1 is "many". The listed East Asian languages
// and Vietnamese always give "many", while unknown "xx" at 1 gives "sing".
TEST(LocaleList, PluralSuffixFollowsTheLanguage) {
  struct Case {
    const char* locale;
    long long n;
    const char* expected;
  };
  const Case cases[] = {
      {"fr_FR", 0, "sing"}, {"fr_FR", 1, "sing"}, {"fr", 2, "many"},
      {"de_DE", 0, "many"}, {"de_DE", 1, "sing"}, {"de", 2, "many"},
      {"en_US", 1, "sing"}, {"en", -1, "many"},
      {"pt_BR", 0, "sing"}, {"pt_BR", 1, "sing"}, {"pt", 0, "sing"}, {"pt_BR", 2, "many"},
      {"pt_PT", 0, "many"}, {"pt_PT", 1, "sing"},
      {"ja_JP", 1, "many"}, {"zh", 1, "many"}, {"ko_KR", 0, "many"}, {"vi", 1, "many"},
      {"xx", 1, "sing"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(loc::pluralSuffix(c.locale, c.n), c.expected) << c.locale << " " << c.n;
}

}  // namespace
