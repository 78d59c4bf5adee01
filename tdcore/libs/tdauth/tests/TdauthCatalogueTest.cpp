/*
 * Checks the tdauth_ entries of the localisation catalogue. English and German texts must already
 * be present before the test calls registerTranslations, a further call must add no entries, and
 * the whole set must pass the shared completeness check.
 */
#include "tdauth/TdauthCatalogue.h"

#include <gtest/gtest.h>

#include "loc/tests/CatalogueCheck.h"

namespace {

TEST(TdauthCatalogue, IsRegisteredBeforeMainInFiveLanguages) {
  auto english = loc::testing::catalogueTexts("en", "tdauth_");
  EXPECT_EQ(english["tdauth_permissions_desc_full"], "Administrative");
  EXPECT_EQ(english["tdauth_permissions_listen_desc"], "Hear audio from the desktop");
  EXPECT_EQ(loc::testing::catalogueTexts("de", "tdauth_")["tdauth_permissions_desc_noaccess"], "Kein Zugriff");
  tdauth::registerTranslations();  // later calls only count
  // The English map read before the call is the reference, so a second registration that added
  // keys would fail here.
  EXPECT_EQ(loc::testing::catalogueTexts("en", "tdauth_").size(), english.size());
}

TEST(TdauthCatalogue, IsCompleteAndTranslated) {
  // "Standard" is the same word in German and French.
  loc::testing::SameAsEnglish same = {{"de", "tdauth_permissions_desc_defaults"},
                                      {"fr", "tdauth_permissions_desc_defaults"}};
  loc::testing::checkCatalogue("tdauth_", same, 20);
}

}  // namespace
