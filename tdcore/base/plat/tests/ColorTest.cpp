/*
 * Tests colour lookup: "#rrggbb" texts, names from a built-in table and the fallback overloads. It
 * also covers system colour providers. With no provider the light table is used whatever _DarkMode
 * says, the generic provider follows _DarkMode at each lookup, and a custom provider answers
 * first, with the dark table for names it does not know. A provider can be installed only once per
 * process, so those tests run in forked children and report through the exit code.
 */
#include "plat/Color.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"

namespace {

using plat::Color;

// Installing a provider is once per process, so tests that install one run in a
// forked child; its result is the exit code.
int inChild(const std::function<int()>& fn) {
  // Buffered stdio is flushed first so that output pending in the parent is not written a second
  // time by the child.
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0)
    _exit(fn());
  int status = 0;
  waitpid(pid, &status, 0);
  // -1 stands for a child that did not exit normally, for example one killed by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Fixed : public plat::SysColors {
public:
  // Knows only "contentBg", giving {1, 2, 3}, and always reports dark mode, so table fallback and
  // the dark variant are both visible.
  bool getColor(const char* name, Color* out) override {
    if (!name || strcmp(name, "contentBg") != 0)
      return false;
    *out = Color{1, 2, 3};
    return true;
  }
  bool isDarkMode() override { return true; }
};

// Only '#' and exactly six hex digits, in either case, are accepted: 1A = 26, 2b = 43, 3C = 60.
// Failure overwrites the preset {9, 9, 9} with black.
TEST(Color, ReadsHexadecimalColours) {
  struct Case {
    const char* name;
    bool ok;
    Color expected;
  } cases[] = {
      {"#1A2b3C", true, {26, 43, 60}},
      {"#000000", true, {0, 0, 0}},
      {"#ffFFff", true, {255, 255, 255}},
      {"#12345", false, {}},
      {"#1234567", false, {}},
      {"#12345g", false, {}},
      {"123456", false, {}},
      {"#", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    Color out{9, 9, 9};
    EXPECT_EQ(plat::getColor(c.name, &out), c.ok) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;  // black when unknown
  }
  Color out{9, 9, 9};
  EXPECT_FALSE(plat::getColor(nullptr, &out));
}

TEST(Color, LooksUpTableNamesCaseSensitively) {
  struct Case {
    const char* name;
    Color expected;
  } cases[] = {
      {"contentBg", {255, 255, 255}},  {"contentText", {0, 0, 0}},
      {"selectedBg", {0xd1, 0xe8, 0xff}}, {"helpBg", {0xff, 0xff, 0xd3}},
      {"statusRed", {201, 0, 0}},      {"statusGreen", {4, 140, 0}},
      {"customBigBtnBg", {0x19, 0x76, 0xd2}}, {"orange", {255, 165, 0}},
      {"teal", {0, 128, 128}},         {"fuchsia", {255, 0, 255}},
  };
  for (const Case& c : cases) {
    Color out;
    EXPECT_TRUE(plat::getColor(c.name, &out)) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
  }
  Color out;
  // The lookup is case-sensitive, so "ContentBg" is not found.
  EXPECT_FALSE(plat::getColor("ContentBg", &out));
  EXPECT_FALSE(plat::getColor("nosuch", &out));
}

TEST(Color, FallsBackToAColourOrASecondName) {
  // The second name is used when the first is unknown; when both are unknown or the second is null
  // the result is black. A hex text is read before any fallback.
  EXPECT_EQ(plat::getColor("nosuch", "statusRed"), (Color{201, 0, 0}));
  EXPECT_EQ(plat::getColor("navy", "statusRed"), (Color{0, 0, 128}));
  EXPECT_EQ(plat::getColor("nosuch", "alsonot"), (Color{0, 0, 0}));
  EXPECT_EQ(plat::getColor("nosuch", static_cast<const char*>(nullptr)), (Color{0, 0, 0}));
  EXPECT_EQ(plat::getColor("nosuch", Color{7, 8, 9}), (Color{7, 8, 9}));
  EXPECT_EQ(plat::getColor("#010203", Color{7, 8, 9}), (Color{1, 2, 3}));
}

TEST(Color, WithoutAProviderTheLightSchemeIsUsed) {
  plat::ConfigTestGuard guard;
  // Without a provider, _DarkMode set to "1" still leaves the light scheme in force.
  ASSERT_TRUE(plat::Configuration::global().setParam("_DarkMode", "1", 10));
  EXPECT_FALSE(plat::haveSysColorsImpl());
  EXPECT_FALSE(plat::isDarkMode());
  EXPECT_EQ(plat::getColor("contentBg", Color{}), (Color{255, 255, 255}));
}

TEST(Color, GenericProviderFollowsTheDarkModeParameter) {
  int rc = inChild([] {
    plat::setSysColorsImpl(&plat::SysColorsGeneric::instance());
    // Each failing step returns its own nonzero code so that the exit status names the step.
    if (!plat::haveSysColorsImpl() || plat::isDarkMode())
      return 1;
    if (plat::getColor("contentBg", Color{}) != Color{255, 255, 255})
      return 2;
    if (plat::getColor("buttonBg", Color{}) != Color{0xec, 0xec, 0xec})
      return 3;
    // Switching takes effect at the next lookup.
    if (!plat::Configuration::global().setParam("_DarkMode", "on", 10) || !plat::isDarkMode())
      return 4;
    if (plat::getColor("contentBg", Color{}) != Color{0, 0, 0})
      return 5;
    if (plat::getColor("selectedBd", Color{}) != Color{0x0e, 0x5c, 0xcd})
      return 6;
    if (plat::getColor("inactiveBg", Color{}) != Color{0x32, 0x32, 0x32})
      return 7;
    // Status and basic colours are the same in both schemes.
    if (plat::getColor("statusRed", Color{}) != Color{201, 0, 0} ||
        plat::getColor("white", Color{}) != Color{255, 255, 255})
      return 8;
    // "off" is set at priority 30, above the "on" set at 10.
    if (!plat::Configuration::global().setParam("_DarkMode", "off", 30))
      return 9;
    if (plat::getColor("contentBg", Color{}) != Color{255, 255, 255})
      return 10;
    return 0;
  });
  EXPECT_EQ(rc, 0);
}

TEST(Color, ProviderAnswersWinOverTheTable) {
  int rc = inChild([] {
    // Static so that the provider lives on after installation, to the end of the child.
    static Fixed provider;
    plat::setSysColorsImpl(&provider);
    if (!plat::isDarkMode())
      return 1;
    if (plat::getColor("contentBg", Color{}) != Color{1, 2, 3})
      return 2;
    // Names the provider does not know come from the table, dark variant.
    if (plat::getColor("contentText", Color{}) != Color{255, 255, 255})
      return 3;
    if (plat::getColor("#102030", Color{}) != Color{16, 32, 48})
      return 4;
    return 0;
  });
  EXPECT_EQ(rc, 0);
}

TEST(ColorDeathTest, InstallingASecondProviderFails) {
  // The threadsafe style runs the death test in a freshly started process; the second install must
  // die with a message matching "!sysColorsImpl".
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        static Fixed first;
        static Fixed second;
        plat::setSysColorsImpl(&first);
        plat::setSysColorsImpl(&second);
      },
      "!sysColorsImpl");
}

}  // namespace
