/*
 * Tests the Permissions value type, which holds one slot per letter 'a'..'z' (unset, allowed or
 * denied) plus an optional string with a flag saying whether that string is current. Parsing fills
 * the slots and keeps the input text, while format produces the canonical form. set, setSlot and
 * the combine operations decide whether the string survives, gets replaced or is dropped. The
 * tests check slot results with allowedOf and deniedOf and check the string with toString and
 * isStringCurrent. They assume only the built-in letters are registered.
 */
#include "tdauth/Permissions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using tdauth::Permissions;

// The letters a set allows and denies, as two sorted strings.
std::string allowedOf(const Permissions& p) {
  // Checks every letter in order, so the result is sorted; "d" gives "ckps".
  std::string out;
  for (char c = 'a'; c <= 'z'; ++c) {
    if (p.getSlot(c) == Permissions::kAllowed)
      out += c;
  }
  return out;
}

// Same scan as allowedOf, collecting the denied slots instead.
std::string deniedOf(const Permissions& p) {
  std::string out;
  for (char c = 'a'; c <= 'z'; ++c) {
    if (p.getSlot(c) == Permissions::kDenied)
      out += c;
  }
  return out;
}

// One parse example: the input, its expected allowed and denied letters (sorted), and the
// canonical text format must produce.
struct ParseCase {
  const char* input;
  const char* allowed;
  const char* denied;
  const char* canonical;
};

// Only the built-in letters are registered in this binary's tests unless a
// test registers more: f = ckpqs, d = ckps, v = s, i = ckp.
const ParseCase kParseCases[] = {
    {"", "", "", ""},
    {"0", "", "", ""},
    {"d", "ckps", "", "ckps"},
    {"f", "ckpqs", "", "ckpqs"},
    {"v", "s", "", "s"},
    {"i", "ckp", "", "ckp"},
    {"f!q", "ckps", "q", "ckps!q"},
    {"d-c!q", "kps", "q", "kps!q"},
    {"v+k", "ks", "", "ks"},
    {"d+f", "ckpqs", "", "ckpqs"},
    {"-!s", "", "s", "!s"},
    {"-s", "", "", ""},
    {"sk-k", "s", "", "s"},
    {"x", "x", "", "x"},
    {"s!kq", "s", "kq", "s!kq"},
    {"!d", "", "ckps", "!ckps"},
    {"d!s", "ckp", "s", "ckp!s"},
    {"0d0!0q0", "ckps", "q", "ckps!q"},
    {"z!a", "z", "a", "z!a"},
    {"ckps", "ckps", "", "ckps"},
    {"+s", "s", "", "s"},
    {"s+", "s", "", "s"},
    {"ss!s", "", "s", "!s"},
    {"zyxwutsrqonmljheba", "abehjlmnoqrstuwxyz", "", "abehjlmnoqrstuwxyz"},
};

// Letters apply from left to right, and a later one overrides an earlier one. '!' switches to
// denying and '-' to unsetting, group letters expand to their members, and '0' is skipped. For
// example, "d-c!q" allows c, k, p and s, unsets c, then denies q, giving "kps!q".
TEST(Permissions, ParsesGroupLettersModesAndSingleLetters) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(c.input);
    Permissions p(c.input);
    EXPECT_EQ(allowedOf(p), c.allowed);
    EXPECT_EQ(deniedOf(p), c.denied);
    // Until something changes the slots, the set's string is exactly the input as written.
    EXPECT_STREQ(p.toString(), c.input) << "the parsed text is kept";
    EXPECT_TRUE(p.isStringCurrent());
    EXPECT_STREQ(p.format(), c.canonical);
    // format stores its canonical text in place of the parsed text.
    EXPECT_STREQ(p.toString(), c.canonical) << "format replaces the cached text";
  }
}

TEST(Permissions, CanonicalFormRoundTrips) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(c.input);
    Permissions p(c.input);
    // Parsing the canonical form must give the same slots, and formatting again must give the same
    // text.
    std::string canonical = p.format();
    Permissions again(canonical.c_str());
    EXPECT_TRUE(again.sameSlots(p));
    EXPECT_EQ(std::string(again.format()), canonical);
  }
}

const char* const kInvalid[] = {
    "D", "d k", "d,k", "d:k", "d+f+q", "!-s", "--", "!!", "-+", "!+", "s!k-q", "++",
    "1", "9", "s\t", " ", "A", "*", "%", "\xC3\xA9", "s\xFF", "d!s+",
};

