/*
 * Unit tests for principal lists and single principals: ordering, round trips of the
 * comma-separated text, parse failures, find, insert and remove, the all-users rule,
 * custom-permission detection and the name resolver. Most list tests parse text with fromString
 * and compare what toString writes back. Resolver tests install a FakeResolver through a
 * ResolverScope, so the process-wide resolver is set back to null when each test ends. Death tests
 * check that the index and id preconditions abort with their assertion text.
 */
#include "sysauth/SecurityPrincipal.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>

#include "loc/Localize.h"

namespace {

using sysauth::SecurityPrincipal;
using sysauth::SecurityPrincipalList;
using tdauth::Permissions;

// Translated catalogue text for a key, used where an expected display name comes from the
// catalogue rather than from a literal.
std::string tr(const char* key) { return LOC_TR(key); }

// Parses into a fresh list with the second argument false and formats it back, so the result shows
// the order and text the list produces.
std::string roundTrip(const char* text) {
  SecurityPrincipalList list;
  list.fromString(text, false);
  return list.toString();
}

// Collects one principal's text through the toString overload that appends to a string.
std::string principalText(const SecurityPrincipal& p) {
  std::string out;
  p.toString(out);
  return out;
}

// A resolver with fixed answers that counts its calls; ids it does not know
// get no answer, and "boom" throws.
class FakeResolver : public SecurityPrincipal::NameResolver {
public:
  // Records the call, the alternative name (or "(null)") and the group flag before answering, so
  // tests can count lookups even when the lookup throws or gives no answer.
  std::optional<std::string> resolveDisplayName(const char* id, const char* alternativeName,
                                                bool isGroup) override {
    ++calls;
    lastAlt = alternativeName ? alternativeName : "(null)";
    lastIsGroup = isGroup;
    std::string key = id ? id : "(null)";
    if (key == "boom")
      throw plat::Exception("resolver failed");
    auto it = names.find(key);
    if (it == names.end())
      return std::nullopt;
    return it->second;
  }
  std::string canonicalName(const char* name, bool) override { return name; }

