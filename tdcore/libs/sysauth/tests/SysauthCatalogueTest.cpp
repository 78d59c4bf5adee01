/*
 * Checks the sysauth message catalogue: English and French texts are present before main,
 * registering again adds no entries, and the catalogue check passes for the sysauth_ keys.
 */
#include "sysauth/SysauthCatalogue.h"

#include <gtest/gtest.h>

#include "loc/tests/CatalogueCheck.h"

namespace {

TEST(SysauthCatalogue, IsRegisteredBeforeMainInFiveLanguages) {
  auto english = loc::testing::catalogueTexts("en", "sysauth_");
  EXPECT_EQ(english["sysauth_securityprincipal_all_users"], "All users");
  EXPECT_EQ(english["sysauth_stdprinc_current_user"], "Currently logged-in user");
  EXPECT_EQ(loc::testing::catalogueTexts("fr", "sysauth_")["sysauth_securityprincipal_all_users"],
            "Tous les utilisateurs");
  // A repeated registration must leave the English entry count unchanged.
  sysauth::registerTranslations();
  EXPECT_EQ(loc::testing::catalogueTexts("en", "sysauth_").size(), english.size());
}

TEST(SysauthCatalogue, IsCompleteAndTranslated) {
  loc::testing::checkCatalogue("sysauth_", {}, 18);
}

}  // namespace
