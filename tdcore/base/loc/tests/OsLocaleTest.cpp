/*
 * Tests the locale helpers in loc/OsLocale.h against the locales the running system accepts.
 * classifyCharset must split a name into base and modifier and class its charset without changing
 * the global C locale. findOsLocale must pick a UTF-8 variant, give the same answers on repeated
 * lookups and leave its output alone on failure. The tests also cover suffix tries, first-choice
 * selection with logged refusals, and how LANGUAGE is merged and read. envLocales reads the
 * environment once per process, so its cases run in gtest child processes; EnvGuard puts LANGUAGE
 * back after tests that change it.
 */
#include "loc/OsLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "plat/LogCapture.h"

namespace {

// Restores an environment variable at the end of a test.
class EnvGuard {
public:
  // Copies the value rather than keeping getenv's pointer, because later setenv calls in the test
  // may overwrite or free that storage.
  explicit EnvGuard(const char* name) : name_(name) {
    const char* value = std::getenv(name);
    had_ = value != nullptr;
    if (had_)
      value_ = value;
  }
  // Restores the state seen at construction: the old value if one existed, otherwise no variable
  // at all, so changes made by one test do not leak into later tests.
  ~EnvGuard() {
    if (had_)
      setenv(name_, value_.c_str(), 1);
    else
      unsetenv(name_);
  }

private:
  // Only the pointer is kept, so the name must outlive the guard; the string literals passed here
  // do.
  const char* name_;
  bool had_;
  std::string value_;
};

// A null value stands for "variable absent", which case tables need to keep apart from an empty
// string.
void setOrUnset(const char* name, const char* value) {
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

// setlocale with a null locale only queries the current setting, so the tests can check that the
// functions under test leave the global locale unchanged.
std::string globalLocale() { return std::setlocale(LC_ALL, nullptr); }

TEST(OsLocale, ClassifiesCharsetsOfInstalledLocales) {
  struct Case {
    const char* name;
    uint32_t charset;
    const char* base;
    const char* modifier;
  };
  // "POSIX" is reported with base "C", and a modifier such as "@euro" is split off. A base the
  // system lacks is classed CharsetOther even when it carries a ".UTF-8" suffix.
  const Case cases[] = {
      {"de_DE.UTF-8", loc::CharsetUtf8, "de_DE", ""},
      {"de_DE", loc::CharsetIso88591, "de_DE", ""},
      {"de_DE.ISO-8859-1", loc::CharsetIso88591, "de_DE", ""},
      {"de_DE@euro", loc::CharsetIso88591, "de_DE", "euro"},
      {"C", loc::CharsetAscii, "C", ""},
      {"POSIX", loc::CharsetAscii, "C", ""},
      {"ja_JP.eucJP", loc::CharsetOther, "ja_JP", ""},
      {"xx_YY.UTF-8", loc::CharsetOther, "xx_YY", ""},
      {"xx_YY.UTF-8@mod", loc::CharsetOther, "xx_YY", "mod"},
  };
  std::string before = globalLocale();
  for (const Case& c : cases) {
    std::string base, modifier;
    EXPECT_EQ(loc::classifyCharset(c.name, base, modifier), c.charset) << c.name;
    EXPECT_EQ(base, c.base) << c.name;
    EXPECT_EQ(modifier, c.modifier) << c.name;
  }
  EXPECT_EQ(globalLocale(), before);
}

TEST(OsLocale, FindsAUtf8VariantAndCachesIt) {
  struct Case {
    const char* name;
    bool found;
    const char* osName;
    uint32_t charset;
  };
  // Bare names gain ".UTF-8", and "C" becomes "C.UTF-8". "de_DE@euro" keeps its modifier and
  // therefore stays ISO-8859-1. An unknown base, or a language with no territory, fails.
  const Case cases[] = {
      {"de_DE", true, "de_DE.UTF-8", loc::CharsetUtf8},
      {"fr_CA", true, "fr_CA.UTF-8", loc::CharsetUtf8},
      {"de_DE.UTF-8", true, "de_DE.UTF-8", loc::CharsetUtf8},
      {"C", true, "C.UTF-8", loc::CharsetUtf8},
      {"de_DE@euro", true, "de_DE@euro", loc::CharsetIso88591},
      {"xx_YY", false, "", 0},
      {"de", false, "", 0},
  };
  std::string before = globalLocale();
  // The second round runs the same names again and must give identical results, failures included,
  // once the first round has filled the cache.
  for (int round = 0; round < 2; round++) {
    for (const Case& c : cases) {
      loc::OsLocale out;
      // The sentinel proves that a failed lookup leaves the output untouched.
      out.name = "unchanged";
      EXPECT_EQ(loc::findOsLocale(c.name, out), c.found) << c.name;
      if (c.found) {
        EXPECT_EQ(out.name, c.osName) << c.name;
        EXPECT_EQ(out.charset, c.charset) << c.name;
      } else {
        EXPECT_EQ(out.name, "unchanged");
      }
    }
  }
  EXPECT_EQ(globalLocale(), before);
}

TEST(OsLocale, TriesSuffixesInTableOrder) {
  loc::OsLocale out;
  // Each suffix in the table is appended to the base, plus any modifier, and the first one the
  // system accepts fills out.
  EXPECT_TRUE(loc::tryCharsetSuffixes(loc::utf8Suffixes, "pt_BR", "", out));
  EXPECT_EQ(out.name, "pt_BR.UTF-8");
  EXPECT_EQ(out.charset, loc::CharsetUtf8);
  EXPECT_TRUE(loc::tryCharsetSuffixes(loc::isoSuffixes, "fr_FR", "", out));
  EXPECT_EQ(out.name, "fr_FR.ISO-8859-1");
  EXPECT_EQ(out.charset, loc::CharsetIso88591);
  // The modifier is kept: the system has no UTF-8 German with "@euro".
  EXPECT_FALSE(loc::tryCharsetSuffixes(loc::utf8Suffixes, "de_DE", "euro", out));
  EXPECT_FALSE(loc::tryCharsetSuffixes(loc::utf8Suffixes, "xx_YY", "", out));
  // Failed tries leave out with the result of the last successful try.
  EXPECT_EQ(out.name, "fr_FR.ISO-8859-1");
}

TEST(OsLocale, ChoosesTheFirstSupportedNameAndLogsRefusals) {
  plat::LogCapture capture("Localize", 110);
  loc::OsLocale out;
  // The walk stops at the first accepted name, so only the refusal of "xx_YY" is logged and
  // "de_DE" is never tried.
  loc::chooseOsLocale({"xx_YY", "fr_FR", "de_DE"}, out);
  EXPECT_EQ(out.name, "fr_FR.UTF-8");
  EXPECT_EQ(capture.texts(), (std::vector<std::string>{"No OS support for locale \"xx_YY\""}));
  loc::chooseOsLocale({"xx_YY", "zz"}, out);
  // When no name is accepted, and also for an empty list, the choice falls back to "C.UTF-8".
  EXPECT_EQ(out.name, "C.UTF-8");
  loc::chooseOsLocale({}, out);
  EXPECT_EQ(out.name, "C.UTF-8");
}

TEST(OsLocale, SyncsLanguageWithTheFirstPreferredLocale) {
  struct Case {
    const char* before;
    std::vector<std::string> list;
    const char* after;
  };
  // The first preference is put in front of LANGUAGE unless it is already the first whole entry.
  // With "de" the entry is compared as a whole, so "de_DE" is still prepended, giving "de_DE:de".
  // An unset or empty variable becomes just the name.
  const Case cases[] = {
      {nullptr, {"en_US"}, "en_US"},
      {"", {"en_US"}, "en_US"},
      {"fr:de", {"de_DE", "en_US"}, "de_DE:fr:de"},
      {"de_DE:fr", {"de_DE", "en_US"}, "de_DE:fr"},
      {"de_DE", {"de_DE"}, "de_DE"},
      {"de", {"de_DE"}, "de_DE:de"},
  };
  EnvGuard guard("LANGUAGE");
  for (const Case& c : cases) {
    setOrUnset("LANGUAGE", c.before);
    loc::syncLanguageEnv(c.list);
    EXPECT_STREQ(std::getenv("LANGUAGE"), c.after) << (c.before ? c.before : "(unset)");
  }
}

TEST(OsLocale, LanguageVariableGivesLocalesWithTheEnvironmentHint) {
  EnvGuard guard("LANGUAGE");
  std::vector<std::string> list;
  setenv("LANGUAGE", "de:en", 1);
  // With the hint "de_AT.UTF-8", "de" takes the hint's territory and becomes "de_AT", while "en"
  // becomes "en_US".
  EXPECT_TRUE(loc::languageLocales("de_AT.UTF-8", list));
  EXPECT_EQ(list, (std::vector<std::string>{"de_AT", "en_US"}));
  list.clear();
  setenv("LANGUAGE", "", 1);
  // An empty or unset LANGUAGE makes the call return false and leaves the list untouched.
  EXPECT_FALSE(loc::languageLocales("de_AT.UTF-8", list));
  unsetenv("LANGUAGE");
  EXPECT_FALSE(loc::languageLocales("de_AT.UTF-8", list));
  EXPECT_TRUE(list.empty());
}

// The environment locale is read once per process: each case runs in a fresh
// process with its own environment.
class OsLocaleEnvTest : public ::testing::Test {
protected:
  // The threadsafe death-test style re-executes the test binary for each child, so every case
  // reads the environment fresh.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

struct EnvCase {
  const char* lcAll;
  const char* language;
  std::vector<std::string> list;
  const char* osName;
};

void checkEnvLocales(const EnvCase& c) {
  // The child clears LC_MESSAGES and LANG so that only LC_ALL and LANGUAGE decide. It reports
  // through its exit code and prints what it got to stderr on a mismatch; the empty regex accepts
  // any output.
  EXPECT_EXIT(
      {
        unsetenv("LC_MESSAGES");
        unsetenv("LANG");
        setenv("LC_ALL", c.lcAll, 1);
        setOrUnset("LANGUAGE", c.language);
        loc::OsLocale out;
        std::vector<std::string> list;
        loc::envLocales(out, list);
        bool ok = list == c.list && out.name == c.osName;
        if (!ok) {
          fprintf(stderr, "got %s:", out.name.c_str());
          for (const std::string& name : list)
            fprintf(stderr, " %s", name.c_str());
          fprintf(stderr, "\n");
        }
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "")
      << c.lcAll << " LANGUAGE=" << (c.language ? c.language : "(unset)");
}

TEST_F(OsLocaleEnvTest, EnvironmentLocaleGivesThePreferredNames) {
  // A "C" locale gives an empty preference list whatever LANGUAGE holds. An empty LANGUAGE acts
  // like an unset one, and a modifier is kept in the OS name.
  const EnvCase cases[] = {
      {"C", nullptr, {}, "C.UTF-8"},
      {"C", "de", {}, "C.UTF-8"},
      {"C.UTF-8", nullptr, {}, "C.UTF-8"},
      {"de_AT.UTF-8", "de:en", {"de_AT", "en_US"}, "de_AT.UTF-8"},
      {"de_AT.UTF-8", nullptr, {"de_AT"}, "de_AT.UTF-8"},
      {"fr_FR", "", {"fr_FR"}, "fr_FR.UTF-8"},
      {"pt_BR.UTF-8@euro", nullptr, {"pt_BR"}, "pt_BR.UTF-8@euro"},
      // A locale the system refuses counts as "C".
      {"xx_YY.UTF-8", "de", {}, "C.UTF-8"},
  };
  for (const EnvCase& c : cases)
    checkEnvLocales(c);
}

}  // namespace
