// Locale choice at start-up and on changes of "Locale". Each test runs in a
// fresh process: the environment locale is read once per process and the
// process TransMap lives until exit.
#include <gtest/gtest.h>

#include <cstdlib>

#include "loc/LocaleSetter.h"
#include "loc/Localize.h"
#include "loc/OsLocale.h"
#include "loc/TransMap.h"
#include "plat/LogCapture.h"
#include "FreshProcess.h"

namespace {

// Fresh-process tests in this fixture use the threadsafe death-test style, which runs each child
// as a newly started test binary.
class UpdateLocales : public ::testing::Test {
protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

using List = std::vector<std::string>;

// LANG and LC_MESSAGES are cleared so that LC_ALL and LANGUAGE alone make up the environment; a
// null language unsets LANGUAGE.
void setEnvironment(const char* lcAll, const char* language) {
  unsetenv("LANG");
  unsetenv("LC_MESSAGES");
  setenv("LC_ALL", lcAll, 1);
  if (language)
    setenv("LANGUAGE", language, 1);
  else
    unsetenv("LANGUAGE");
}

std::vector<std::string> linesWith(const plat::LogCapture& capture, const std::string& start) {
  std::vector<std::string> found;
  for (const std::string& text : capture.texts()) {
    // rfind with start position 0 matches only at the beginning, so this is a prefix test.
    if (text.rfind(start, 0) == 0)
      found.push_back(text);
  }
  return found;
}

// With no Locale parameter and a "C" environment the preference is "en_US". The TransMap follows
// each territory locale with its bare language, and LANGUAGE is set to the preference.
TEST_F(UpdateLocales, EmptyLocaleInTheCLocaleGivesEnglish) {
  IN_FRESH_PROCESS({
    setEnvironment("C", nullptr);
    loc::Localize& store = loc::Localize::instance();
    store.init({});
    EXPECT_EQ(store.preferences(), (List{"en_US"}));
    EXPECT_EQ(loc::processLocale().name, "C.UTF-8");
    EXPECT_EQ(loc::processLocale().charset, loc::CharsetUtf8);
    EXPECT_STREQ(std::getenv("LANGUAGE"), "en_US");
    EXPECT_EQ(loc::TransMap::process().locales(), (List{"en_US", "en"}));
  });
}

// LANGUAGE "de:en" is read with the LC_ALL territory, so "de" becomes "de_AT", and "de_AT" is then
// put in front of LANGUAGE.
TEST_F(UpdateLocales, EnvironmentChoosesWhenLocaleIsEmpty) {
  IN_FRESH_PROCESS({
    setEnvironment("de_AT.UTF-8", "de:en");
    loc::Localize& store = loc::Localize::instance();
    store.init({});
    EXPECT_EQ(store.preferences(), (List{"de_AT", "en_US"}));
    EXPECT_EQ(loc::processLocale().name, "de_AT.UTF-8");
    EXPECT_STREQ(std::getenv("LANGUAGE"), "de_AT:de:en");
    EXPECT_STREQ(LOC_TR_RAW("loc_period_day_sing"), "%D Tag");
  });
}

// The parameter "de" expands to "de_DE" and "en_US" is appended. "Locales" and the TransMap update
// are each logged once per change. "de_DE" yields the same list, so nothing happens. "pt:fr_CA"
// expands "pt" to "pt_BR" and keeps "fr_CA" as given.
TEST_F(UpdateLocales, LocaleParameterChoosesAndIsLoggedOnce) {
  IN_FRESH_PROCESS({
    setEnvironment("C", "fr:de");
    loc::Localize& store = loc::Localize::instance();
    EXPECT_TRUE(loc::localeParameter().setParam("de", 10));
    plat::LogCapture capture("Localize", 110);
    store.init({});
    EXPECT_EQ(store.preferences(), (List{"de_DE", "en_US"}));
    EXPECT_EQ(store.localesString(), "de_DE:en_US");
    EXPECT_EQ(loc::TransMap::process().locales(), (List{"de_DE", "de", "en_US", "en"}));
    EXPECT_EQ(loc::processLocale().name, "de_DE.UTF-8");
    EXPECT_STREQ(std::getenv("LANGUAGE"), "de_DE:fr:de");
    EXPECT_EQ(linesWith(capture, "Locales"), (std::vector<std::string>{"Locales de_DE:en_US"}));
    EXPECT_EQ(linesWith(capture, "Updating process TransMap").size(), 1u);
    EXPECT_STREQ(LOC_TR("loc_time_tomorrow"), "morgen");
    EXPECT_EQ(loc::currentLocales(), "de_DE:en_US");

    // The same list again changes nothing and logs nothing.
    capture.clear();
    EXPECT_TRUE(loc::localeParameter().setParam("de_DE", 30));
    EXPECT_TRUE(linesWith(capture, "Locales").empty());
    EXPECT_TRUE(linesWith(capture, "Updating").empty());
    EXPECT_STREQ(std::getenv("LANGUAGE"), "de_DE:fr:de");

    EXPECT_TRUE(loc::localeParameter().setParam("pt:fr_CA", 30));
    EXPECT_EQ(store.preferences(), (List{"pt_BR", "fr_CA", "en_US"}));
    EXPECT_EQ(loc::processLocale().name, "pt_BR.UTF-8");
    EXPECT_STREQ(LOC_TR("loc_time_tomorrow"), "amanhã");
    EXPECT_EQ(linesWith(capture, "Locales"), (std::vector<std::string>{"Locales pt_BR:fr_CA:en_US"}));
  });
}

// "xx" gets no territory and has no OS support, so the refusal is logged and the OS locale falls
// to the next accepted name, "de_CH"; German texts come through the "de" fallback in the TransMap.
TEST_F(UpdateLocales, ExplicitTerritoryStaysAndUnsupportedLocalesFallBack) {
  IN_FRESH_PROCESS({
    setEnvironment("C", nullptr);
    loc::Localize& store = loc::Localize::instance();
    store.init({});
    plat::LogCapture capture("Localize", 30);
    loc::localeParameter().setParam("xx:de_CH", 10);
    EXPECT_EQ(store.preferences(), (List{"xx", "de_CH", "en_US"}));
    EXPECT_EQ(loc::TransMap::process().locales(), (List{"xx", "de_CH", "de", "en_US", "en"}));
    EXPECT_EQ(loc::processLocale().name, "de_CH.UTF-8");
    EXPECT_TRUE(capture.contains("No OS support for locale \"xx\""));
    EXPECT_STREQ(LOC_TR("loc_time_yesterday"), "gestern");
  });
}

}  // namespace
