#include "ftCommon/FtCommonCatalogue.h"

#include <gtest/gtest.h>

#include "loc/Catalogue.h"
#include "loc/Localize.h"
#include "loc/tests/CatalogueCheck.h"

namespace {

TEST(FtCommonCatalogue, HoldsTheFeatureDescriptionInEveryLanguage) {
  loc::testing::checkCatalogue("ft_", {}, 1);
  const std::pair<const char*, const char*> expected[] = {
      {"de", "Dateien in beide Richtungen übertragen"},
      {"es", "Transferir archivos en cualquier dirección"},
      {"fr", "Transférer des fichiers dans les deux sens"},
      {"en", "Transfer files in either direction"},
      {"pt", "Transferir arquivos em qualquer direção"},
  };
  std::lock_guard<std::recursive_mutex> lock(loc::Localize::mutex());
  for (const auto& [locale, text] : expected) {
    const loc::Localize::KeyMap* keys = loc::Localize::instance().keyMap(locale);
    ASSERT_NE(keys, nullptr) << locale;
    auto i = keys->find("ft_permission_desc");
    ASSERT_NE(i, keys->end()) << locale;
    EXPECT_STREQ(i->second.text(), text) << locale;
  }
}

TEST(FtCommonCatalogue, RegistersOnlyOnce) {
  const loc::Localize::KeyMap* keys = loc::Localize::instance().keyMap("en");
  ASSERT_NE(keys, nullptr);
  const char* before = keys->find("ft_permission_desc")->second.text();
  ftCommon::registerTranslations();
  ftCommon::registerTranslations();
  EXPECT_EQ(keys->find("ft_permission_desc")->second.text(), before);
  EXPECT_EQ(loc::testing::catalogueTexts("en", "ft_").size(), 1u);
}

}  // namespace