// Every rejected text must produce a message made of the fixed prefix followed by the whole input,
// unshortened for these short inputs.
TEST(Permissions, RejectsEveryInvalidFormWithTheWholeInputInTheMessage) {
  for (const char* input : kInvalid) {
    SCOPED_TRACE(input);
    try {
      Permissions p(input);
      ADD_FAILURE() << "accepted";
    } catch (const Permissions::ParseException& e) {
      EXPECT_EQ(std::string(e.message()), std::string("Invalid permissions string: ") + input);
      EXPECT_STREQ(e.typeName(), "PermissionsParse");
    }
  }
}

// ParseException can be caught as plat::Exception.
TEST(Permissions, ParseExceptionIsAPlatException) {
  EXPECT_THROW(Permissions("d k"), plat::Exception);
}

TEST(Permissions, ParseMessageIsCutOnACharacterBoundary) {
  // "Invalid permissions string: " is 28 bytes; 150 two-byte characters make
  // the message longer than 255 bytes, and 227 bytes are left for the input.
  std::string input;
  for (int i = 0; i < 150; ++i)
    input += "\xC3\xA9";
  try {
    Permissions p(input.c_str());
    FAIL() << "accepted";
  } catch (const Permissions::ParseException& e) {
    std::string message = e.message();
    // 28 + 227 would end halfway through a two-byte character, so the cut falls back to 226 bytes,
    // which is 113 whole characters.
    EXPECT_EQ(message.size(), 28u + 226u);
    EXPECT_EQ(message.substr(0, 28), "Invalid permissions string: ");
    EXPECT_EQ(message.substr(28), input.substr(0, 226));
  }
}

// Parsing is all or nothing. "!q!" would deny q before reaching the bad trailing '!', yet q stays
// unset and the string stays "ks".
TEST(Permissions, FailedSetKeepsSlotsAndString) {
  Permissions p("ks");
  EXPECT_THROW(p.set("d+f+q"), Permissions::ParseException);
  EXPECT_EQ(allowedOf(p), "ks");
  EXPECT_STREQ(p.toString(), "ks");
  EXPECT_TRUE(p.isStringCurrent());

  // Letters before the bad character are not applied either.
  EXPECT_THROW(p.set("!q!"), Permissions::ParseException);
  EXPECT_EQ(deniedOf(p), "");
  EXPECT_STREQ(p.toString(), "ks");
}

TEST(Permissions, SetReplacesEverything) {
  Permissions p("k");
  p.set("s");
  EXPECT_EQ(allowedOf(p), "s");
  EXPECT_STREQ(p.toString(), "s");

  // Setting nullptr clears every slot and removes the string. toString then formats the empty set
  // as "".
  p.set(nullptr);
  EXPECT_EQ(allowedOf(p), "");
  EXPECT_FALSE(p.hasString());
  EXPECT_FALSE(p.isStringCurrent());
  EXPECT_STREQ(p.toString(), "");

  Permissions q("d!q");
  q.clear();
  EXPECT_EQ(allowedOf(q), "");
  EXPECT_EQ(deniedOf(q), "");
  EXPECT_FALSE(q.hasString());
  EXPECT_FALSE(q.isStringCurrent());
}

TEST(Permissions, EmptyAndNullSets) {
  Permissions empty;
  EXPECT_FALSE(empty.hasString());
  EXPECT_FALSE(empty.isStringCurrent());
  EXPECT_STREQ(empty.toString(), "");
  EXPECT_STREQ(empty.format(), "");
  Permissions fromNull(nullptr);
  EXPECT_FALSE(fromNull.hasString());
  EXPECT_TRUE(fromNull.sameSlots(empty));
}

// format returns the canonical text but leaves the flag clear. refreshString stores that text and
// sets the flag, so for "d" the stored text becomes "ckps".
TEST(Permissions, FormatKeepsTheFlagAndRefreshSetsIt) {
  Permissions p;
  p.setSlot('s', Permissions::kAllowed);
  EXPECT_FALSE(p.isStringCurrent());
  EXPECT_STREQ(p.format(), "s");
  EXPECT_FALSE(p.isStringCurrent());
  p.refreshString();
  EXPECT_STREQ(p.toString(), "s");
  EXPECT_TRUE(p.isStringCurrent());

  Permissions d("d");
  d.refreshString();
  EXPECT_STREQ(d.toString(), "ckps");
  EXPECT_TRUE(d.isStringCurrent());
}

// On a set with no string, toString formats and caches the text. The second call returns the same
// pointer.
TEST(Permissions, ToStringCachesTheFormattedText) {
  Permissions p;
  p.setSlot('k', Permissions::kAllowed);
  const char* first = p.toString();
  EXPECT_STREQ(first, "k");
  EXPECT_EQ(p.toString(), first);
  EXPECT_TRUE(p.hasString());
}

