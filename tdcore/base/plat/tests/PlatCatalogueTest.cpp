/*
 * Checks the plat message catalogue: that it is complete once registered, that the usage text
 * keeps its line shape in each language, and that LOC_TR follows the locale set through Localize.
 */
#include "plat/PlatCatalogue.h"

#include <gtest/gtest.h>

#include "loc/Localize.h"
#include "loc/TransMap.h"
#include "loc/tests/CatalogueCheck.h"

namespace {

TEST(PlatCatalogue, IsCompleteInFiveLanguages) {
  // The translations must be registered before the catalogue can be checked.
  plat::registerTranslations();
  loc::testing::checkCatalogue("plat_", {}, 19);
}

TEST(PlatCatalogue, UsageTextKeepsItsFourLines) {
  std::map<std::string, std::string> english = loc::testing::catalogueTexts("en", "plat_");
  EXPECT_EQ(english["plat_configuration_param_usage"],
            "Parameters can be turned on with -<param> or off with -<param>=0\n"
            "Values can be specified as -<param> <value>\n"
            "Other valid forms are <param>=<value> -<param>=<value> --<param>=<value>\n"
            "Names are case-insensitive.  Valid parameters are listed below.");
  // Each translation must have exactly three newlines and no trailing one, so it prints as the
  // same four lines as the English text.
  for (const char* locale : {"de", "es", "fr", "pt"}) {
    std::string text = loc::testing::catalogueTexts(locale, "plat_")["plat_configuration_param_usage"];
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << locale;
    EXPECT_NE(text.back(), '\n') << locale;
  }
}

TEST(PlatCatalogue, TranslatesThroughTheThreadLocales) {
  loc::TransMap map;
  loc::Localize::instance().setLocales({"de_DE"}, &map);
  EXPECT_STREQ(LOC_TR("plat_usage_label"), "Verwendung:");
  loc::Localize::instance().setLocales({"pt_BR"}, &map);
  EXPECT_STREQ(LOC_TR("plat_usage_label"), "Uso:");
  // An unknown locale falls back to the English text.
  loc::Localize::instance().setLocales({"xx"}, &map);
  EXPECT_STREQ(LOC_TR("plat_usage_label"), "Usage:");
}

}  // namespace
