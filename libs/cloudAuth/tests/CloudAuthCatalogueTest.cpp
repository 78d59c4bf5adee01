/*
 * Checks the cloud authentication translation catalogue against kKeys, pins a few add-dialog texts
 * in German and English, and requires the display-name refusal to quote both ',' and ':' in each
 * of five locales. It also checks that registering the catalogue again leaves its texts as they
 * were.
 */
#include "cloudAuth/CloudAuthCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loc/tests/CatalogueCheck.h"

namespace {

// Every key of the catalogue (16), in registration order.
const std::vector<std::string> kKeys = {
    "cloudauth_cloudsso_add_btn", "cloudauth_cloudsso_add_btn_tip", "cloudauth_cloudsso_dialog_displayname",
    "cloudauth_cloudsso_dialog_groupuuid", "cloudauth_cloudsso_dialog_invalid_displayname",
    "cloudauth_cloudsso_dialog_invalid_uuid", "cloudauth_cloudsso_dialog_title", "cloudauth_cloudsso_remove_btn",
    "cloudauth_cloudsso_remove_btn_tip", "cloudauth_param_cloudauthgrouppermissions", "cloudauth_status_aborting",
    "cloudauth_status_getting_token", "cloudauth_status_refreshing_credentials", "cloudauth_status_requesting_token",
    "cloudauth_status_waiting_for_server", "cloudauth_suimodulecloudauth_optsec",
};

// kKeys is checked under the prefix "cloudauth_", so a key added to or dropped from the catalogue
// must also change kKeys.
TEST(CloudAuthCatalogue, HoldsEveryKeyInEveryLanguage) {
  loc::testing::checkCatalogueTable("cloudauth_", kKeys, {});
}

TEST(CloudAuthCatalogue, AddDialogTexts) {
  std::map<std::string, std::string> de = loc::testing::catalogueTexts("de", "cloudauth_cloudsso_");
  EXPECT_EQ(de["cloudauth_cloudsso_dialog_title"], "IdP-Gruppe hinzuf\u00fcgen");
  std::map<std::string, std::string> en = loc::testing::catalogueTexts("en", "cloudauth_cloudsso_");
  EXPECT_EQ(en["cloudauth_cloudsso_dialog_invalid_uuid"],
            "Please enter a valid UUID (e.g. 550e8400-e29b-41d4-a716-446655440000).");
}

// The search is for the quoted forms "','" and "':'", so a translation that drops either
// character, or its quotes, fails for that locale; the locale and the whole text are printed.
TEST(CloudAuthCatalogue, RefusedDisplayNameBannerNamesBothCharacters) {
  for (const char* locale : {"de", "es", "fr", "en", "pt"}) {
    std::string text =
        loc::testing::catalogueTexts(locale, "cloudauth_cloudsso_")["cloudauth_cloudsso_dialog_invalid_displayname"];
    EXPECT_NE(text.find("','"), std::string::npos) << locale << ": " << text;
    EXPECT_NE(text.find("':'"), std::string::npos) << locale << ": " << text;
  }
}

// The catalogue is already in use, so two more calls must add, change or duplicate nothing in the
// German texts.
TEST(CloudAuthCatalogue, RegistersOnlyOnce) {
  std::map<std::string, std::string> before = loc::testing::catalogueTexts("de", "cloudauth_");
  cloudAuth::registerTranslations();
  cloudAuth::registerTranslations();
  EXPECT_EQ(loc::testing::catalogueTexts("de", "cloudauth_"), before);
}

}  // namespace
