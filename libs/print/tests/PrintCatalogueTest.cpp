/*
 * Tests the print catalogue through the loc test helpers: the 31-key table under "print_", the
 * permission description per locale, and that repeated registration leaves the German texts
 * unchanged.
 */
#include "print/PrintCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loc/tests/CatalogueCheck.h"

namespace {

// Every key of the catalogue (31), in registration order.
const std::vector<std::string> kKeys = {
    "print_c_param_changeserverdefaultprinter", "print_c_param_enableremoteprinting",
    "print_c_param_scaleprintoutput", "print_coptionsprint_default", "print_coptionsprint_disabled_info",
    "print_coptionsprint_enabled", "print_coptionsprint_enabled_default_info", "print_coptionsprint_enabled_info",
    "print_coptionsprint_no_default_info", "print_coptionsprint_title", "print_coptionsprint_unavailable_cups_info",
    "print_optionsprinting_changedefault", "print_optionsprinting_disabled", "print_optionsprinting_enable_change",
    "print_optionsprinting_enabled", "print_optionsprinting_help_default", "print_optionsprinting_help_not_default",
    "print_optionsprinting_title", "print_param_allow_changedefaultprinter", "print_param_enableremoteprinting",
    "print_permission_desc", "print_printerdriver_event_unavailable_desc",
    "print_printerdriver_event_unavailable_sol", "print_printerdriver_event_unavailable_title",
    "print_printerdriver_install_error", "print_progressdlg_cancel", "print_progressdlg_text",
    "print_progressdlg_title", "print_suggested_printer_name", "print_viewer_busy", "print_viewer_failed",
};

TEST(PrintCatalogue, HoldsEveryKeyInEveryLanguage) {
  // Passes the "print_" prefix, the expected keys from kKeys and an empty third argument.
  loc::testing::checkCatalogueTable("print_", kKeys, {});
}

// Each pair holds a locale code and the text expected for print_permission_desc in that locale.
TEST(PrintCatalogue, DescribesThePermissionLetter) {
  const std::pair<const char*, const char*> expected[] = {
      {"de", "Auf einem lokalen Drucker drucken"},
      {"es", "Imprimir en una impresora local"},
      {"fr", "Imprimer sur une imprimante locale"},
      {"en", "Print to a local printer"},
      {"pt", "Imprimir em uma impressora local"},
  };
  // catalogueTexts returns a std::map, so operator[] yields an empty text for a missing key and
  // the comparison fails, naming the locale.
  for (const auto& [locale, text] : expected)
    EXPECT_EQ(loc::testing::catalogueTexts(locale, "print_permission_desc")["print_permission_desc"], text) << locale;
}

TEST(PrintCatalogue, RegistersOnlyOnce) {
  // The snapshot is taken before the two explicit calls below; equality afterwards shows they
  // neither added, removed nor changed a German text.
  std::map<std::string, std::string> before = loc::testing::catalogueTexts("de", "print_");
  print::registerTranslations();
  print::registerTranslations();
  EXPECT_EQ(loc::testing::catalogueTexts("de", "print_"), before);
}

}  // namespace