// Setting a slot to the value it already has keeps the parsed "d". A real change drops the string,
// and toString then rebuilds the canonical "ckps!q".
TEST(Permissions, SlotAccessDropsTheStringOnlyOnChange) {
  Permissions p("d");
  EXPECT_EQ(p.getSlot('c'), Permissions::kAllowed);
  EXPECT_EQ(p.getSlot('q'), Permissions::kUnset);
  p.setSlot('c', Permissions::kAllowed);
  EXPECT_STREQ(p.toString(), "d");
  p.setSlot('q', Permissions::kDenied);
  EXPECT_FALSE(p.isStringCurrent());
  EXPECT_STREQ(p.toString(), "ckps!q");

  Permissions r("d");
  r.dropString();
  EXPECT_FALSE(r.hasString());
  EXPECT_FALSE(r.isStringCurrent());
  EXPECT_STREQ(r.toString(), "ckps");
}

// Slot access is limited to 'a'..'z', and slot values to the three defined states; 3 is outside
// them.
TEST(PermissionsDeathTest, SlotAccessOutsideTheLettersIsFatal) {
  Permissions p;
  EXPECT_DEATH((void)p.getSlot('A'), "Assertion 'isCode\\(letter\\)' failed");
  EXPECT_DEATH(p.setSlot('{', Permissions::kAllowed), "Assertion 'isCode\\(letter\\)' failed");
  EXPECT_DEATH(p.setSlot('a', static_cast<Permissions::Slot>(3)), "Assertion 'value == kUnset");
}

// A copy keeps its own string, so changing or clearing the original leaves the copy's text and
// slots alone.
TEST(Permissions, CopiesOwnTheirString) {
  Permissions a("d");
  Permissions b(a);
  a.set("s");
  EXPECT_STREQ(b.toString(), "d");
  EXPECT_TRUE(b.isStringCurrent());
  Permissions c;
  c = b;
  b.clear();
  EXPECT_STREQ(c.toString(), "d");
  EXPECT_EQ(allowedOf(c), "ckps");
}

// == compares toString results, so "ckps" and "d" are unequal despite having the same slots. A set
// without a string compares through its formatted text.
TEST(Permissions, EqualityComparesTextsAndSameSlotsComparesSlots) {
  Permissions spelled("ckps");
  Permissions group("d");
  EXPECT_TRUE(spelled.sameSlots(group));
  EXPECT_FALSE(spelled == group);
  EXPECT_TRUE(group == Permissions("d"));
  EXPECT_TRUE(Permissions() == Permissions(""));

  // A set without a string compares by its canonical form.
  Permissions built;
  for (char c : std::string("ckps"))
    built.setSlot(c, Permissions::kAllowed);
  EXPECT_TRUE(built == spelled);
  EXPECT_FALSE(built == group);
}

struct PairCase {
  const char* a;
  const char* b;
  bool expected;
};

// sameAllowed ignores denials. isCoveredBy needs every letter this set allows to be allowed in the
// other, and every letter it denies to be denied there. allowsInput is true when k or p is
// allowed.
TEST(Permissions, QueriesCompareSlots) {
  const PairCase sameAllowed[] = {
      {"s!k", "s", true}, {"s", "k", false}, {"d", "ckps!q", true}, {"", "!s", true}, {"f", "d", false},
  };
  for (const PairCase& c : sameAllowed)
    EXPECT_EQ(Permissions(c.a).sameAllowed(Permissions(c.b)), c.expected) << c.a << " ~ " << c.b;

  const PairCase covered[] = {
      {"s", "d", true},        {"s!q", "d", false}, {"s!q", "f", false}, {"s!q", "d!q", true},
      {"", "!s", true},        {"d", "s", false},   {"!k", "!k", true},    {"!k", "k", false},
      {"ckps", "f", true},     {"x", "f", false},
  };
  for (const PairCase& c : covered)
    EXPECT_EQ(Permissions(c.a).isCoveredBy(Permissions(c.b)), c.expected) << c.a << " in " << c.b;

  EXPECT_FALSE(Permissions("!s").anyAllowed());
  EXPECT_FALSE(Permissions("").anyAllowed());
  EXPECT_TRUE(Permissions("s!k").anyAllowed());
  EXPECT_TRUE(Permissions("k").allowsInput());
  EXPECT_TRUE(Permissions("p").allowsInput());
  EXPECT_TRUE(Permissions("i").allowsInput());
  EXPECT_FALSE(Permissions("s!kp").allowsInput());
  EXPECT_FALSE(Permissions("c").allowsInput());
}

