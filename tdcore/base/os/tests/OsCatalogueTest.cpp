/*
 * Checks the os module's translation catalogue: after registerTranslations, each key family is
 * checked on its own. The second test pins some English texts, placeholders included.
 */
#include "os/OsCatalogue.h"

#include <gtest/gtest.h>

#include "loc/tests/CatalogueCheck.h"

namespace {

TEST(OsCatalogue, IsCompleteInFiveLanguages) {
  os::registerTranslations();
  // By key family, so that keys other tests add under "os_" do not count.
  loc::testing::checkCatalogue("os_blankscreen_", {}, 8);
  loc::testing::checkCatalogue("os_launch", {}, 3);
  loc::testing::checkCatalogue("os_logdestsyslog_", {}, 1);
  loc::testing::checkCatalogue("os_websocket_", {}, 1);
}

TEST(OsCatalogue, KeepsTheEnglishTexts) {
  // Reads every English text whose key starts with "os_". A key that is absent reads as an empty
  // string through operator[], so its check fails instead of crashing.
  std::map<std::string, std::string> english = loc::testing::catalogueTexts("en", "os_");
  EXPECT_EQ(english["os_blankscreen_err_cannot_load"], "Can't load file \u2014 check it still exists at its saved location.");
  EXPECT_EQ(english["os_blankscreen_user_line_fmt"], "%1$S  connected from: %2$S");
  EXPECT_EQ(english["os_launchprocess_title_fmt"], "%1$S - %2$S password required");
  EXPECT_EQ(english["os_launchwithpipe_elevate_cancelled"], "Elevation cancelled or not supported.");
}

}  // namespace
