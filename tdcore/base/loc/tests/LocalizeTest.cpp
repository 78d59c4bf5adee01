/*
 * Tests the process-wide translation store Localize and the per-thread lookup map TransMap,
 * through the LOC_TR macros and the translate functions. Texts are registered per locale and key
 * with add(); setLocales expands a list into a map that looks a key up locale by locale, reading
 * the store's live key maps so later registrations show. Covered are fallback order, first
 * registration winning, missing keys, raw against formatted use, strict-mode aborts, concurrent
 * lookups during registration and nesting of thread maps. The store is shared by every test in the
 * binary, so each test uses its own zzloc_ keys and one runs in a fresh process.
 */
#include "loc/Localize.h"

#include <gtest/gtest.h>

#include <thread>

#include "FreshProcess.h"
#include "loc/ArgList.h"
#include "loc/LocaleSetter.h"
#include "loc/TransMap.h"
#include "plat/LogCapture.h"

namespace {

// Runs the body with the calling thread's TransMap built for `locales`.
class ScopedLocales {
public:
  // map_ is built before the body and so is already the thread's current map when setLocales fills
  // it; it stops being current when this object is destroyed, so scopes must nest.
  explicit ScopedLocales(std::vector<std::string> locales) {
    loc::Localize::instance().setLocales(locales, &map_);
  }
  loc::TransMap& map() { return map_; }

private:
  loc::TransMap map_;
};

// The list de_DE expands to de_DE, de, en_US, en: a key in de gives Deutsch, a key only in en
// gives English, and a de_AT text is not reached.
TEST(Localize, FallsBackThroughTheExpandedLocaleList) {
  loc::Localize& store = loc::Localize::instance();
  store.add("en", "zzloc_only_en", "English only");
  store.add("de", "zzloc_both", "Deutsch");
  store.add("en", "zzloc_both", "English");
  store.add("de_AT", "zzloc_austria", "Servus");
  ScopedLocales de({"de_DE"});
  EXPECT_EQ(de.map().locales(), (std::vector<std::string>{"de_DE", "de", "en_US", "en"}));
  EXPECT_STREQ(LOC_TR("zzloc_only_en"), "English only");
  EXPECT_STREQ(LOC_TR("zzloc_both"), "Deutsch");
  // translateIfPresent gives nullptr, not the key, when no locale of the list has the text.
  EXPECT_EQ(loc::translateIfPresent("zzloc_austria", false), nullptr);
  {
    ScopedLocales at({"de_AT"});
    EXPECT_STREQ(LOC_TR("zzloc_austria"), "Servus");
    EXPECT_STREQ(LOC_TR("zzloc_both"), "Deutsch");
  }
  // The fr map is made inside the de scope and becomes current; with no fr text the lookup falls
  // through to en.
  ScopedLocales fr({"fr_FR"});
  EXPECT_STREQ(LOC_TR("zzloc_both"), "English");
}

// A lookup map keeps the store's key maps, not a copy: a locale of its list
// that gets its first text only later, and a new list, are both seen by the
// next lookup.
TEST(Localize, LookupsFollowLaterTextsAndANewLocaleList) {
  loc::Localize& store = loc::Localize::instance();
  store.add("en", "zzloc_later", "English");
  ScopedLocales scoped({"zzlocnew", "en"});
  EXPECT_STREQ(LOC_TR_RAW("zzloc_later"), "English");
  // zzlocnew had no texts when the map was built, yet the next lookup finds them.
  store.add("zzlocnew", "zzloc_later", "new");
  store.add("zzlocnew", "zzloc_only_new", "only new");
  EXPECT_STREQ(LOC_TR_RAW("zzloc_later"), "new");
  EXPECT_STREQ(LOC_TR("zzloc_only_new"), "only new");
  // Refilling the same map with a new list drops zzlocnew from the lookup.
  store.setLocales({"en"}, &scoped.map());
  EXPECT_STREQ(LOC_TR_RAW("zzloc_later"), "English");
  EXPECT_EQ(loc::translateIfPresent("zzloc_only_new", false), nullptr);
}

// The pointer comparison shows the map hands out the registered array itself, and the second add
// is ignored.
TEST(Localize, FirstRegistrationOfAPairWins) {
  loc::Localize& store = loc::Localize::instance();
  static const char first[] = "first";
  store.add("en", "zzloc_twice", first);
  store.add("en", "zzloc_twice", "second");
  ScopedLocales en({"en_US"});
  EXPECT_EQ(LOC_TR_RAW("zzloc_twice"), first);
}

// A missing key gives back the key pointer and logs at level 0, with "(file:line)" only when a
// file is given; translateIfPresent logs nothing, so two lines are expected.
TEST(Localize, MissingKeyReturnsTheKeyAndLogsTheCaller) {
  plat::LogCapture capture("Localize", 0);
  static const char key[] = "zzloc_never_registered";
  EXPECT_EQ(loc::translate(key, "caller.cpp", 42, false), key);
  EXPECT_EQ(loc::translate(key, nullptr, 0, true), key);
  EXPECT_EQ(loc::translateIfPresent(key, false), nullptr);
  auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, 0);
  EXPECT_EQ(lines[0].source, "Localize");
  EXPECT_EQ(lines[0].text, "Missing translation for \"zzloc_never_registered\" (caller.cpp:42)");
  EXPECT_EQ(lines[1].text, "Missing translation for \"zzloc_never_registered\"");
}

