/*
 * Checks that the translation catalogue under the "zoz_" prefix is complete and holds 16 texts. It
 * also checks that registering again is harmless, and that the about-dialog title formats per
 * locale through the global Localize instance.
 */
#include "zoz/ZozCatalogue.h"

#include <gtest/gtest.h>

#include "loc/ArgList.h"
#include "loc/Localize.h"
#include "loc/TransMap.h"
#include "loc/tests/CatalogueCheck.h"

namespace {

TEST(ZozCatalogue, HoldsEveryKeyInFiveLanguages) {
  loc::testing::checkCatalogue("zoz_",
                               {{"de", "zoz_filedlgtx_name_heading"}, {"de", "zoz_filedlgtx_name_label"}},
                               16);
}

// The French texts are captured before the two extra registrations and must match afterwards.
TEST(ZozCatalogue, SecondRegistrationAddsNothing) {
  auto before = loc::testing::catalogueTexts("fr", "zoz_");
  zoz::registerTranslations();
  zoz::registerTranslations();
  EXPECT_EQ(loc::testing::catalogueTexts("fr", "zoz_"), before);
  EXPECT_EQ(before.size(), 16u);
  EXPECT_EQ(before["zoz_filedlgtx_overwrite"], "Le fichier existe déjà. Souhaitez-vous l'écraser ?");
}

TEST(ZozCatalogue, FormatsTheAboutTitleInTheCurrentLocale) {
  loc::TransMap map;
  struct Case {
    const char* locale;
    const char* title;
  };
  // An unknown locale such as "xx" gives the same title as English.
  for (const Case& c : {Case{"de_DE", "Tool - Info"}, Case{"es", "Tool: Acerca de"}, Case{"fr", "Tool - À propos"},
                        Case{"pt_BR", "Tool - Sobre"}, Case{"en", "Tool - About"}, Case{"xx", "Tool - About"}}) {
    loc::Localize::instance().setLocales({c.locale}, &map);
    plat::String title = loc::formatArgs(LOC_TR_RAW("zoz_aboutdlg_title_fmt"), loc::ArgList{"Tool"});
    EXPECT_STREQ(title.c_str(), c.title) << c.locale;
  }
  // Restores English so later tests do not inherit the last locale set in the loop.
  loc::Localize::instance().setLocales({"en"}, &map);
}

}  // namespace
