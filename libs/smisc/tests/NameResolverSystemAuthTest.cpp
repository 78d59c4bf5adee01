/*
 * Checks the system resolver against this machine's user and group databases. It covers display
 * and canonical names by name and by numeric id, unknown names, the empty user as server owner,
 * its use as the process-wide resolver of a principal list, texts that follow the locale, and the
 * id-number test. Expected values are built from getpwuid/getgrgid and the translated texts, so
 * the tests do not depend on which accounts exist beyond uid and gid 0.
 */
#include "smisc/NameResolverSystemAuth.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "loc/ArgList.h"
#include "loc/Localize.h"
#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"
#include "sysauth/SecurityPrincipal.h"

namespace {

// Expected unknown-user and unknown-group texts are looked up by key, so they match whatever
// locale is active.
std::string tr(const char* key) { return loc::translate(key, __FILE__, __LINE__, false); }

std::string unknownUser(const std::string& name) { return tr("smisc_suimodulesystemauth_unknown_user") + " (" + name + ")"; }
std::string unknownGroup(const std::string& name) {
  return tr("smisc_suimodulesystemauth_unknown_group") + " (" + name + ")";
}

// Root's full name: its GECOS field up to the first comma.
std::string rootFullName() {
  struct passwd* pw = getpwuid(0);
  std::string gecos = pw && pw->pw_gecos ? pw->pw_gecos : "";
  // When there is no comma, find gives npos and substr keeps the whole field; "Super User,Room 1"
  // gives "Super User", and an empty field gives "".
  return gecos.substr(0, gecos.find(','));
}
std::string rootName() {
  struct passwd* pw = getpwuid(0);
  // The "root" fallback applies only if uid 0 has no entry, which the tests that use it assert
  // first.
  return pw ? pw->pw_name : "root";
}
std::string group0Name() {
  struct group* gr = getgrgid(0);
  return gr ? gr->gr_name : "root";
}

// Names that no account or group of any machine has.
const char* kNoSuchName = "wyl-no-such-principal-7f3a";

// One lookup: the name and kind given, the display name expected, and the canonical name expected.
struct Case {
  const char* name;
  bool isGroup;
  std::string shown;
  std::string canonical;
};

TEST(NameResolverSystemAuth, ResolvesUsersAndGroupsByNameAndById) {
  ASSERT_NE(getpwuid(0), nullptr);
  ASSERT_NE(getgrgid(0), nullptr);
  const std::string root = rootName();
  const std::string group0 = group0Name();
  // Only whole unsigned 32-bit decimals count as ids: "0" shows with "0=" and canonicalises to the
  // account. "-5", "+0", " 0" and "4294967296" are plain unknown names that stay as typed.
  const Case cases[] = {
      {root.c_str(), false, rootFullName() + " (" + root + ")", root},
      {"0", false, rootFullName() + " (0=" + root + ")", root},
      {kNoSuchName, false, unknownUser(kNoSuchName), kNoSuchName},
      {"-5", false, unknownUser("-5"), "-5"},
      {"4294967296", false, unknownUser("4294967296"), "4294967296"},
      {"+0", false, unknownUser("+0"), "+0"},
      {" 0", false, unknownUser(" 0"), " 0"},
      {group0.c_str(), true, group0, group0},
      {"0", true, "0 (=" + group0 + ")", group0},
      {kNoSuchName, true, unknownGroup(kNoSuchName), kNoSuchName},
      {"", true, unknownGroup(""), ""},
      {"-5", true, unknownGroup("-5"), "-5"},
      {"4294967296", true, unknownGroup("4294967296"), "4294967296"},
  };
  smisc::NameResolverSystemAuth resolver;
  for (const Case& c : cases) {
    std::string label = std::string(c.isGroup ? "group " : "user ") + c.name;
    // The alternative name appears in none of the expected texts, so it does not change these
    // results.
    std::optional<std::string> shown = resolver.resolveDisplayName(c.name, "alternative", c.isGroup);
    ASSERT_TRUE(shown.has_value()) << label;
    EXPECT_EQ(*shown, c.shown) << label;
    EXPECT_EQ(resolver.canonicalName(c.name, c.isGroup), c.canonical) << label;
  }
}

TEST(NameResolverSystemAuth, AnAccountWithoutFullNameShowsABlankBeforeItsName) {
  std::string account;
  setpwent();
  while (struct passwd* pw = getpwent()) {
    // Takes the first account whose GECOS field is null or empty; the test is skipped if none
    // exists.
    if (!pw->pw_gecos || !*pw->pw_gecos) {
      account = pw->pw_name;
      break;
    }
  }
  endpwent();
  if (account.empty())
    GTEST_SKIP() << "no account with an empty GECOS field";
  smisc::NameResolverSystemAuth resolver;
  // An empty full name still leaves the blank before the parenthesised login name.
  EXPECT_EQ(resolver.resolveDisplayName(account.c_str(), nullptr, false), " (" + account + ")");
}

TEST(NameResolverSystemAuth, EmptyUserIsTheServerOwner) {
  struct passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  // The owner text is formatted with the login name of the user running the test.
  plat::String expected =
      loc::formatArgs(loc::translate("smisc_suimodulesystemauth_server_owner", __FILE__, __LINE__, true),
                      loc::ArgList(pw->pw_name));
  smisc::NameResolverSystemAuth resolver;
  EXPECT_EQ(resolver.resolveDisplayName("", nullptr, false), std::string(expected.c_str()));
  EXPECT_EQ(resolver.resolveDisplayName(nullptr, nullptr, false), std::string(expected.c_str()));
  // An empty user stays empty as a canonical name, even though it is shown as the server owner.
  EXPECT_EQ(resolver.canonicalName("", false), "");
}

TEST(NameResolverSystemAuth, NamesEveryPrincipalOfAListOnceInstalled) {
  smisc::NameResolverSystemAuth resolver;
  sysauth::SecurityPrincipal::setNameResolver(&resolver);
  sysauth::SecurityPrincipalList list;
  // "*" is the all-users principal, whereas "%*" is an ordinary group name and therefore an
  // unknown group.
  std::string text = "*:d,%*:f," + rootName() + ":f,%" + group0Name() + ":v," + kNoSuchName + ":d";
  list.fromString(text.c_str(), false);
  std::vector<std::string> shown;
  for (int i = 0; i < list.size(); i++)
    shown.push_back(list.get(i).getDisplayName());
  // Uninstalled before the local resolver goes out of scope.
  sysauth::SecurityPrincipal::setNameResolver(nullptr);

  std::string allUsers = tr("sysauth_securityprincipal_all_users");
  for (const std::string& expected :
       {allUsers, rootFullName() + " (" + rootName() + ")", unknownUser(kNoSuchName), group0Name(), unknownGroup("*")}) {
    // Membership only, because the list sorts its entries and the order is not under test here.
    EXPECT_NE(std::find(shown.begin(), shown.end(), expected), shown.end()) << expected;
  }
  EXPECT_EQ(shown.size(), 5u);
}

TEST(NameResolverSystemAuth, TextsFollowTheLocale) {
  loc::Localize::instance().init({});
  plat::ConfigTestGuard guard;
  struct passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  std::string owner = pw->pw_name;
  smisc::NameResolverSystemAuth resolver;
  // Changing Locale alone changes the next answers; the same resolver object is reused.
  plat::Configuration::global().setParam("Locale", "en", plat::kPriorityPreference);
  EXPECT_EQ(resolver.resolveDisplayName(kNoSuchName, nullptr, false), std::string("Unknown user (") + kNoSuchName + ")");
  EXPECT_EQ(resolver.resolveDisplayName("", nullptr, true), "Unknown group ()");
  EXPECT_EQ(resolver.resolveDisplayName("", nullptr, false), "Tandoro Server owner [" + owner + "]");
  plat::Configuration::global().setParam("Locale", "fr", plat::kPriorityPreference);
  EXPECT_EQ(resolver.resolveDisplayName("", nullptr, false), "Propriétaire Tandoro Server [" + owner + "]");
  EXPECT_EQ(resolver.resolveDisplayName("staf-7f3a", nullptr, true), "Groupe inconnu (staf-7f3a)");
  plat::Configuration::global().setParam("Locale", "en", plat::kPriorityPreference);
}

TEST(NameResolverSystemAuth, NumberTestTakesWholeUnsignedDecimals) {
  const std::pair<const char*, bool> cases[] = {
      {"0", true}, {"1000", true}, {"4294967295", true}, {"4294967296", false}, {"-5", false}, {"+5", false},
      {" 5", false}, {"5 ", false}, {"5a", false}, {"0x10", false}, {"", false}, {nullptr, false},
  };
  for (const auto& [text, isNumber] : cases) {
    // Starts from 7, so a successful parse has something to overwrite.
    unsigned id = 7;
    EXPECT_EQ(smisc::isIdNumber(text, id), isNumber) << (text ? text : "<null>");
  }
  unsigned id = 0;
  // The largest accepted value must also be written out in full.
  ASSERT_TRUE(smisc::isIdNumber("4294967295", id));
  EXPECT_EQ(id, 4294967295u);
}

}  // namespace
