#include "loc/Catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Two catalogues in the usual layout (locales in turn, keys in order) and one
// that is not: its rows of a locale are out of order and apart.
constexpr loc::CatalogueRow kFirstRows[] = {
    {"zzq_de", "zzq_a", "de a"},  {"zzq_de", "zzq_c", "de c"},
    {"zzq", "zzq_a", "first a"}, {"zzq", "zzq_c", "first c"},
};
// A locale name that is not the shared literal: its row belongs to the
// locale all the same.
constexpr char kZzqApart[] = "zzq";
constexpr loc::CatalogueRow kSecondRows[] = {
    {"zzq", "zzq_a", "second a"}, {kZzqApart, "zzq_b", "second b"}, {"zzq", "zzq_z", "second z"},
    {"zzr", "zzq_only_r", "r"},
};
constexpr loc::CatalogueRow kScatteredRows[] = {
    {"zzq", "zzq_e", "scattered e"}, {"zzq", "zzq_d", "scattered d"},
    {"zzr", "zzq_x", "r x"},         {"zzq", "zzq_f", "scattered f"},
};
constinit loc::Catalogue firstCatalogue(kFirstRows);
constinit loc::Catalogue secondCatalogue(kSecondRows);
constinit loc::Catalogue scatteredCatalogue(kScatteredRows);

// A lookup adds only the row it needs; the texts are those of adding every
// row, and a locale that only catalogues have texts for is found.
TEST(Catalogue, LookupsFindTheRowsAllRowsWouldGive) {
  IN_FRESH_PROCESS({
    firstCatalogue.use();
    secondCatalogue.use();
    scatteredCatalogue.use();
    loc::Localize& store = loc::Localize::instance();
    loc::TransMap map;
    store.setLocales({"zzq", "zzr"}, &map);
    // A key that is not static: the entry keeps the row's own.
    auto find = [](const char* key) { return loc::translateIfPresent(std::string(key).c_str(), true); };
    EXPECT_EQ(find("zzq_a"), kFirstRows[2].text);
    EXPECT_EQ(find("zzq_b"), kSecondRows[1].text);
    EXPECT_EQ(find("zzq_c"), kFirstRows[3].text);
    EXPECT_EQ(find("zzq_d"), kScatteredRows[1].text);
    EXPECT_EQ(find("zzq_f"), kScatteredRows[3].text);
    EXPECT_EQ(find("zzq_only_r"), kSecondRows[3].text);
    EXPECT_EQ(find("zzq_x"), kScatteredRows[2].text);
    EXPECT_EQ(find("zzq_missing"), nullptr);
    EXPECT_EQ(find("zzq_0"), nullptr);
    EXPECT_EQ(find("zzq_zz"), nullptr);

    // A direct registration of a pair a catalogue has does not replace it.
    store.add("zzq", "zzq_z", "direct");
    store.add("zzq", "zzq_new", "direct new");
    EXPECT_STREQ(find("zzq_z"), "second z");
    EXPECT_STREQ(find("zzq_new"), "direct new");

    // The full view of the locale: every row once, the first one of a pair.
    const loc::Localize::KeyMap* keys = store.keyMap("zzq");
    ASSERT_NE(keys, nullptr);
    std::vector<std::string> seen;
    for (const auto& [key, translation] : *keys)
      seen.push_back(std::string(key) + "=" + translation.text());
    EXPECT_EQ(seen, (std::vector<std::string>{"zzq_a=first a", "zzq_b=second b", "zzq_c=first c",
                                              "zzq_d=scattered d", "zzq_e=scattered e", "zzq_f=scattered f",
                                              "zzq_new=direct new", "zzq_z=second z"}));
    EXPECT_EQ(find("zzq_e"), kScatteredRows[0].text);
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