// One combine example: this set, the other set, the expected allowed and denied letters, the
// expected toString text and the expected flag.
struct CombineCase {
  const char* self;
  const char* other;
  const char* allowed;
  const char* denied;
  const char* string;  // toString afterwards
  bool current;        // flag afterwards
};

// merge applies the other set's denials and fills this set's unset slots with the other's allowed
// letters, while this set's own denials stay. If nothing changes, the old string is kept. If the
// result equals the other set, it takes the other's text. Otherwise toString is canonical and the
// flag is clear. For example, "ks" merged with "f!k" gives c, p, q, s allowed and k denied, which
// equals the other set, so the text is "f!k".
TEST(Permissions, MergeLetsDenialWinAndKeepsTheOtherString) {
  const CombineCase cases[] = {
      {"s", "!s", "", "s", "!s", true},       // takes the other's string
      {"!s", "s", "", "s", "!s", true},       // unchanged
      {"k", "s", "ks", "", "ks", false},      // new slots: canonical form
      {"", "d", "ckps", "", "d", true},       // equals the other: its text
      {"d", "s", "ckps", "", "d", true},      // nothing changes
      {"d", "!q", "ckps", "q", "ckps!q", false},
      {"s!k", "k", "s", "k", "s!k", true},    // denial stays
      {"ks", "f!k", "cpqs", "k", "f!k", true},  // equals the other: its text
      {"ks", "q!s", "kq", "s", "kq!s", false},
  };
  for (const CombineCase& c : cases) {
    SCOPED_TRACE(std::string(c.self) + " merge " + c.other);
    Permissions p(c.self);
    p.merge(Permissions(c.other));
    EXPECT_EQ(allowedOf(p), c.allowed);
    EXPECT_EQ(deniedOf(p), c.denied);
    EXPECT_STREQ(p.toString(), c.string);
    EXPECT_EQ(p.isStringCurrent(), c.current);
  }
}

// restrictTo unsets allowed letters that the other set leaves unset, applies the other's denials,
// and never adds allowed letters. For example, "d" restricted to "sq" gives "s", which differs
// from "sq", so the text is canonical and the flag is clear.
TEST(Permissions, RestrictToClearsWhatTheOtherLeavesUnset) {
  const CombineCase cases[] = {
      {"ks", "s", "s", "", "s", true},
      {"d", "d", "ckps", "", "d", true},
      {"ks", "!k", "", "k", "!k", true},
      {"ks", "kps", "ks", "", "ks", true},    // unchanged
      {"d", "sk", "ks", "", "sk", true},      // equals the other: its text
      {"d", "s!q", "s", "q", "s!q", true},
      {"d", "sq", "s", "", "s", false},       // differs from the other
      {"!q", "s", "", "q", "!q", true},       // denials of this set stay
  };
  for (const CombineCase& c : cases) {
    SCOPED_TRACE(std::string(c.self) + " restrictTo " + c.other);
    Permissions p(c.self);
    p.restrictTo(Permissions(c.other));
    EXPECT_EQ(allowedOf(p), c.allowed);
    EXPECT_EQ(deniedOf(p), c.denied);
    EXPECT_STREQ(p.toString(), c.string);
    EXPECT_EQ(p.isStringCurrent(), c.current);
  }
}

TEST(Permissions, CombiningTakesTheOtherStringOnlyWhenItQualifies) {
  // The other set holds a formatted string but its flag is clear.
  Permissions other;
  other.setSlot('s', Permissions::kAllowed);
  other.format();
  ASSERT_TRUE(other.hasString());
  ASSERT_FALSE(other.isStringCurrent());

  Permissions merged("k");
  merged.setSlot('k', Permissions::kUnset);
  // The result equals the other set, but the other's flag is clear, so merge takes none of its
  // string.
  merged.merge(other);
  EXPECT_FALSE(merged.isStringCurrent()) << "merge wants the other's flag";
  EXPECT_FALSE(merged.hasString());

  Permissions restricted("ks");
  // restrictTo takes the other's string whenever it has one, and sets the flag.
  restricted.restrictTo(other);
  EXPECT_TRUE(restricted.isStringCurrent()) << "restrictTo only wants a string";
  EXPECT_STREQ(restricted.toString(), "s");

  // Without any string on the other side the result is canonical.
  Permissions bare;
  bare.setSlot('s', Permissions::kAllowed);
  Permissions r2("ks");
  // With no string on either side, r2 keeps no string, and toString formats "s" when asked.
  r2.restrictTo(bare);
  EXPECT_FALSE(r2.hasString());
  EXPECT_STREQ(r2.toString(), "s");
}

}  // namespace
