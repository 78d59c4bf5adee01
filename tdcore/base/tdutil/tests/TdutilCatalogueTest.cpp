/*
 * Tests for the tdutil translation catalogue. Each test first registers the translations. The
 * tests then check the catalogue for the "tdutil_" keys, look up edit-menu texts under several
 * locales, and confirm that a second registration leaves the German texts as they were.
 */
#include "tdutil/TdutilCatalogue.h"

#include <gtest/gtest.h>

#include "loc/Localize.h"
#include "loc/TransMap.h"
#include "loc/tests/CatalogueCheck.h"

namespace {

TEST(TdutilCatalogue, IsCompleteInFiveLanguages) {
  tdutil::registerTranslations();
  loc::testing::checkCatalogue("tdutil_", {}, 8);
}

TEST(TdutilCatalogue, TranslatesTheEditMenu) {
  tdutil::registerTranslations();
  loc::TransMap map;
  loc::Localize::instance().setLocales({"fr"}, &map);
  EXPECT_STREQ(LOC_TR("tdutil_editmenu_select_all"), "Tout sélectionner");
  loc::Localize::instance().setLocales({"de"}, &map);
  EXPECT_STREQ(LOC_TR("tdutil_editmenu_copy"), "Kopieren");
  loc::Localize::instance().setLocales({"pt_BR"}, &map);
  EXPECT_STREQ(LOC_TR("tdutil_editmenu_paste"), "Colar");
  // An unknown locale falls back to the English text.
  loc::Localize::instance().setLocales({"xx"}, &map);
  EXPECT_STREQ(LOC_TR("tdutil_editmenu_select_all"), "Select All");
}

TEST(TdutilCatalogue, SecondRegistrationAddsNothing) {
  tdutil::registerTranslations();
  auto before = loc::testing::catalogueTexts("de", "tdutil_");
  tdutil::registerTranslations();
  EXPECT_EQ(loc::testing::catalogueTexts("de", "tdutil_"), before);
}

}  // namespace
