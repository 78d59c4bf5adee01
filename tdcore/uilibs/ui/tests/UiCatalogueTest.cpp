/*
 * Checks the catalogue of "ui_" translations: that it is complete across the five languages, that
 * the dialog buttons translate for regional and unknown locales, and that the standard menu titles
 * get distinct mnemonics in each language. The locale is global, so the button test resets it to
 * English when it finishes.
 */
#include "ui/UiCatalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "loc/Localize.h"
#include "loc/TransMap.h"
#include "loc/tests/CatalogueCheck.h"
#include "plat/StrUtil.h"

namespace {

TEST(UiCatalogue, IsCompleteInFiveLanguages) {
  // The catalogue is registered before it is checked.
  ui::registerTranslations();
  loc::testing::checkCatalogue("ui_",
                               {{"es", "ui_button_no"},
                                {"de", "ui_button_ok"},
                                {"fr", "ui_button_ok"},
                                {"pt", "ui_button_ok"},
                                {"de", "ui_wfiledialog_ok"},
                                {"fr", "ui_wfiledialog_ok"},
                                {"pt", "ui_wfiledialog_ok"}},
                               26);
}

TEST(UiCatalogue, TranslatesTheDialogButtons) {
  loc::TransMap map;
  struct Case {
    const char* locale;
    const char* ok;
    const char* cancel;
  };
  // Regional locales such as "de_DE" are expected to use their language's texts, and the unknown
  // "xx" is expected to fall back to English.
  for (const Case& c : {Case{"en", "OK", "Cancel"}, Case{"de_DE", "OK", "Abbrechen"},
                        Case{"es", "Aceptar", "Cancelar"}, Case{"fr_CA", "OK", "Annuler"},
                        Case{"pt_BR", "OK", "Cancelar"}, Case{"xx", "OK", "Cancel"}}) {
    loc::Localize::instance().setLocales({c.locale}, &map);
    EXPECT_STREQ(LOC_TR("ui_button_ok"), c.ok) << c.locale;
    EXPECT_STREQ(LOC_TR("ui_button_cancel"), c.cancel) << c.locale;
  }
  // Puts English back so that later tests do not see the last locale in the loop.
  loc::Localize::instance().setLocales({"en"}, &map);
}

// The five standard menu titles sit side by side on one bar, so within one
// language their mnemonic letters must differ, and each must have one.
TEST(UiCatalogue, MenuTitlesHaveDistinctMnemonicsInEveryLanguage) {
  const char* titles[] = {"ui_menu_file", "ui_menu_edit", "ui_menu_view", "ui_menu_window", "ui_menu_help"};
  for (const char* locale : {"de", "es", "fr", "en", "pt"}) {
    std::set<uint32_t> letters;
    auto texts = loc::testing::catalogueTexts(locale, "ui_menu_");
    for (const char* key : titles) {
      std::string text = texts[key];
      char* pos = nullptr;
      // A null `pos` after the call means the title has no mnemonic, which fails the test for that
      // locale and key.
      uint32_t c = plat::extractMnemonic(text.data(), &pos);
      ASSERT_NE(pos, nullptr) << locale << " " << key;
      // Folds capitals to lower case, so "F" and "f" count as the same mnemonic.
      if (c >= 'A' && c <= 'Z')
        c += 'a' - 'A';
      // insert returns false in `second` when the letter is already used by another title in this
      // language.
      EXPECT_TRUE(letters.insert(c).second) << locale << " " << key << " repeats a mnemonic";
    }
  }
}

}  // namespace
