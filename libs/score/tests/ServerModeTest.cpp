/*
 * Tests the mode queries, case-insensitive parsing, rejection of near-miss names, and translated
 * display names, including the fallback to user mode.
 */
#include "score/ServerMode.h"

#include <gtest/gtest.h>

#include <string>

#include "loc/Localize.h"
#include "plat/Exception.h"

namespace {

// Copies the translated text into a std::string so EXPECT_EQ compares contents rather than
// pointers.
std::string tr(const char* key) { return LOC_TR(key); }

TEST(ServerMode, ProcessRunsInUserMode) {
  EXPECT_EQ(score::currentMode(), score::kUserMode);
  EXPECT_EQ(score::currentMode(), 0);
  EXPECT_STREQ(score::currentModeName(), "user");
  EXPECT_FALSE(score::isServiceMode());
}

TEST(ServerMode, ParsesNamesInAnyCase) {
  const struct {
    const char* name;
    int mode;
  } cases[] = {
      {"user", 0}, {"USER", 0}, {"service", 1}, {"Service", 1}, {"virtual", 2}, {"Virtual", 2}, {"vIrTuAl", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(score::parseMode(c.name), c.mode) << c.name;
    EXPECT_TRUE(score::isModeName(c.name)) << c.name;
  }
}

TEST(ServerMode, RejectsOtherNames) {
  // Each near miss must fail isModeName and make parseMode throw "Bad mode name"; a parse that
  // returns instead records a failure.
  for (const char* name : {"", "users", "service ", " user", "virt", "us\xC3\xA9r", "0"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(score::isModeName(name));
    try {
      score::parseMode(name);
      ADD_FAILURE() << "accepted";
    } catch (const plat::Exception& e) {
      EXPECT_STREQ(e.message(), "Bad mode name");
    }
  }
  EXPECT_FALSE(score::isModeName(nullptr));
  EXPECT_THROW(score::parseMode(nullptr), plat::Exception);
}

TEST(ServerMode, DisplayNamesFallBackToUserMode) {
  EXPECT_EQ(score::modeDisplayName(0), tr("score_mode_user"));
  EXPECT_EQ(score::modeDisplayName(1), tr("score_mode_service"));
  EXPECT_EQ(score::modeDisplayName(2), tr("score_mode_virtual"));
  // 7 and -1 are outside the enum and fall to the default branch, giving the user-mode text.
  EXPECT_EQ(score::modeDisplayName(7), tr("score_mode_user"));
  EXPECT_EQ(score::modeDisplayName(-1), tr("score_mode_user"));
}

TEST(ServerMode, DisplayNamesInEnglish) {
  // These literals match the en rows, so this test assumes English is the active locale.
  EXPECT_STREQ(score::modeDisplayName(0), "User Mode");
  EXPECT_STREQ(score::modeDisplayName(1), "Service Mode");
  EXPECT_STREQ(score::modeDisplayName(2), "Virtual Mode");
  EXPECT_STREQ(score::modeDisplayName(7), "User Mode");
}

}  // namespace
