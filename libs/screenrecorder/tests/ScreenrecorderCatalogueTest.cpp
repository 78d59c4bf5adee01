#include "screenrecorder/ScreenrecorderCatalogue.h"

#include <gtest/gtest.h>

#include "loc/Catalogue.h"
#include "loc/Localize.h"
#include "loc/tests/CatalogueCheck.h"

namespace {

TEST(ScreenrecorderCatalogue, HoldsTheFeatureDescriptionInEveryLanguage) {
  loc::testing::checkCatalogue("screenrecorder_", {}, 1);
  const std::pair<const char*, const char*> expected[] = {
      {"de", "Sitzung aufzeichnen"},
      {"es", "Grabar la sesión"},
      {"fr", "Enregistrer la session"},
      {"en", "Record the session"},
      {"pt", "Grave a sessão"},
  };
  std::lock_guard<std::recursive_mutex> lock(loc::Localize::mutex());
  for (const auto& [locale, text] : expected) {
    const loc::Localize::KeyMap* keys = loc::Localize::instance().keyMap(locale);
    ASSERT_NE(keys, nullptr) << locale;
    auto i = keys->find("screenrecorder_permission_desc");
    ASSERT_NE(i, keys->end()) << locale;
    EXPECT_STREQ(i->second.text(), text) << locale;
  }
}

TEST(ScreenrecorderCatalogue, RegistersOnlyOnce) {
  const loc::Localize::KeyMap* keys = loc::Localize::instance().keyMap("en");
  ASSERT_NE(keys, nullptr);
  const char* before = keys->find("screenrecorder_permission_desc")->second.text();
  screenrecorder::registerTranslations();
  screenrecorder::registerTranslations();
  EXPECT_EQ(keys->find("screenrecorder_permission_desc")->second.text(), before);
  EXPECT_EQ(loc::testing::catalogueTexts("en", "screenrecorder_").size(), 1u);
}

}  // namespace
