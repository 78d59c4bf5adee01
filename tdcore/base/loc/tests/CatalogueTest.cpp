#include "loc/Catalogue.h"

#include <gtest/gtest.h>

#include <cstring>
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
constexpr auto kTestPacked = loc::pack<kTestRows>();
constinit loc::Catalogue testCatalogue(kTestPacked);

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
    EXPECT_EQ(lookup("en", "zzcat_a"), testCatalogue.text(2));
    EXPECT_EQ(lookup("de", "zzcat_b"), testCatalogue.text(1));
    testCatalogue.use();
    EXPECT_EQ(testCatalogue.useCount(), 2);
    EXPECT_STREQ(lookup("en", "zzcat_a"), "en a");
  });
}

constexpr loc::CatalogueRow kLazyRows[] = {
    {"zzlazy", "zzlazy_a", "catalogue a"}, {"zzlazy", "zzlazy_b", "catalogue b"},
    {"zzlazy2", "zzlazy_a", "second a"},   {"zzlazy2", "zzlazy_b", "second b"},
};
constexpr auto kLazyPacked = loc::pack<kLazyRows>();
constinit loc::Catalogue lazyCatalogue(kLazyPacked);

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
// A locale name from an array of its own: its row belongs to the locale all
// the same.
constexpr char kZzqApart[] = "zzq";
constexpr loc::CatalogueRow kSecondRows[] = {
    {"zzq", "zzq_a", "second a"}, {kZzqApart, "zzq_b", "second b"}, {"zzq", "zzq_z", "second z"},
    {"zzr", "zzq_only_r", "r"},
};
constexpr loc::CatalogueRow kScatteredRows[] = {
    {"zzq", "zzq_e", "scattered e"}, {"zzq", "zzq_d", "scattered d"},
    {"zzr", "zzq_x", "r x"},         {"zzq", "zzq_f", "scattered f"},
};
constexpr auto kFirstPacked = loc::pack<kFirstRows>();
constinit loc::Catalogue firstCatalogue(kFirstPacked);
constexpr auto kSecondPacked = loc::pack<kSecondRows>();
constinit loc::Catalogue secondCatalogue(kSecondPacked);
constexpr auto kScatteredPacked = loc::pack<kScatteredRows>();
constinit loc::Catalogue scatteredCatalogue(kScatteredPacked);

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
    EXPECT_EQ(find("zzq_a"), firstCatalogue.text(2));
    EXPECT_EQ(find("zzq_b"), secondCatalogue.text(1));
    EXPECT_EQ(find("zzq_c"), firstCatalogue.text(3));
    EXPECT_EQ(find("zzq_d"), scatteredCatalogue.text(1));
    EXPECT_EQ(find("zzq_f"), scatteredCatalogue.text(3));
    EXPECT_EQ(find("zzq_only_r"), secondCatalogue.text(3));
    EXPECT_EQ(find("zzq_x"), scatteredCatalogue.text(2));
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
    EXPECT_EQ(find("zzq_e"), scatteredCatalogue.text(0));
  });
}

// Packing keeps every row as written, whatever the order of the rows; the
// strings that repeat in the usual layout are stored once.
constexpr loc::CatalogueRow kUsualRows[] = {
    {"de", "zzp_a", "A"},      {"de", "zzp_b", "gleich"}, {"de", "zzp_c", "C"},
    {"en", "zzp_a", "a"},      {"en", "zzp_b", "gleich"}, {"en", "zzp_c", ""},
};
constexpr loc::CatalogueRow kOddRows[] = {
    {"en", "zzp_b", "b"},   {"en", "zzp_a", "a"},           {"de", "zzp_a", "a"},   {"en", "zzp_c", "c"},
    {"de", "", ""},         {"en_GB", "zzp_a", "Größe"},    {"en", "zzp_a", "again"}, {"de", "zzp_b", "zzp_b"},
};
constexpr auto kUsualPacked = loc::pack<kUsualRows>();
constexpr auto kOddPacked = loc::pack<kOddRows>();

template <std::size_t N>
void expectRowsAsWritten(const loc::Catalogue& catalogue, const loc::CatalogueRow (&rows)[N]) {
  ASSERT_EQ(catalogue.size(), N);
  for (std::size_t i = 0; i < N; i++) {
    loc::CatalogueRow row = catalogue.row(i);
    EXPECT_STREQ(row.locale, rows[i].locale) << i;
    EXPECT_STREQ(row.key, rows[i].key) << i;
    EXPECT_STREQ(row.text, rows[i].text) << i;
    EXPECT_EQ(row.locale, catalogue.locale(i));
    EXPECT_EQ(row.key, catalogue.key(i));
    EXPECT_EQ(row.text, catalogue.text(i));
    // Every row of a locale gives the same pointer for its name.
    for (std::size_t j = 0; j < i; j++)
      EXPECT_EQ(std::strcmp(rows[j].locale, rows[i].locale) == 0, catalogue.locale(j) == catalogue.locale(i))
          << j << " " << i;
  }
}

TEST(Catalogue, PackedRowsReadBackAsWritten) {
  const loc::Catalogue usual(kUsualPacked);
  expectRowsAsWritten(usual, kUsualRows);
  const loc::Catalogue odd(kOddPacked);
  expectRowsAsWritten(odd, kOddRows);

  // The second locale's keys, and its text that equals the first's, are the
  // first locale's copies.
  for (std::size_t i = 0; i < 3; i++)
    EXPECT_EQ(usual.key(i), usual.key(i + 3)) << i;
  EXPECT_EQ(usual.text(1), usual.text(4));
  EXPECT_NE(usual.text(0), usual.text(3));
  static_assert(sizeof(kUsualPacked.chars) == sizeof("de") + sizeof("en") + 3 * sizeof("zzp_a") + sizeof("A") +
                                                  sizeof("gleich") + sizeof("C") + sizeof("a") + sizeof(""));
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
