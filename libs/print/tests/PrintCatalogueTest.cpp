#include "print/PrintCatalogue.h"

#include <gtest/gtest.h>

#include "loc/Catalogue.h"
#include "loc/Localize.h"
#include "loc/tests/CatalogueCheck.h"

namespace {

TEST(PrintCatalogue, HoldsTheFeatureDescriptionInEveryLanguage) {
  loc::testing::checkCatalogue("print_", {}, 1);
  const std::pair<const char*, const char*> expected[] = {
      {"de", "Auf einem lokalen Drucker drucken"},
      {"es", "Imprimir en una impresora local"},
      {"fr", "Imprimer sur une imprimante locale"},
      {"en", "Print to a local printer"},
      {"pt", "Imprimir em uma impressora local"},
  };
  std::lock_guard<std::recursive_mutex> lock(loc::Localize::mutex());
  for (const auto& [locale, text] : expected) {
    const loc::Localize::KeyMap* keys = loc::Localize::instance().keyMap(locale);
    ASSERT_NE(keys, nullptr) << locale;
    auto i = keys->find("print_permission_desc");
    ASSERT_NE(i, keys->end()) << locale;
    EXPECT_STREQ(i->second.text(), text) << locale;
  }
}

TEST(PrintCatalogue, RegistersOnlyOnce) {
  const loc::Localize::KeyMap* keys = loc::Localize::instance().keyMap("en");
  ASSERT_NE(keys, nullptr);
  const char* before = keys->find("print_permission_desc")->second.text();
  print::registerTranslations();
  print::registerTranslations();
  EXPECT_EQ(keys->find("print_permission_desc")->second.text(), before);
  EXPECT_EQ(loc::testing::catalogueTexts("en", "print_").size(), 1u);
}

}  // namespace
