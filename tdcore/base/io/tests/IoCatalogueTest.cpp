/*
 * Checks that the io_ translation catalogue is complete and keeps its English texts.
 */
#include "io/IoCatalogue.h"

#include <gtest/gtest.h>

#include "loc/tests/CatalogueCheck.h"

namespace {

TEST(IoCatalogue, IsCompleteInFiveLanguages) {
  io::registerTranslations();
  io::registerTranslations();  // again: only counted
  // Only keys starting with io_ are checked; registering twice above must not change the result.
  loc::testing::checkCatalogue("io_", {}, 22);
}

TEST(IoCatalogue, KeepsTheEnglishTexts) {
  std::map<std::string, std::string> english = loc::testing::catalogueTexts("en", "io_");
  EXPECT_EQ(english["io_error_eai_noname"], "No such host is known");
  EXPECT_EQ(english["io_error_endpoint_badescape"], "Invalid endpoint: incorrect %% escape");
  EXPECT_EQ(english["io_error_proxy_general"], "Unable to connect via %1$S: %2$S");
  EXPECT_EQ(english["io_socks5_connection_type"], "Direct TCP via SOCKS5 proxy %S");
}

}  // namespace
