/*
 * Tests the chat catalogue from outside: the full key set per locale, the exact permission
 * description in each of the five locales, and that extra registerTranslations calls leave the
 * registered German texts unchanged.
 */
#include "chat/ChatCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loc/tests/CatalogueCheck.h"

namespace {

// Every key of the catalogue (25), in registration order.
const std::vector<std::string> kKeys = {
    "chat_app_name_r", "chat_auto_launch", "chat_cchatgui_header", "chat_cchatgui_send",
    "chat_cfeaturechat_param_enable", "chat_chatrender_unknown_remote_user", "chat_chatwindowimpl_local_format",
    "chat_chatwindowimpl_menu_options", "chat_chatwindowimpl_menu_tools", "chat_chatwindowimpl_title",
    "chat_cmodulechat_f8menu", "chat_cmodulechat_ti", "chat_optionsdlg_days", "chat_optionsdlg_file_filter",
    "chat_optionsdlg_history", "chat_optionsdlg_keep_history", "chat_optionsdlg_log_browse",
    "chat_optionsdlg_log_browse_title", "chat_optionsdlg_log_file", "chat_optionsdlg_log_history",
    "chat_optionsdlg_messages", "chat_optionsdlg_title", "chat_param_enable", "chat_permission_desc",
    "chat_suimodulechat_mi",
};

TEST(ChatCatalogue, HoldsEveryKeyInEveryLanguage) {
  // The check gets the "chat_" prefix, the 25 expected keys, and six locale/key pairs given as the
  // third argument.
  loc::testing::checkCatalogueTable("chat_", kKeys, {
      {"de", "chat_app_name_r"},
      {"es", "chat_app_name_r"},
      {"fr", "chat_chatwindowimpl_menu_options"},
      {"es", "chat_cmodulechat_f8menu"},
      {"fr", "chat_optionsdlg_messages"},
      {"es", "chat_suimodulechat_mi"},
  });
}

TEST(ChatCatalogue, DescribesThePermissionLetter) {
  // Each text must match, word for word, the corresponding row in ChatCatalogue.cpp.
  const std::pair<const char*, const char*> expected[] = {
      {"de", "Mit anderen Benutzern chatten"},
      {"es", "Chatear con otros usuarios"},
      {"fr", "Discuter avec d'autres utilisateurs"},
      {"en", "Chat with other users"},
      {"pt", "Conversar com outros usuários"},
  };
  // Each lookup is limited to the single key, and the result is indexed by that same key; the
  // streamed locale names the language that failed.
  for (const auto& [locale, text] : expected)
    EXPECT_EQ(loc::testing::catalogueTexts(locale, "chat_permission_desc")["chat_permission_desc"], text) << locale;
}

TEST(ChatCatalogue, RegistersOnlyOnce) {
  // The static registration has already run by now, so this snapshot is the normal registered
  // state of the German "chat_" texts.
  std::map<std::string, std::string> before = loc::testing::catalogueTexts("de", "chat_");
  // Two more calls, compared by whole-map equality, would show any duplicated, dropped or changed
  // text.
  chat::registerTranslations();
  chat::registerTranslations();
  EXPECT_EQ(loc::testing::catalogueTexts("de", "chat_"), before);
}

}  // namespace
