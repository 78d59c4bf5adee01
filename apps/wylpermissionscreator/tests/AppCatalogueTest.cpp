/*
 * Checks the program's own translation catalogue. allTexts gathers every text under the
 * application's key prefixes for one locale. The tests compare those sets across five locales, pin
 * the English and German wording, and register twice to see that nothing changes. Each check
 * streams the locale and the key, so a failure names the text that failed.
 */
#include "wylpermissionscreator/AppCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loc/tests/CatalogueCheck.h"
#include "plat/Utf8.h"

namespace {

// std::map::merge leaves a key that is already in texts behind in the source. A key matched by two
// prefixes therefore keeps the first prefix's text, and the result holds each key once.
std::map<std::string, std::string> allTexts(const char* locale) {
  std::map<std::string, std::string> texts;
  for (const char* prefix : {"about_", "edit_", "getconfig_", "replace_", "scheme_", "setconfig_", "update_",
                             "wylpermissionscreator_"})
    texts.merge(loc::testing::catalogueTexts(locale, prefix));
  return texts;
}

TEST(AppCatalogue, HoldsEveryKeyInEveryLanguage) {
  const std::vector<std::string> keys = {
      "about_link",       "edit_permissions",   "getconfig_failed", "replace_unreadable_value",
      "scheme_cloud_sso", "scheme_label",       "scheme_system",    "setconfig_failed",
      "update_text_button", "update_ui_button", "update_ui_invalid_string", "wylpermissionscreator_app_name_r",
  };

  std::map<std::string, std::string> english = allTexts("en");
  // Equal sizes mean the English catalogue has no key under these prefixes beyond the twelve
  // listed.
  EXPECT_EQ(english.size(), keys.size());
  for (const char* locale : {"de", "es", "fr", "en", "pt"}) {
    std::map<std::string, std::string> texts = allTexts(locale);
    EXPECT_EQ(texts.size(), keys.size()) << locale;
    for (const std::string& key : keys) {
      ASSERT_EQ(texts.count(key), 1u) << locale << " " << key;
      const std::string& text = texts[key];
      const std::string& en = english[key];
      EXPECT_TRUE(plat::isValidUtf8(text.c_str())) << locale << " " << key;
      // Mnemonics and literal ampersands survive translation.
      EXPECT_EQ(loc::testing::mnemonicCount(text), loc::testing::mnemonicCount(en)) << locale << " " << key;
      EXPECT_EQ(text.find("&&") != std::string::npos, en.find("&&") != std::string::npos) << locale << " " << key;
      // Trailing blanks must match too. getconfig_failed ends in a space in English, so every
      // translation must end in one as well, because the display is joined right after it.
      EXPECT_EQ(text.back() == ' ', en.back() == ' ') << locale << " " << key;
      // English is compared with itself, so it is checked only for form, not for being translated.
      if (std::string(locale) == "en")
        continue;
      // Every other text must differ from English, which catches keys left untranslated. Only the
      // product name must stay identical.
      if (key == "wylpermissionscreator_app_name_r")
        EXPECT_EQ(text, en) << "the product name is the same everywhere";
      else
        EXPECT_NE(text, en) << locale << " " << key;
    }
  }
}

TEST(AppCatalogue, EnglishAndGermanTexts) {
  const struct {
    const char* key;
    const char* english;
    const char* german;
  } cases[] = {
      {"about_link", "About", "Info"},
      {"edit_permissions", "Permissions Parameter:", "Berechtigungsparameter:"},
      {"getconfig_failed", "Failed to get permissions from server on display: ",
       "Fehler beim Abfragen von Berechtigungen von angezeigtem Server: "},
      {"replace_unreadable_value", "The current permissions value could not be read. Replace it with the list shown?",
       "Der aktuelle Berechtigungswert konnte nicht gelesen werden. Durch die angezeigte Liste ersetzen?"},
      {"scheme_cloud_sso", "Single Sign-on (IdP via Tandoro Services)", nullptr},
      {"scheme_label", "Authentication scheme:", "Authentifizierungsschema:"},
      {"scheme_system", "System authentication", "Systemauthentifizierung"},
      {"setconfig_failed", "Failed to set permissions for server on display:", nullptr},
      {"update_text_button", "Refresh &Parameter", "&Parameter aktualisieren"},
      {"update_ui_button", "Refresh &Users && Groups", "&Benutzer && Gruppen aktualisieren"},
      {"update_ui_invalid_string", "The following string is invalid:", "Die folgende Zeichenfolge ist ungültig:"},
      {"wylpermissionscreator_app_name_r", "WYL\u00ae Permissions Creator", "WYL\u00ae Permissions Creator"},
  };
  std::map<std::string, std::string> english = allTexts("en");
  std::map<std::string, std::string> german = allTexts("de");
  for (const auto& c : cases) {
    EXPECT_EQ(english[c.key], c.english) << c.key;
    // A null German entry leaves that key's German text unchecked; here that applies to
    // scheme_cloud_sso and setconfig_failed.
    if (c.german) {
      EXPECT_EQ(german[c.key], c.german) << c.key;
    }
  }
}

// Registering twice more must leave the French texts exactly as before, so repeated calls add or
// replace nothing.
TEST(AppCatalogue, RegistersOnlyOnce) {
  std::map<std::string, std::string> before = allTexts("fr");
  wylpermissionscreator::registerTranslations();
  wylpermissionscreator::registerTranslations();
  EXPECT_EQ(allTexts("fr"), before);
}

}  // namespace