  // An id mapped to an empty string gets an empty answer, which is not the same as an absent id,
  // which gets nullopt.
  std::map<std::string, std::string> names;
  // Counts every resolveDisplayName call; tests compare it to show which answers are cached.
  int calls = 0;
  std::string lastAlt;
  bool lastIsGroup = false;
};

// Installs a resolver for the scope of one test.
class ResolverScope {
public:
  // The destructor puts back a null resolver, so a failing test does not leave its local resolver
  // installed for later tests.
  explicit ResolverScope(SecurityPrincipal::NameResolver* r) { SecurityPrincipal::setNameResolver(r); }
  ~ResolverScope() { SecurityPrincipal::setNameResolver(nullptr); }
};

// Users come before groups, and names compare without regard to ASCII case; equal names keep input
// order (the bob/Bob cases). After folding, '0' (0x30) sorts before '_' (0x5F), which sorts before
// 'b', and the UTF-8 lead byte 0xC3 sorts after all ASCII, so "émile" comes last. The user "*"
// sorts under its catalogue name, between aaron and zed. Empty pieces are skipped, and a piece
// without a colon is written back with an empty permission part.
TEST(SecurityPrincipalList, OrdersUsersBeforeGroupsIgnoringCase) {
  const struct {
    const char* input;
    const char* expected;
  } cases[] = {
      {"bob:d,alice:v,%staff:f,%Admins:d", "alice:v,bob:d,%Admins:d,%staff:f"},
      {"%g:f,u:v", "u:v,%g:f"},
      {"carol:d,Alice:d,bob:d", "Alice:d,bob:d,carol:d"},
      {"%B:d,%a:d,%C:d,b:d,A:d,c:d", "A:d,b:d,c:d,%a:d,%B:d,%C:d"},
      {"bob:d,Bob:v", "bob:d,Bob:v"},
      {"Bob:v,bob:d", "Bob:v,bob:d"},
      {"zed:d,\xC3\xA9mile:d,Zach:d", "Zach:d,zed:d,\xC3\xA9mile:d"},
      {"a_b:d,aB:d,a0:d", "a0:d,a_b:d,aB:d"},
      {"%*:d,*:v", "*:v,%*:d"},
      {"zed:d,*:v,aaron:d", "aaron:d,*:v,zed:d"},
      {"", ""},
      {",,bob:d,", "bob:d"},
      {",", ""},
      {"alice", "alice:"},
      {"alice:", "alice:"},
      {"%", "%:"},
      {"x:0,y:", "x:0,y:"},
      {"bob:ckps,carl:d", "bob:ckps,carl:d"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(roundTrip(c.input), c.expected) << c.input;
}

// Text already in list order comes back unchanged on a second round trip, including a permission
// part with a denial.
TEST(SecurityPrincipalList, SortedTextRoundTrips) {
  const char* text = "Alice:d,bob:s!k,*:v,%Admins:f,%staff:ckps";
  std::string once = roundTrip(text);
  EXPECT_EQ(roundTrip(once.c_str()), once);
}

// The user "*" takes its display name from the catalogue, while the group "%*" keeps its id as its
// name; the second fromString replaces the first list.
TEST(SecurityPrincipalList, AllUsersSortsUnderItsDisplayName) {
  SecurityPrincipalList list;
  list.fromString("*:d", false);
  ASSERT_EQ(list.size(), 1);
  EXPECT_FALSE(list.get(0).isGroup);
  EXPECT_EQ(list.get(0).getDisplayName(), tr("sysauth_securityprincipal_all_users"));

  list.fromString("%*:d", false);
  ASSERT_EQ(list.size(), 1);
  EXPECT_TRUE(list.get(0).isGroup);
  EXPECT_EQ(list.get(0).getDisplayName(), "*");
}

// Expects the English catalogue: "All users" sorts after "Alex" and before "bob" once case is
// folded.
TEST(SecurityPrincipalList, AllUsersInEnglish) {
  EXPECT_EQ(roundTrip("bob:d,*:v,Alex:d"), "Alex:d,*:v,bob:d");
  SecurityPrincipal p("*", Permissions("v"), false, nullptr);
  EXPECT_EQ(p.getDisplayName(), "All users");
}

// fromString throws at the first piece it cannot parse and keeps the principals parsed before it;
// the earlier "carl:v" is gone. In the second case the permission part is everything after the
// first colon, "d:x". The exception is caught here through its plat::Exception base.
TEST(SecurityPrincipalList, BadPermissionStringKeepsWhatWasParsedBefore) {
  SecurityPrincipalList list;
  list.fromString("carl:v", false);
  try {
    list.fromString("bob:d,alice:D,dave:v", false);
    FAIL() << "accepted";
  } catch (const Permissions::ParseException& e) {
    EXPECT_STREQ(e.message(), "Invalid permissions string: D");
  }
  EXPECT_EQ(list.toString(), "bob:d");

  try {
    list.fromString("zed:v,%g:f,alice:d:x", false);
    FAIL() << "accepted";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ(e.message(), "Invalid permissions string: d:x");
  }
  EXPECT_EQ(list.toString(), "zed:v,%g:f") << "kept in list order";
}

// A null text empties the list whatever the second argument.
TEST(SecurityPrincipalList, NullTextGivesTheEmptyList) {
  SecurityPrincipalList list;
  list.fromString("a:d", false);
  list.fromString(nullptr, true);
  EXPECT_EQ(list.size(), 0);
  EXPECT_EQ(list.toString(), "");
}

// find matches the id byte for byte together with the group flag, so "BOB" and the group lookup of
// "alice" both return -1.
TEST(SecurityPrincipalList, FindMatchesIdAndKindExactly) {
  SecurityPrincipalList list;
  list.fromString("Bob:v,bob:d,%bob:f,alice:d", false);
  ASSERT_EQ(list.toString(), "alice:d,Bob:v,bob:d,%bob:f");
  EXPECT_EQ(list.find("bob", false), 2);
  EXPECT_EQ(list.find("Bob", false), 1);
  EXPECT_EQ(list.find("bob", true), 3);
  EXPECT_EQ(list.find("BOB", false), -1);
  EXPECT_EQ(list.find("alice", true), -1);
  EXPECT_EQ(list.find(nullptr, false), -1);

  // A principal without an id matches a null id.
  list.insert(std::make_unique<SecurityPrincipal>());
  // The principal without an id is found at index 0 by a null id.
  EXPECT_EQ(list.find(nullptr, false), 0);
}

TEST(SecurityPrincipalList, RemoveAndRemoveCustom) {
  SecurityPrincipalList list;
  // Only the exact strings f, d and v count as non-custom, so "ckps" and the empty part of "d:"
  // are removed; remove shifts later principals down.
  list.fromString("a:d,b:ckps,c:v,d:", false);
  list.removeCustom();
  EXPECT_EQ(list.toString(), "a:d,c:v");

  list.fromString("a:f,%b:i,c:v!q,%d:d", false);
  list.removeCustom();
  EXPECT_EQ(list.toString(), "a:f,%d:d");

  list.remove(0);
  EXPECT_EQ(list.toString(), "%d:d");
  list.remove(0);
  EXPECT_EQ(list.size(), 0);

  list.fromString("a:d,b:d", false);
  list.clear();
  EXPECT_EQ(list.toString(), "");
}

// insert returns where the principal lands. Trace: staff (group) goes to 0; mary goes to 0, before
// the group; Adam goes to 0, before mary; the group admins goes to 2, after both users and before
// staff; zoe goes to 2, after mary; ADAM folds equal to Adam and goes after it, at 1; zz goes to
// 6, the end.
TEST(SecurityPrincipalList, InsertReturnsThePlaceTheOrderDemands) {
  SecurityPrincipalList list;
  EXPECT_EQ(list.insert(std::make_unique<SecurityPrincipal>("staff", Permissions("d"), true, nullptr)), 0);
  EXPECT_EQ(list.insert(std::make_unique<SecurityPrincipal>("mary", Permissions("v"), false, nullptr)), 0);
  EXPECT_EQ(list.insert(std::make_unique<SecurityPrincipal>("Adam", Permissions("f"), false, nullptr)), 0);
  EXPECT_EQ(list.insert(std::make_unique<SecurityPrincipal>("admins", Permissions("f"), true, nullptr)), 2);
  EXPECT_EQ(list.insert(std::make_unique<SecurityPrincipal>("zoe", Permissions(""), false, nullptr)), 2);
  EXPECT_EQ(list.insert(std::make_unique<SecurityPrincipal>("ADAM", Permissions("s"), false, nullptr)), 1)
      << "after the equal name already there";
  EXPECT_EQ(list.insert(std::make_unique<SecurityPrincipal>("zz", Permissions("s"), true, nullptr)), 6);
  EXPECT_EQ(list.toString(), "Adam:f,ADAM:s,mary:v,zoe:,%admins:f,%staff:d,%zz:s");
}

// The fixed seed makes the 2000 pieces repeatable, and the five characters give many names that
// fold equal. The test thus checks that bulk parsing keeps the same stable order as inserting one
// by one, duplicates included.
TEST(SecurityPrincipalList, ParsingEqualsInsertingOneByOne) {
  // Names drawn from a small alphabet so that many compare equal.
  std::mt19937 random(12345);
  const char letters[] = "aAbB_";
  std::string text;
  SecurityPrincipalList inserted;
  for (int i = 0; i < 2000; ++i) {
    std::string name;
    for (int n = 1 + static_cast<int>(random() % 3); n > 0; --n)
      name += letters[random() % 5];
    bool group = random() % 3 == 0;
    // Odd pieces get "d" and even ones "v", so a swap of equal names would show in the text.
    std::string piece = (group ? "%" : "") + name + ":" + (i % 2 ? "d" : "v");
    text += (i ? "," : "") + piece;
    auto p = std::make_unique<SecurityPrincipal>();
    ASSERT_TRUE(p->fromString(piece.c_str()));
    inserted.insert(std::move(p));
  }
  SecurityPrincipalList parsed;
  parsed.fromString(text.c_str(), false);
  EXPECT_EQ(parsed.toString(), inserted.toString());
}

TEST(SecurityPrincipalListDeathTest, IndexOutsideTheListIsFatal) {
  SecurityPrincipalList list;
  list.fromString("a:d", false);
  // The regex escapes the parentheses and dots of the assertion text.
  const char* assertion = "Assertion 'index >=0 && index < \\(int\\)principals\\.size\\(\\)' failed";
  EXPECT_DEATH(list.get(1), assertion);
  EXPECT_DEATH(list.get(-1), assertion);
  EXPECT_DEATH(list.remove(1), assertion);
}

// A leading % sets the group flag and is stripped; the id runs to the first colon and the rest is
// the permission part. Without a colon there is no permission string, and the text gains a
// trailing colon; a null text gives an empty id.
TEST(SecurityPrincipal, ParsesNameGroupFlagAndPermissions) {
  SecurityPrincipal p;
  EXPECT_TRUE(p.fromString("%staff:d!q", false));
  EXPECT_TRUE(p.isGroup);
  EXPECT_EQ(p.id, "staff");
  EXPECT_STREQ(p.permissions.toString(), "d!q");
  EXPECT_EQ(principalText(p), "%staff:d!q");

  EXPECT_TRUE(p.fromString("alice"));
  EXPECT_FALSE(p.isGroup);
  EXPECT_EQ(p.id, "alice");
  EXPECT_FALSE(p.permissions.hasString());
  EXPECT_EQ(principalText(p), "alice:");

  EXPECT_TRUE(p.fromString(nullptr));
  EXPECT_EQ(p.id, "");
  EXPECT_EQ(principalText(p), ":");

  EXPECT_TRUE(p.fromString("%%x:v"));
  EXPECT_EQ(p.id, "%x") << "only the first % marks a group";
}

// A piece whose permission part fails to parse throws and leaves the id, the group flag, the
// permissions and the set display name as they were.
TEST(SecurityPrincipal, FailedParseChangesNothing) {
  SecurityPrincipal p;
  ASSERT_TRUE(p.fromString("%staff:d"));
  p.displayName = "Staff";
  try {
    p.fromString("bob:D");
    FAIL() << "accepted";
  } catch (const Permissions::ParseException& e) {
    EXPECT_STREQ(e.message(), "Invalid permissions string: D");
  }
  EXPECT_EQ(p.id, "staff");
  EXPECT_TRUE(p.isGroup);
  EXPECT_STREQ(p.permissions.toString(), "d");
  EXPECT_EQ(p.displayName, "Staff");
}

// A successful parse clears the display name, so getDisplayName falls back to the id.
TEST(SecurityPrincipal, ParsingDropsTheDisplayName) {
  SecurityPrincipal p;
  ASSERT_TRUE(p.fromString("bob:d"));
  p.displayName = "Bobby";
  ASSERT_TRUE(p.fromString("bob:v"));
  EXPECT_FALSE(p.displayName);
  EXPECT_EQ(p.getDisplayName(), "bob");
}

// The constructor copies the permissions, so changing the original afterwards has no effect, and
// the copy keeps its parsed string as current. An explicit display name is used and altName stays
// unset. The user id "*" gets the catalogue name in place of the given one; the group "*" keeps
// its id.
TEST(SecurityPrincipal, ConstructorCopiesAndAppliesTheAllUsersRule) {
  Permissions perms("d");
  SecurityPrincipal p("alice", perms, false, "Alice A.");
  perms.set("v");
  EXPECT_STREQ(p.permissions.toString(), "d");
  EXPECT_TRUE(p.permissions.isStringCurrent());
  EXPECT_EQ(p.getDisplayName(), "Alice A.");
  EXPECT_FALSE(p.altName);

  SecurityPrincipal all("*", Permissions("v"), false, "whatever");
  EXPECT_EQ(all.getDisplayName(), tr("sysauth_securityprincipal_all_users"));
  SecurityPrincipal group("*", Permissions("v"), true, nullptr);
  EXPECT_EQ(group.getDisplayName(), "*");
}

// A null id in the constructor, and applyAllUsersRule on a default principal, both fail the id
// assertion.
TEST(SecurityPrincipalDeathTest, PrincipalWithoutIdIsFatal) {
  EXPECT_DEATH(SecurityPrincipal(nullptr, Permissions("d"), false, nullptr), "Assertion 'id' failed");
  SecurityPrincipal empty;
  EXPECT_DEATH(empty.applyAllUsersRule(), "Assertion 'id' failed");
}

// Once altName is set, it replaces the id in the text and serves as the display name.
TEST(SecurityPrincipal, TextUsesTheAlternativeName) {
  SecurityPrincipal p("S-1-5-32", Permissions("f"), true, nullptr);
  EXPECT_EQ(principalText(p), "%S-1-5-32:f");
  p.altName = "BUILTIN\\Administrators";
  EXPECT_EQ(principalText(p), "%BUILTIN\\Administrators:f");
  EXPECT_EQ(p.getDisplayName(), "BUILTIN\\Administrators");
}

// Only f, d and v are standard; the empty string, i, mixed letters, denials and "0" all count as
// custom.
TEST(SecurityPrincipal, CustomPermissionsAreAnyTextButFDV) {
  const struct {
    const char* text;
    bool custom;
  } cases[] = {
      {"f", false}, {"d", false}, {"v", false}, {"ckps", true}, {"", true},
      {"i", true},  {"d!q", true}, {"0", true}, {"s", true},
  };
  for (const auto& c : cases) {
    SecurityPrincipal p("x", Permissions(c.text), false, nullptr);
    EXPECT_EQ(p.hasCustomPermissions(), c.custom) << c.text;
  }
}

// Users sort as adam (u2), then empty (an empty answer shows the id), then Zoe (u1). The
// unanswered group b keeps its id and sorts before Everyone.
TEST(SecurityPrincipalResolver, AnswersNameAndOrderThePrincipals) {
  FakeResolver resolver;
  resolver.names = {{"u1", "Zoe"}, {"u2", "adam"}, {"g1", "Everyone"}, {"empty", ""}};
  ResolverScope scope(&resolver);

  SecurityPrincipalList list;
  list.fromString("u1:d,u2:v,%g1:f,%b:d,empty:d", false);
  EXPECT_EQ(list.toString(), "u2:v,empty:d,u1:d,%b:d,%g1:f");
  EXPECT_EQ(list.get(0).getDisplayName(), "adam");
  EXPECT_EQ(list.get(1).getDisplayName(), "empty") << "an empty answer shows the id";
  EXPECT_EQ(list.get(4).getDisplayName(), "Everyone");
}

// A name or an empty answer is cached after the first lookup. No answer is not cached, so the
// unknown principal is asked about on each call and shows altName meanwhile. Calls run 1, 2, then
// 4, and the user "*" adds none.
TEST(SecurityPrincipalResolver, CachesAnswersButAsksAgainAfterNone) {
  FakeResolver resolver;
  resolver.names = {{"u1", "Zoe"}, {"empty", ""}};
  ResolverScope scope(&resolver);

  SecurityPrincipal known("u1", Permissions("d"), false, nullptr);
  EXPECT_EQ(known.getDisplayName(), "Zoe");
  EXPECT_EQ(known.getDisplayName(), "Zoe");
  EXPECT_EQ(resolver.calls, 1);

  SecurityPrincipal empty("empty", Permissions("d"), false, nullptr);
  EXPECT_EQ(empty.getDisplayName(), "empty");
  EXPECT_EQ(empty.getDisplayName(), "empty");
  EXPECT_EQ(resolver.calls, 2) << "an empty answer is cached too";

  SecurityPrincipal unknown("nobody", Permissions("d"), true, nullptr);
  unknown.altName = "alt";
  EXPECT_EQ(unknown.getDisplayName(), "alt");
  EXPECT_EQ(resolver.lastAlt, "alt");
  EXPECT_TRUE(resolver.lastIsGroup);
  EXPECT_EQ(unknown.getDisplayName(), "alt");
  EXPECT_EQ(resolver.calls, 4) << "no answer: asked again";

  // The all-users principal has its name already.
  SecurityPrincipal all("*", Permissions("v"), false, nullptr);
  all.getDisplayName();
  EXPECT_EQ(resolver.calls, 4);
}

// A throwing resolver counts as no answer: the id is shown, nothing is cached, and list parsing
// and sorting go on.
TEST(SecurityPrincipalResolver, FailuresAreSwallowed) {
  FakeResolver resolver;
  ResolverScope scope(&resolver);
  SecurityPrincipal p("boom", Permissions("d"), false, nullptr);
  EXPECT_EQ(p.getDisplayName(), "boom");
  EXPECT_FALSE(p.displayName);

  SecurityPrincipalList list;
  list.fromString("boom:d,alice:v", false);
  EXPECT_EQ(list.toString(), "alice:v,boom:d");
}

// The first piece that stops a read is found without looking up a name, and
// it is the piece at which fromString stops: the principals before it are
// those fromString keeps.
TEST(SecurityPrincipalList, FirstUnreadablePieceIsWhereFromStringStops) {
  const size_t npos = std::string::npos;
  const struct {
    const char* text;
    size_t offset;
  } cases[] = {
      {"", npos},
      {"alice:f,%staff:v,bob", npos},
      {",,alice:f,", npos},
      {"alice:Q", 0},
      {"alice:f,bob:Q,carol:Q", 8},
      {",,alice:f,bob:Q,carol:f", 10},
      {"%staff:v,%ops:Q", 9},
  };
  FakeResolver resolver;
  ResolverScope scope(&resolver);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Reset for each case so that the check counts only the calls made by firstUnreadable.
    resolver.calls = 0;
    EXPECT_EQ(SecurityPrincipalList::firstUnreadable(c.text), c.offset);
    EXPECT_EQ(resolver.calls, 0);
    SecurityPrincipalList list;
    if (c.offset == npos) {
      EXPECT_NO_THROW(list.fromString(c.text, false));
      continue;
    }
    EXPECT_THROW(list.fromString(c.text, false), Permissions::ParseException);
    SecurityPrincipalList before;
    // Parsing only the text before the offset must give the same list that the failed parse kept;
    // a trailing comma in that prefix is an empty piece and is skipped.
    before.fromString(std::string(c.text, c.offset).c_str(), false);
    EXPECT_EQ(list.toString(), before.toString());
  }
}

}  // namespace
