/*
 * Checks the extra permission letters the app adds to the shared registry. A second registration
 * must add nothing, and the letters must sit after the built-in ones in a fixed order. Each letter
 * must carry its translated description and exactly one configuration parameter, and take its
 * place in the f, d and v presets.
 */
#include "wylpermissionscreator/FeatureLetters.h"

#include <gtest/gtest.h>

#include <string>

#include "chat/ChatCatalogue.h"
#include "ftCommon/FtCommonCatalogue.h"
#include "loc/Localize.h"
#include "print/PrintCatalogue.h"
#include "screenrecorder/ScreenrecorderCatalogue.h"
#include "tdauth/Permissions.h"
#include "tdauth/TdauthCatalogue.h"

namespace {

// Registers the catalogues at static start-up, before any test runs, so the descriptions looked up
// below resolve.
struct Catalogues {
  Catalogues() {
    tdauth::registerTranslations();
    chat::registerTranslations();
    ftCommon::registerTranslations();
    print::registerTranslations();
    screenrecorder::registerTranslations();
  }
} catalogues;

// The registry's letter codes in registration order, one character per definition.
std::string registryLetters() {
  std::string letters;
  for (const tdauth::PermissionDefn& d : tdauth::Permissions::getPermissionDefns())
    letters += d.code;
  return letters;
}

TEST(FeatureLetters, RegisteredOnceBeforeQ) {
  wylpermissionscreator::registerFeatureLetters();
  wylpermissionscreator::registerFeatureLetters();  // no second registration

  // Keeps every letter not among the app's letters; requiring 's' among them shows the built-in
  // set is present.
  std::string builtins;
  for (char c : registryLetters()) {
    if (std::string("lhtrwq").find(c) == std::string::npos)
      builtins += c;
  }
  EXPECT_NE(builtins.find('s'), std::string::npos);
  // The app letters must follow the built-ins with q last. A second registration would add a
  // duplicate run of letters and break the equality.
  std::string expected = builtins + "lhtrwq";
  EXPECT_EQ(registryLetters(), expected);
}

TEST(FeatureLetters, CarryTranslatedDescriptionsGroupsAndParameters) {
  wylpermissionscreator::registerFeatureLetters();
  const struct {
    char code;
    const char* english;
    const char* parameter;
    bool viewOnly;
  } cases[] = {
      {'l', "Hear audio from the desktop", "AudioEnable", true},
      {'h', "Chat with other users", "EnableChat", false},
      {'t', "Transfer files in either direction", "ShareFiles", false},
      {'r', "Print to a local printer", "EnableRemotePrinting", false},
      {'w', "Record the session", "SessionRecordEnable", false},
  };
  for (const auto& c : cases) {
    const tdauth::PermissionDefn* d = tdauth::Permissions::lookupPermissionDefn(c.code);
    ASSERT_NE(d, nullptr) << c.code;
    for (const wylpermissionscreator::FeatureLetter& letter : wylpermissionscreator::kFeatureLetters) {
      if (letter.code == c.code) {
        // The description is compared in whatever locale is active, which shows the definition
        // took its text from the letter's key.
        EXPECT_EQ(d->description, LOC_TR(letter.descriptionKey)) << c.code;
      }
    }
    EXPECT_EQ(d->parameterNames, std::vector<std::string>{c.parameter}) << c.code;
    // Only 'l' is marked viewOnly, so the v preset must allow audio alone, while f and d allow all
    // five letters.
    EXPECT_EQ(tdauth::Permissions("f").getSlot(c.code), tdauth::Permissions::kAllowed) << c.code;
    EXPECT_EQ(tdauth::Permissions("d").getSlot(c.code), tdauth::Permissions::kAllowed) << c.code;
    EXPECT_EQ(tdauth::Permissions("v").getSlot(c.code) == tdauth::Permissions::kAllowed, c.viewOnly) << c.code;
  }
  // The test runs in whatever locale the environment gives; the English
  // texts are checked through the store.
  const loc::Localize::KeyMap* english = loc::Localize::instance().keyMap("en");
  ASSERT_NE(english, nullptr);
  for (const auto& c : cases) {
    for (const wylpermissionscreator::FeatureLetter& letter : wylpermissionscreator::kFeatureLetters) {
      if (letter.code == c.code) {
        auto i = english->find(letter.descriptionKey);
        ASSERT_NE(i, english->end()) << letter.descriptionKey;
        // Each English description is pinned word for word for its case's letter.
        EXPECT_STREQ(i->second.text(), c.english);
      }
    }
  }
}

}  // namespace
