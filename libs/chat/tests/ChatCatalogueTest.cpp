#include "chat/ChatCatalogue.h"

#include <gtest/gtest.h>

#include "loc/Catalogue.h"
#include "loc/Localize.h"
#include "loc/tests/CatalogueCheck.h"

namespace {

TEST(ChatCatalogue, HoldsTheFeatureDescriptionInEveryLanguage) {
  loc::testing::checkCatalogue("chat_", {}, 1);
  const std::pair<const char*, const char*> expected[] = {
      {"de", "Mit anderen Benutzern chatten"},
      {"es", "Chatear con otros usuarios"},
      {"fr", "Discuter avec d'autres utilisateurs"},
      {"en", "Chat with other users"},
      {"pt", "Conversar com outros usuários"},
  };
  std::lock_guard<std::recursive_mutex> lock(loc::Localize::mutex());
  for (const auto& [locale, text] : expected) {
    const loc::Localize::KeyMap* keys = loc::Localize::instance().keyMap(locale);
    ASSERT_NE(keys, nullptr) << locale;
    auto i = keys->find("chat_permission_desc");
    ASSERT_NE(i, keys->end()) << locale;
    EXPECT_STREQ(i->second.text(), text) << locale;
  }
}

TEST(ChatCatalogue, RegistersOnlyOnce) {
  const loc::Localize::KeyMap* keys = loc::Localize::instance().keyMap("en");
  ASSERT_NE(keys, nullptr);
  const char* before = keys->find("chat_permission_desc")->second.text();
  chat::registerTranslations();
  chat::registerTranslations();
  EXPECT_EQ(keys->find("chat_permission_desc")->second.text(), before);
  EXPECT_EQ(loc::testing::catalogueTexts("en", "chat_").size(), 1u);
}

}  // namespace
