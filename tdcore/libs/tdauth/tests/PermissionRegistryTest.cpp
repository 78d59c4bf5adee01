/*
 * Tests the process-wide permission registry behind tdauth::Permissions. It covers the built-in
 * letters s, k, p, c and q with their parameter names and translated descriptions, adding and
 * removing extra letters and the group letters they join, fatal assertions on bad letters, and the
 * level names from getLevelName and describe. Because the registry is global, every test that
 * registers letters removes them again, and the ToolLetters fixture does this in TearDown. As a
 * result, each test starts from the built-ins only.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loc/Localize.h"
#include "tdauth/Permissions.h"

namespace {

using tdauth::PermissionDefn;
using tdauth::Permissions;

// Joins the codes of the registered definitions in registry order. With only the built-ins this
// gives "skpcq", and a newly registered letter appears before the final q.
std::string order() {
  std::string out;
  for (const PermissionDefn& d : Permissions::getPermissionDefns())
    out += d.code;
  return out;
}

// Parses the text and lists its allowed letters alphabetically, not in registry order. With
// built-ins only, "d" gives "ckps".
std::string allowedOf(const char* text) {
  Permissions p(text);
  std::string out;
  for (char c = 'a'; c <= 'z'; ++c) {
    if (p.getSlot(c) == Permissions::kAllowed)
      out += c;
  }
  return out;
}

// The application's feature letters, registered for one test and removed
// again afterwards.
class ToolLetters : public ::testing::Test {
protected:
  // The third argument names the group letters the new letter joins, so 'l' joins f, d and v while
  // the rest join f and d. The last argument is a comma-separated list of parameter names, and
  // nullptr gives none.
  void SetUp() override {
    Permissions::registerPermission('l', "Hear audio from the desktop", "fdv", nullptr);
    Permissions::registerPermission('h', "Chat", "fd", "EnableChat");
    Permissions::registerPermission('t', "File transfer", "fd", "AcceptFileTransfers,SendFileTransfers");
    Permissions::registerPermission('r', "Printing", "fd", nullptr);
    Permissions::registerPermission('w', "Session recording", "fd", nullptr);
  }
  // Removes all five letters so later tests see "skpcq" again. The groups themselves stay, now
  // holding only their built-in members.
  void TearDown() override {
    for (char c : std::string("lhtrw"))
      Permissions::unregisterPermission(c);
  }
};

// The translation of a key as the library looks it up.
std::string tr(const char* key) { return LOC_TR(key); }

// 'f' is a group letter, so it has no definition of its own even though it parses.
TEST(PermissionRegistry, BuiltInsComeFirstWithQLast) {
  EXPECT_EQ(order(), "skpcq");
  const PermissionDefn* k = Permissions::lookupPermissionDefn('k');
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->parameterNames, std::vector<std::string>{"AcceptKeyEvents"});
  const PermissionDefn* c = Permissions::lookupPermissionDefn('c');
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->parameterNames, (std::vector<std::string>{"AcceptCutText", "SendCutText"}));
  EXPECT_EQ(Permissions::lookupPermissionDefn('p')->parameterNames,
            std::vector<std::string>{"AcceptPointerEvents"});
  EXPECT_TRUE(Permissions::lookupPermissionDefn('s')->parameterNames.empty());
  EXPECT_TRUE(Permissions::lookupPermissionDefn('q')->parameterNames.empty());
  EXPECT_EQ(Permissions::lookupPermissionDefn('x'), nullptr);
  EXPECT_EQ(Permissions::lookupPermissionDefn('f'), nullptr) << "group letters are not permissions";
}

// Each description must equal the current translation of its key, so the check holds in whichever
// locale is active.
TEST(PermissionRegistry, BuiltInDescriptionsAreTranslated) {
  const struct {
    char code;
    const char* key;
  } cases[] = {
      {'s', "tdauth_permissions_view_desc"},    {'k', "tdauth_permissions_keyevents_desc"},
      {'p', "tdauth_permissions_ptrevents_desc"}, {'c', "tdauth_permissions_cuttext_desc"},
      {'q', "tdauth_permissions_noquery_desc"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Permissions::lookupPermissionDefn(c.code)->description, tr(c.key)) << c.code;
}

// Expects the English rows of the translation table, so it holds only when lookups resolve to
// "en".
TEST(PermissionRegistry, BuiltInDescriptionsInEnglish) {
  EXPECT_EQ(Permissions::lookupPermissionDefn('s')->description, "View the desktop");
  EXPECT_EQ(Permissions::lookupPermissionDefn('c')->description,
            "Copy and paste text in either direction");
  EXPECT_EQ(Permissions::lookupPermissionDefn('q')->description,
            "Bypass connection accept/reject prompt");
}

// Registering 'l' with groups "fdv" puts it before q and adds it to each of those groups.
// Afterwards "f" expands to c, k, l, p, q, s, and "v" becomes "ls".
TEST(PermissionRegistry, RegisteredLetterJoinsItsGroupsBeforeQ) {
  Permissions::registerPermission('l', "Hear audio from the desktop", "fdv", nullptr);
  EXPECT_EQ(order(), "skpclq");
  EXPECT_EQ(allowedOf("v"), "ls");
  EXPECT_EQ(allowedOf("f"), "cklpqs");
  EXPECT_EQ(allowedOf("d"), "cklps");
  EXPECT_EQ(allowedOf("i"), "ckp");
  EXPECT_EQ(Permissions::lookupPermissionDefn('l')->description, "Hear audio from the desktop");

  // After removal 'l' leaves every group, but v still exists with 's' as its only member.
  Permissions::unregisterPermission('l');
  EXPECT_EQ(order(), "skpcq");
  EXPECT_EQ(allowedOf("f"), "ckpqs");
  EXPECT_EQ(allowedOf("v"), "s") << "the group stays with its other members";
  EXPECT_EQ(Permissions::lookupPermissionDefn('l'), nullptr);
}

// The five fixture letters keep their registration order, all before q, which gives "skpclhtrwq".
TEST_F(ToolLetters, GroupsAndOrderWithTheToolsLetters) {
  EXPECT_EQ(order(), "skpclhtrwq");
  EXPECT_EQ(allowedOf("f"), "chklpqrstw");
  EXPECT_EQ(allowedOf("d"), "chklprstw");
  EXPECT_EQ(allowedOf("v"), "ls");
  EXPECT_EQ(allowedOf("i"), "ckp");
  EXPECT_EQ(Permissions::lookupPermissionDefn('t')->parameterNames,
            (std::vector<std::string>{"AcceptFileTransfers", "SendFileTransfers"}));
  EXPECT_TRUE(Permissions::lookupPermissionDefn('r')->parameterNames.empty());
}

TEST(PermissionRegistry, UnregisteringAnUnknownLetterChangesNothing) {
  Permissions::unregisterPermission('x');
  EXPECT_EQ(order(), "skpcq");
  EXPECT_EQ(allowedOf("f"), "ckpqs");
}

// Empty group and parameter strings mean no group membership and no parameter names. The letter is
// still listed before q.
TEST(PermissionRegistry, EmptyParameterListGivesNoNames) {
  Permissions::registerPermission('y', "", "", "");
  EXPECT_TRUE(Permissions::lookupPermissionDefn('y')->parameterNames.empty());
  EXPECT_EQ(order(), "skpcyq");
  Permissions::unregisterPermission('y');
}

TEST(PermissionRegistry, ANewGroupLetterExpandsToItsMembers) {
  // Group 'g' is used by no other test: groups outlive their members.
  Permissions::registerPermission('x', "Extra", "g", nullptr);
  Permissions::registerPermission('y', "Extra 2", "gf", nullptr);
  EXPECT_EQ(allowedOf("g"), "xy");
  EXPECT_EQ(allowedOf("!g"), "");
  // format lists the allowed letters, then '!' and the denied ones. Denying the group 'g' here
  // denies both of its members, x and y, so the result is "s!xy".
  EXPECT_EQ(Permissions("s!g").format(), std::string("s!xy"));
  // 'g' became a group letter when 'x' was registered, so it can no longer be registered as a
  // permission.
  EXPECT_DEATH(Permissions::registerPermission('g', "G", nullptr, nullptr),
               "Assertion 'code >= minCode && code < minCode\\+nCodes && "
               "permissionGroupDefns\\.find\\(code\\) == permissionGroupDefns\\.end\\(\\)' failed");
  Permissions::unregisterPermission('x');
  Permissions::unregisterPermission('y');
  EXPECT_EQ(allowedOf("g"), "") << "an emptied group expands to nothing";
}

// The assertion text as a death-test regular expression, with '+', '.' and the parentheses
// escaped.
const char* const kBadCodeAssertion =
    "Assertion 'code >= minCode && code < minCode\\+nCodes && "
    "permissionGroupDefns\\.find\\(code\\) == permissionGroupDefns\\.end\\(\\)' failed";

TEST(PermissionRegistryDeathTest, BadOrDuplicateLettersAreFatal) {
  // f, d, v and i are group letters. 'A', '{', '`' and '0' all lie outside 'a'..'z'; '`' and '{'
  // sit just below 'a' and just above 'z'.
  for (char code : std::string("fdviA{`0")) {
    SCOPED_TRACE(code);
    EXPECT_DEATH(Permissions::registerPermission(code, "x", nullptr, nullptr), kBadCodeAssertion);
  }
  EXPECT_DEATH(Permissions::registerPermission('\xE9', "x", nullptr, nullptr), kBadCodeAssertion);
  // Re-registering an existing letter fails a different assertion from the range check.
  EXPECT_DEATH(Permissions::registerPermission('s', "again", "f", nullptr),
               "Assertion '!lookupPermissionDefn\\(code\\)' failed");
  EXPECT_DEATH(Permissions::unregisterPermission('A'), "Assertion 'code >= minCode");
}

// The level depends only on the allowed letters. So "d!q" counts as defaults, "!s" has nothing
// allowed and counts as no access, and "ckpqs" matches f. "sk" and "x" match no group, so there is
// no level.
TEST(PermissionLevels, NamesTheLevelOfTheAllowedLetters) {
  const struct {
    const char* text;
    const char* key;  // null: no level
  } cases[] = {
      {"", "tdauth_permissions_desc_noaccess"},
      {"!s", "tdauth_permissions_desc_noaccess"},
      {"f", "tdauth_permissions_desc_full"},
      {"ckpqs", "tdauth_permissions_desc_full"},
      {"d", "tdauth_permissions_desc_defaults"},
      {"d!q", "tdauth_permissions_desc_defaults"},
      {"v", "tdauth_permissions_desc_viewonly"},
      {"s!k", "tdauth_permissions_desc_viewonly"},
      {"i", "tdauth_permissions_desc_inputonly"},
      {"sk", nullptr},
      {"x", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // getLevelName gives a pointer to the translated text, or nullptr when no level matches.
    const char* level = Permissions::getLevelName(Permissions(c.text));
    if (!c.key) {
      EXPECT_EQ(level, nullptr);
    } else {
      ASSERT_NE(level, nullptr);
      EXPECT_EQ(std::string(level), tr(c.key));
    }
  }
}

// Once d and v gain the fixture letters, "ckps" and "s" match no group any more. "ls" and the full
// d membership now match view-only and defaults.
TEST_F(ToolLetters, LevelsFollowTheRegisteredLetters) {
  EXPECT_EQ(Permissions::getLevelName(Permissions("ckps")), nullptr) << "d now includes l, h, t, r, w";
  EXPECT_EQ(std::string(Permissions::getLevelName(Permissions("ls"))), tr("tdauth_permissions_desc_viewonly"));
  EXPECT_EQ(Permissions::getLevelName(Permissions("s")), nullptr);
  EXPECT_EQ(std::string(Permissions::getLevelName(Permissions("ckhlprstw"))),
            tr("tdauth_permissions_desc_defaults"));
  EXPECT_EQ(std::string(Permissions::getLevelName(Permissions("ckp"))), tr("tdauth_permissions_desc_inputonly"));
}

// describe accepts raw text, including nullptr and texts the parser rejects such as "d,k".
// Anything without a level comes back as the custom name followed by the text in parentheses.
TEST(PermissionLevels, DescribeGivesTheLevelOrTheCustomForm) {
  const struct {
    const char* text;
    std::string expected;
  } cases[] = {
      {"d", tr("tdauth_permissions_desc_defaults")},
      {"", tr("tdauth_permissions_desc_noaccess")},
      {nullptr, tr("tdauth_permissions_desc_noaccess")},
      {"sk", tr("tdauth_permissions_desc_custom") + " (sk)"},
      {"d,k", tr("tdauth_permissions_desc_custom") + " (d,k)"},
      {"d+f+q", tr("tdauth_permissions_desc_custom") + " (d+f+q)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Permissions::describe(c.text), c.expected) << (c.text ? c.text : "(null)");
}

TEST(PermissionLevels, EnglishLevelNamesAndDescriptions) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"d", "Standard"},     {"f", "Administrative"}, {"v", "View-only"},     {"s!k", "View-only"},
      {"i", "Input-only"},   {"", "No access"},       {"!s", "No access"},    {"sk", "Custom (sk)"},
      {"d,k", "Custom (d,k)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Permissions::describe(c.text), c.expected) << c.text;
}

// "ckhlpqrstw" is exactly f's membership with the fixture letters, so it reads as Administrative.
TEST_F(ToolLetters, EnglishLevelsAfterTheToolsLetters) {
  EXPECT_EQ(Permissions::describe("d"), "Standard");
  EXPECT_EQ(Permissions::describe("ckps"), "Custom (ckps)");
  EXPECT_EQ(Permissions::describe("ls"), "View-only");
  EXPECT_EQ(Permissions::describe("s"), "Custom (s)");
  EXPECT_EQ(Permissions::describe("ckhlpqrstw"), "Administrative");
}

}  // namespace
