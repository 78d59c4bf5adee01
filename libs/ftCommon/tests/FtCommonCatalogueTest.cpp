/*
 * Tests the ftCommon catalogue through the loc test helpers: the key table under the "ft" prefix,
 * the permission description in five locales, and that registering again changes nothing.
 */
#include "ftCommon/FtCommonCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loc/tests/CatalogueCheck.h"

namespace {

// Every key of the catalogue (12), in registration order.
const std::vector<std::string> kKeys = {
    "ftCommon_audit_created_dir", "ftCommon_audit_deleted_path", "ftCommon_audit_downloaded_files",
    "ftCommon_audit_downloaded_files_cancelled", "ftCommon_audit_downloaded_files_failed",
    "ftCommon_audit_renamed_path", "ftCommon_audit_uploaded_files", "ftCommon_audit_uploaded_files_cancelled",
    "ftCommon_audit_uploaded_files_failed", "ftCommon_client_param_sharefiles", "ftCommon_param_sharefiles",
    "ft_permission_desc",
};

TEST(FtCommonCatalogue, HoldsEveryKeyInEveryLanguage) {
  loc::testing::checkCatalogueTable("ft", kKeys, {});
}

TEST(FtCommonCatalogue, DescribesThePermissionLetter) {
  const std::pair<const char*, const char*> expected[] = {
      {"de", "Dateien in beide Richtungen übertragen"},
      {"es", "Transferir archivos en cualquier dirección"},
      {"fr", "Transférer des fichiers dans les deux sens"},
      {"en", "Transfer files in either direction"},
      {"pt", "Transferir arquivos em qualquer direção"},
  };
  // Indexing the returned std::map yields an empty text for a missing key, so the comparison fails
  // rather than throwing; the locale is streamed in to name the failing case.
  for (const auto& [locale, text] : expected)
    EXPECT_EQ(loc::testing::catalogueTexts(locale, "ft_permission_desc")["ft_permission_desc"], text) << locale;
}

TEST(FtCommonCatalogue, RegistersOnlyOnce) {
  // The snapshot is taken before two explicit calls; equality afterwards means neither call added,
  // removed or changed a German text.
  std::map<std::string, std::string> before = loc::testing::catalogueTexts("de", "ft");
  ftCommon::registerTranslations();
  ftCommon::registerTranslations();
  EXPECT_EQ(loc::testing::catalogueTexts("de", "ft"), before);
}

}  // namespace
