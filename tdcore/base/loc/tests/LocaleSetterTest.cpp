/*
 * Tests LocaleSetter, a scoped object that changes the calling thread's C locale and translation
 * map for a locale list and restores both when it is destroyed. Setters nest: an inner setter
 * without a list reuses the outer one's locale and map, an inner one with a list replaces them
 * until it ends, and destroying an outer setter first aborts. The C side is probed through
 * nl_langinfo, the translation side through TransMap::current() and currentLocales(). Also covered
 * are the per-name locale_t caches, word wrapping that leaves the thread's locale alone,
 * process-wide translation and plural lookup.
 */
#include "loc/LocaleSetter.h"

#include <gtest/gtest.h>
#include <langinfo.h>

#include <thread>

#include "loc/ArgList.h"
#include "loc/Localize.h"
#include "loc/TransMap.h"
#include "plat/LogCapture.h"

namespace {

// The radix character is "." in C and "," in the German locales, which makes it a cheap probe of
// the locale in force on this thread.
std::string radix() { return nl_langinfo(RADIXCHAR); }

TEST(LocaleSetter, RequestedLocalesChangeTheThreadOnly) {
  // Collects the Localize log lines written during the test; they are checked after the setter has
  // ended.
  plat::LogCapture capture("Localize", 110);
  ASSERT_EQ(radix(), ".");
  {
    // The bare language is completed with its default territory and the UTF-8 codeset, giving
    // de_DE.UTF-8.
    loc::LocaleSetter setter("de");
    EXPECT_EQ(setter.name(), "de_DE.UTF-8");
    EXPECT_EQ(setter.charset(), loc::CharsetUtf8);
    EXPECT_EQ(radix(), ",");
    EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
    EXPECT_EQ(loc::TransMap::current().locales(),
              (std::vector<std::string>{"de_DE", "de", "en_US", "en"}));
    // currentLocales reports the list as requested, not the expanded list of the map.
    EXPECT_EQ(loc::currentLocales(), "de");
    std::string otherRadix;
    // A thread started now still sees ".", so the change is limited to the thread that made the
    // setter.
    std::thread([&] { otherRadix = radix(); }).join();
    EXPECT_EQ(otherRadix, ".");
    EXPECT_EQ(loc::LocaleSetter::currentInfo().name, "de_DE.UTF-8");
  }
  EXPECT_EQ(radix(), ".");
  // After the setter ends, the thread is back on the process map and currentInfo reports C with
  // CharsetOther.
  EXPECT_EQ(&loc::TransMap::current(), &loc::TransMap::process());
  EXPECT_EQ(loc::LocaleSetter::currentInfo().name, "C");
  EXPECT_EQ(loc::LocaleSetter::currentInfo().charset, loc::CharsetOther);
  EXPECT_TRUE(capture.contains("setting locale de"));
  EXPECT_TRUE(capture.contains("Updating thread TransMap with locales:"));
  EXPECT_TRUE(capture.contains(" de_DE"));
  EXPECT_TRUE(capture.contains("restoring locale"));
}

TEST(LocaleSetter, InnerSetterWithoutListInheritsTheOuterOne) {
  loc::LocaleSetter outer("fr_CA:de");
  loc::TransMap& outerMap = loc::TransMap::current();
  {
    // No list given: the setter takes over the outer setter's name, charset and map instead of
    // building its own.
    loc::LocaleSetter inner;
    EXPECT_EQ(inner.name(), "fr_CA.UTF-8");
    EXPECT_EQ(inner.charset(), loc::CharsetUtf8);
    EXPECT_EQ(&loc::TransMap::current(), &outerMap);
    EXPECT_EQ(loc::currentLocales(), "fr_CA:de");
    EXPECT_EQ(radix(), ",");
    {
      // The locale name comes from en, not xx, while currentLocales keeps the list as given; the
      // radix turns "." until this scope ends.
      loc::LocaleSetter innermost("xx:en");
      EXPECT_EQ(innermost.name(), "en_US.UTF-8");
      EXPECT_EQ(radix(), ".");
      EXPECT_EQ(loc::currentLocales(), "xx:en");
    }
    EXPECT_EQ(radix(), ",");
  }
  EXPECT_EQ(loc::currentLocales(), "fr_CA:de");
}

TEST(LocaleSetter, WithoutAnyListUsesTheProcessLocale) {
  // An empty list requests nothing, so the name is the process locale's and currentLocales falls
  // back to the store's own list.
  loc::LocaleSetter setter("");
  EXPECT_FALSE(setter.requested());
  EXPECT_EQ(setter.name(), loc::processLocale().name);
  EXPECT_EQ(loc::currentLocales(), loc::Localize::instance().localesString());
}

TEST(LocaleSetter, WordWrapMeasuresInTheOuterLocale) {
  loc::LocaleSetter outer("de");
  // uselocale with a zero argument only queries the thread's locale object, so it can be compared
  // after the wrap.
  locale_t before = uselocale(static_cast<locale_t>(0));
  plat::DString text("ab \u6f22\u5b57 cd ef");
  // With width 7, "ab " plus the two ideographs fill exactly 7 columns; " cd" would reach 10, so
  // the line breaks and the next one starts with the 2-space indent.
  loc::wordWrapInLocale(text, 7, 2);
  // The two ideographs take four columns (six bytes).
  EXPECT_STREQ(text.c_str(), "ab \u6f22\u5b57\n  cd ef");
  EXPECT_EQ(uselocale(static_cast<locale_t>(0)), before);
  EXPECT_EQ(radix(), ",");
}

// The character locale takes the codeset from the name and everything else from C, so the radix is
// "." where the full de_DE locale gives ","; it is cached apart from the full one, and an unknown
// name gives nullptr.
TEST(LocaleHandle, CharacterLocaleHasTheCharacterSetOfTheNameAndTheRestOfC) {
  locale_t characters = loc::cachedCharacterLocale("de_DE.UTF-8");
  ASSERT_NE(characters, nullptr);
  EXPECT_EQ(loc::cachedCharacterLocale("de_DE.UTF-8"), characters);
  EXPECT_NE(characters, loc::cachedLocale("de_DE.UTF-8"));
  EXPECT_STREQ(nl_langinfo_l(CODESET, characters), "UTF-8");
  EXPECT_STREQ(nl_langinfo_l(RADIXCHAR, characters), ".");
  EXPECT_STREQ(nl_langinfo_l(RADIXCHAR, loc::cachedLocale("de_DE.UTF-8")), ",");
  EXPECT_EQ(loc::cachedCharacterLocale("zz_NOWHERE.UTF-8"), nullptr);
}

// translate follows the thread's setter, while translateForProcess keeps using the process map and
// so matches the text fetched before the setter existed.
TEST(LocaleSetter, ProcessTranslationsIgnoreTheThreadsLocales) {
  const std::string process = loc::translate("loc_time_yesterday", __FILE__, __LINE__, false);
  loc::LocaleSetter setter("de");
  EXPECT_STREQ(loc::translate("loc_time_yesterday", __FILE__, __LINE__, false), "gestern");
  EXPECT_EQ(loc::translateForProcess("loc_time_yesterday", __FILE__, __LINE__, false), process);
  EXPECT_NE(process, "gestern");
}

// One locale_t is made per name and handed out again on later calls, for this thread and others.
TEST(LocaleHandle, EachNameIsMadeOnceAndShared) {
  locale_t first = loc::cachedLocale("de_DE.UTF-8");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(loc::cachedLocale("de_DE.UTF-8"), first);
  EXPECT_NE(loc::cachedLocale("fr_FR.UTF-8"), first);
  // A refused name stays refused without asking the C library again.
  EXPECT_EQ(loc::cachedLocale("zz_NOWHERE.UTF-8"), nullptr);
  EXPECT_EQ(loc::cachedLocale("zz_NOWHERE.UTF-8"), nullptr);
  // Setters in turn, and on other threads, run under the one object, which
  // outlives each of them.
  for (int round = 0; round < 2; round++) {
    loc::LocaleSetter setter("de");
    // The setter installs the cached object itself as the thread's locale.
    EXPECT_EQ(uselocale(static_cast<locale_t>(0)), first);
    locale_t other = nullptr;
    std::thread([&] {
      loc::LocaleSetter inThread("de");
      other = uselocale(static_cast<locale_t>(0));
    }).join();
    EXPECT_EQ(other, first);
  }
  // After all setters end the thread is back on C, and the cached object is still the same one.
  EXPECT_EQ(radix(), ".");
  EXPECT_EQ(loc::cachedLocale("de_DE.UTF-8"), first);
}

using LocaleSetterDeathTest = ::testing::Test;

// Destroying the outer setter while the inner one lives fails the check quoted in the regular
// expression and kills the process.
TEST_F(LocaleSetterDeathTest, DestroyingTheOuterSetterFirstIsFatal) {
  EXPECT_DEATH(
      {
        auto outer = std::make_unique<loc::LocaleSetter>("de");
        loc::LocaleSetter inner;
        outer.reset();
      },
      "thrInst == this");
}

// LOC_TR_PLURAL picks the key's variant by the language's rule, then formatArgs puts n into it;
// pt_BR and pt_PT differ only at 0, and "xx" falls back to English.
TEST(TranslatePlural, PicksTheFormOfEachLanguage) {
  struct Case {
    const char* locales;
    long long n;
    const char* expected;
  };
  const Case cases[] = {
      {"fr", 0, "0 jour"},     {"fr", 1, "1 jour"},      {"fr", 2, "2 jours"},
      {"de", 0, "0 Tage"},     {"de", 1, "1 Tag"},       {"en", 1, "1 day"},
      {"en", 0, "0 days"},     {"pt_BR", 0, "0 dia"},    {"pt_PT", 0, "0 dias"},
      {"pt_PT", 1, "1 dia"},   {"es", 5, "5 días"},      {"xx", 1, "1 day"},
      // The territory-less language's texts serve a territory the store lacks.
      {"de_CH", 1, "1 Tag"},
  };
  for (const Case& c : cases) {
    loc::LocaleSetter setter(c.locales);
    const char* text = LOC_TR_PLURAL("loc_period_day", c.n);
    // The count is narrowed to int32_t for the argument list.
    plat::String out = loc::formatArgs(text, loc::ArgList(static_cast<int32_t>(c.n)));
    EXPECT_STREQ(out.c_str(), c.expected) << c.locales << " " << c.n;
  }
}

// A missing variant gives back the very key pointer, and the log line names the caller's file and
// line.
TEST(TranslatePlural, MissingVariantReturnsTheKeyAndIsLogged) {
  plat::LogCapture capture("Localize", 0);
  static const char key[] = "zzplural_missing";
  EXPECT_EQ(loc::translatePlural(key, 2, "p.cpp", 3), key);
  EXPECT_EQ(capture.texts(),
            (std::vector<std::string>{"Missing plural translation for \"zzplural_missing\" (p.cpp:3)"}));
}

}  // namespace