// Two unnumbered %S are rejected: the result doubles each '%' and the log quotes the whole text,
// while the positional "%1$S" formats with no log line.
TEST(Localize, MalformedArgumentTextIsLoggedWithTheWholeText) {
  plat::LogCapture capture("Localize", 0);
  EXPECT_STREQ(loc::formatArgs("a %S and %S", loc::ArgList("x", "y")).c_str(), "a %%S and %%S");
  EXPECT_EQ(capture.texts(), (std::vector<std::string>{"Bad loc string for args - a %S and %S"}));
  capture.clear();
  EXPECT_STREQ(loc::formatArgs("%1$S", loc::ArgList("x")).c_str(), "x");
  EXPECT_TRUE(capture.texts().empty());
}

// LOC_TR reduces "%%" to "%" once and caches the result, so the second call returns the same
// pointer; a text without '%' is returned as registered, and LOC_TR_RAW keeps "%%" every time.
TEST(Localize, FormattedUseReducesDoubledPercentOnce) {
  loc::Localize& store = loc::Localize::instance();
  static const char plain[] = "no directives";
  store.add("en", "zzloc_fmt_percent", "100%% sure");
  store.add("en", "zzloc_fmt_plain", plain);
  store.add("en", "zzloc_raw_percent", "100%% raw");
  ScopedLocales en({"en"});
  const char* once = LOC_TR("zzloc_fmt_percent");
  EXPECT_STREQ(once, "100% sure");
  EXPECT_EQ(LOC_TR("zzloc_fmt_percent"), once);
  // A text without '%' is handed out as registered.
  EXPECT_EQ(LOC_TR("zzloc_fmt_plain"), plain);
  EXPECT_STREQ(LOC_TR_RAW("zzloc_raw_percent"), "100%% raw");
  EXPECT_STREQ(LOC_TR_RAW("zzloc_raw_percent"), "100%% raw");
  // The key map is read under the store's recursive mutex, as the lookups themselves do.
  std::lock_guard<std::recursive_mutex> lock(loc::Localize::mutex());
  const loc::Translation& t = loc::Localize::instance().keyMap("en")->find("zzloc_fmt_percent")->second;
  EXPECT_TRUE(t.owned());
  EXPECT_EQ(t.state(), loc::TR_FORMATTED);
}

using LocalizeDeathTest = ::testing::Test;

// A text's first use fixes it as raw or formatted; the other use then aborts, naming the key for a
// text with '%', and failing an assertion for a text without.
TEST_F(LocalizeDeathTest, UsingOneTextRawAndFormattedIsFatal) {
  loc::Localize::instance().add("en", "zzloc_both_ways", "50%% off");
  loc::Localize::instance().add("en", "zzloc_both_ways2", "plain");
  EXPECT_DEATH(
      {
        ScopedLocales en({"en"});
        LOC_TR("zzloc_both_ways");
        LOC_TR_RAW("zzloc_both_ways");
      },
      "Can't use same string as both raw and formatted - zzloc_both_ways");
  EXPECT_DEATH(
      {
        ScopedLocales en({"en"});
        LOC_TR_RAW("zzloc_both_ways2");
        LOC_TR("zzloc_both_ways2");
      },
      "'\\(raw == \\(state == TR_RAW\\)\\)' failed");
}

// add checks each text for valid UTF-8, and an incomplete multi-byte sequence aborts.
TEST_F(LocalizeDeathTest, BadUtf8InACatalogueIsFatal) {
  EXPECT_DEATH(loc::Localize::instance().add("en", "zzloc_bad", "bad \xC3 text"),
               "isValidUtf8\\(str\\).*Bad UTF-8 in bad");
}

