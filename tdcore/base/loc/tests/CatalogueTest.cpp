#include "loc/Catalogue.h"

#include <gtest/gtest.h>

#include "CatalogueCheck.h"
#include "FreshProcess.h"
#include "loc/LocCatalogue.h"
#include "loc/Localize.h"
#include "loc/TransMap.h"

namespace {

constexpr loc::CatalogueRow kTestRows[] = {
    {"de", "zzcat_a", "de a"}, {"de", "zzcat_b", "de b"},
    {"en", "zzcat_a", "en a"}, {"en", "zzcat_b", "en b"},
    {"en", "zzcat_a", "second registration"},
};
constinit loc::Catalogue testCatalogue(kTestRows);

const char* lookup(const char* locale, const char* key) {
  std::lock_guard<std::recursive_mutex> lock(loc::Localize::mutex());
  const loc::Localize::KeyMap* keys = loc::Localize::instance().keyMap(locale);
  if (!keys)
    return nullptr;
  auto it = keys->find(key);
  return it == keys->end() ? nullptr : it->second.text();
}

TEST(Catalogue, FirstUseRegistersAndLaterUsesOnlyCount) {
  // The catalogue is used once per process.
  IN_FRESH_PROCESS({
    EXPECT_EQ(testCatalogue.useCount(), 0);
    EXPECT_EQ(lookup("en", "zzcat_a"), nullptr);
    testCatalogue.use();
    EXPECT_EQ(testCatalogue.useCount(), 1);
    // Texts are referenced, not copied; the first registration of a pair wins.
    EXPECT_EQ(lookup("en", "zzcat_a"), kTestRows[2].text);
    EXPECT_EQ(lookup("de", "zzcat_b"), kTestRows[1].text);
    testCatalogue.use();
    EXPECT_EQ(testCatalogue.useCount(), 2);
    EXPECT_STREQ(lookup("en", "zzcat_a"), "en a");
  });
}

constexpr loc::CatalogueRow kLazyRows[] = {
    {"zzlazy", "zzlazy_a", "catalogue a"}, {"zzlazy", "zzlazy_b", "catalogue b"},
    {"zzlazy2", "zzlazy_a", "second a"},   {"zzlazy2", "zzlazy_b", "second b"},
};
constinit loc::Catalogue lazyCatalogue(kLazyRows);

// A locale's rows are added when it is first looked at; the outcome must be
// that of adding them all at registration.
TEST(Catalogue, RowsKeepTheirPlaceAmongLaterTexts) {
  // Before any registration, which lasts as long as the process.
  IN_FRESH_PROCESS({
    loc::Localize& store = loc::Localize::instance();
    loc::TransMap early;
    store.setLocales({"zzlazy"}, &early);
    EXPECT_EQ(loc::translateIfPresent("zzlazy_a", false), nullptr);

    lazyCatalogue.use();
    // A map built before the registration sees the texts on its next lookup.
    EXPECT_STREQ(loc::translateIfPresent("zzlazy_a", false), "catalogue a");
    // A later registration of the same pair does not replace the catalogue's.
    store.add("zzlazy", "zzlazy_b", "direct");
    EXPECT_STREQ(lookup("zzlazy", "zzlazy_b"), "catalogue b");
    // A file text replaces the compiled-in one, also in a locale whose rows
    // were not looked at before.
    store.setFileTranslation("zzlazy2", "zzlazy_b", "from file");
    EXPECT_STREQ(lookup("zzlazy2", "zzlazy_b"), "from file");
    EXPECT_STREQ(lookup("zzlazy2", "zzlazy_a"), "second a");
    lazyCatalogue.use();
    EXPECT_STREQ(lookup("zzlazy2", "zzlazy_b"), "from file");
  });
}

TEST(Catalogue, LibraryCataloguesAreRegisteredBeforeMain) {
  // The static registration already ran; calling again is cheap and harmless.
  EXPECT_NE(lookup("de", "loc_period_day_sing"), nullptr);
  loc::registerTranslations();
  EXPECT_STREQ(lookup("de", "loc_period_day_sing"), "%D Tag");
}

TEST(Catalogue, LocCatalogueIsCompleteInFiveLanguages) {
  loc::testing::SameAsEnglish same;
  for (const char* locale : {"de", "es", "fr", "pt"}) {
    same.insert({locale, "loc_timedate_separator"});
    same.insert({locale, "loc_timezone_separator"});
  }
  // Unit symbols are the same outside French, which counts in octets.
  for (const char* locale : {"de", "es", "pt"}) {
    for (const char* key : {"loc_byterate_gibi_many", "loc_byterate_gibi_sing", "loc_byterate_kibi_many",
                            "loc_byterate_kibi_sing", "loc_byterate_mebi_many", "loc_byterate_mebi_sing",
                            "loc_bytesize_gibi_decimal", "loc_bytesize_kibi_decimal",
                            "loc_bytesize_mebi_decimal", "loc_bytesize_tebi_decimal"})
      same.insert({locale, key});
  }
  for (const char* locale : {"es", "pt"}) {
    for (const char* key : {"loc_byterate_unit_many", "loc_byterate_unit_sing", "loc_bytesize_unit_many",
                            "loc_bytesize_unit_sing"})
      same.insert({locale, key});
  }
  same.insert({"fr", "loc_period_minute_many"});
  same.insert({"fr", "loc_period_minute_sing"});
  loc::testing::checkCatalogue("loc_", same, 27);
}

}  // namespace
