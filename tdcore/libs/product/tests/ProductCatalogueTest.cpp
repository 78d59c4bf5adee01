/*
 * Checks the product translation catalogue: every product key exists in every language, the
 * marked-up information format in each tested locale is a div holding a link whose target is the
 * %S argument, and registering the translations again leaves the German texts unchanged.
 */
#include "product/ProductCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loc/tests/CatalogueCheck.h"

namespace {

TEST(ProductCatalogue, HoldsEveryKeyInEveryLanguage) {
  const std::vector<std::string> keys = {
      "product_about_fmt",          "product_ack_intro", "product_copyright",  "product_further_info",
      "product_info_marked_up_fmt", "product_patents",   "product_trademarks",
  };
  // Compares the product_ keys found across the languages with this list.
  loc::testing::checkCatalogueTable("product_", keys);
  std::map<std::string, std::string> english = loc::testing::catalogueTexts("en", "product_");
  EXPECT_EQ(english["product_about_fmt"], "About %S");
  EXPECT_EQ(english["product_ack_intro"], "For third party acknowledgements see:");
}

TEST(ProductCatalogue, MarkedUpInfoLinksTheAcknowledgementsAddress) {
  for (const char* locale : {"de", "es", "fr", "en", "pt"}) {
    std::string text = loc::testing::catalogueTexts(locale, "product_")["product_info_marked_up_fmt"];
    // rfind with position 0 only matches at the start, so this checks that the text begins with a
    // div opening a link.
    EXPECT_EQ(text.rfind("<div><a href=\"", 0), 0u) << locale << ": " << text;
    EXPECT_NE(text.find("<a href=\"%S\">"), std::string::npos) << locale;
    // Requires at least six characters; the text must end by closing the div.
    EXPECT_EQ(text.substr(text.size() - 6), "</div>") << locale;
  }
  EXPECT_NE(loc::testing::catalogueTexts("en", "product_")["product_info_marked_up_fmt"].find(
                "<div>Click <a href=\"%S\">here</a> for third party acknowledgements.</div>"),
            std::string::npos);
}

TEST(ProductCatalogue, RegistersOnlyOnce) {
  std::map<std::string, std::string> before = loc::testing::catalogueTexts("de", "product_");
  // Called twice after the catalogue is already registered; the texts must stay as they were.
  product::registerTranslations();
  product::registerTranslations();
  EXPECT_EQ(loc::testing::catalogueTexts("de", "product_"), before);
}

}  // namespace