// strictMode is set inside the death block, so only the child process aborts and the parent's
// setting is untouched.
TEST_F(LocalizeDeathTest, StrictModeAbortsOnAMissingKey) {
  EXPECT_DEATH(
      {
        loc::strictMode = true;
        loc::translate("zzloc_strict_missing", "here.cpp", 7, false);
      },
      "Missing translation for \"zzloc_strict_missing\" \\(here.cpp:7\\)\nAborting");
}

TEST_F(LocalizeDeathTest, StrictModeAbortsOnAMalformedArgumentText) {
  EXPECT_DEATH(
      {
        loc::strictMode = true;
        loc::formatArgs("%S and %S", loc::ArgList("a", "b"));
      },
      "Bad loc string for args - %S and %S\nAborting");
}

// Four threads, each under its own setter, look one key up 300 times while this thread adds 200
// keys to de; a wrong text bumps that thread's counter.
TEST(Localize, ThreadsLookUpUnderTheirOwnLocalesConcurrently) {
  loc::Localize& store = loc::Localize::instance();
  const char* locales[] = {"de", "es", "fr", "pt"};
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; t++) {
    threads.emplace_back([&, t] {
      loc::LocaleSetter setter(locales[t]);
      for (int i = 0; i < 300; i++) {
        const char* text = LOC_TR_RAW("loc_period_hour_many");
        // Spanish and Portuguese share the same text for this key.
        std::string expected = t == 0 ? "%D Stunden" : t == 1 ? "%D horas" : t == 2 ? "%D heures" : "%D horas";
        if (expected != text)
          wrong[t]++;
      }
    });
  }
  // Registrations meanwhile make every map rebuild on its next lookup.
  static std::vector<std::string> keys;
  // Reserving stops push_back from moving the strings, so each c_str() given to add stays valid;
  // the vector is static so the keys outlive the test.
  keys.reserve(200);
  for (int i = 0; i < 200; i++)
    keys.push_back("zzloc_concurrent_" + std::to_string(1000 + i));
  for (const std::string& key : keys)
    store.add("de", key.c_str(), "x");
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(wrong, (std::vector<int>{0, 0, 0, 0}));
}

// Empty because no code in this binary chose the store's locales.
TEST(Localize, LocalesStringJoinsThePreferenceList) {
  // Nothing chose locales in this binary.
  EXPECT_EQ(loc::Localize::instance().localesString(), "");
}

// Constructing a TransMap makes it this thread's current map; destroying it makes the previous one
// current again.
TEST(TransMap, ThreadMapsNestAndRestore) {
  loc::TransMap& before = loc::TransMap::current();
  {
    loc::TransMap outer;
    EXPECT_EQ(&loc::TransMap::current(), &outer);
    {
      loc::TransMap inner;
      EXPECT_EQ(&loc::TransMap::current(), &inner);
    }
    EXPECT_EQ(&loc::TransMap::current(), &outer);
  }
  EXPECT_EQ(&loc::TransMap::current(), &before);
}

// The ScopedLocales here changes only this thread; a new thread uses the process map, whose list
// is en_US, en.
TEST(TransMap, OtherThreadsKeepTheProcessMap) {
  loc::Localize::instance().add("de", "zzloc_thread", "Faden");
  loc::Localize::instance().add("en", "zzloc_thread", "thread");
  ScopedLocales de({"de"});
  EXPECT_STREQ(LOC_TR("zzloc_thread"), "Faden");
  const char* other = nullptr;
  std::thread([&] { other = LOC_TR("zzloc_thread"); }).join();
  EXPECT_STREQ(other, "thread");
  EXPECT_TRUE(loc::TransMap::process().isProcess());
  EXPECT_EQ(loc::TransMap::process().locales(), (std::vector<std::string>{"en_US", "en"}));
}

TEST(TransMap, SeesKeysAddedAfterItWasBuilt) {
  // A key of the store stays until the process ends.
  IN_FRESH_PROCESS({
    ScopedLocales en({"en"});
    EXPECT_EQ(loc::translateIfPresent("zzloc_late", false), nullptr);
    loc::Localize::instance().add("en", "zzloc_late", "late");
    EXPECT_STREQ(loc::translateIfPresent("zzloc_late", false), "late");
  });
}

using TransMapDeathTest = ::testing::Test;

// Destroying the outer map while the inner one is current fails the same check as the setter case
// and kills the process.
TEST_F(TransMapDeathTest, DestroyingAnOuterMapFirstIsFatal) {
  EXPECT_DEATH(
      {
        auto outer = std::make_unique<loc::TransMap>();
        loc::TransMap inner;
        outer.reset();
      },
      "thrInst == this");
}

}  // namespace
