/*
 * Unit tests for the typed configuration parameters (bool, int, enum, string, s64 and binary),
 * each built in a private Configuration group and driven through setParam, setInt, setValue,
 * unsetParam and resetToDefault. A parameter keeps one entry per priority. Priority 0 holds the
 * default, and the highest entry is what getValue and getPriority report. A Recorder collects the
 * change notifications so tests can check which calls notify and with which priority. Later
 * sections cover group registration, descriptions, cloning, tags, the log lines captured through
 * LogCapture, and constructor checks that abort the process.
 */
#include "plat/ConfigParameter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PlatTestUtil.h"
#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"
#include "plat/LogCapture.h"
#include "plat/Utf8.h"

namespace plat {
namespace {

// Records every notification.
struct Recorder : ParameterChangedCallback {
  // One notification: the parameter passed to paramChanged and the priority it reported, which
  // need not be the priority now in force.
  struct Call {
    ConfigParameter* param;
    int priority;
  };
  // Kept in arrival order; tests index into it by position, so the order of notifications is part
  // of what they check.
  std::vector<Call> calls;
  void paramChanged(ConfigParameter* param, int priority) override {
    calls.push_back({param, priority});
  }
};

using plattest::text;

// A private group so that tests never touch the global one.
class ConfigParameterTest : public ::testing::Test {
protected:
  // A fixture member, so it is built before and destroyed after every parameter a test body
  // declares; parameters link themselves into the group and unlink in their destructors, so the
  // group has to outlive them.
  Configuration group{"Test", nullptr};
};

// ---------------------------------------------------------------------------
// Text forms

TEST_F(ConfigParameterTest, BoolAcceptsItsWordsInAnyCase) {
  // The fourth constructor argument is the advanced flag (compare getAdvancedFlag in the clone
  // test); here the default is false.
  BoolParameter p("Flag", "a flag", false, false, &group);
  struct Case {
    const char* text;
    bool accepted;
    bool value;
  } cases[] = {
      {nullptr, true, true}, {"", true, true},     {"1", true, true},      {"on", true, true},
      {"TRUE", true, true},  {"Yes", true, true},  {"0", true, false},     {"off", true, false},
      {"False", true, false}, {"NO", true, false}, {"2", false, false},    {"yes ", false, false},
      {"10", false, false},  {"y", false, false},  {"01", false, false},
  };
  // A null or empty text counts as "on", like a bare name; only the exact digits 1 and 0 are
  // numeric words, so "01", "10", "2" and a trailing space are refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "<null>");
    // Clears the priority 10 entry left by the previous case without notifying, so each case
    // starts from the default alone.
    p.resetToDefault(false);
    // Example: for {"2", refused, false} this stores 1, so before is true, and the refused
    // setParam must leave true in force.
    p.setInt(c.value ? 0 : 1, 10);  // the opposite, so a refusal shows
    bool before = p.getValue();
    EXPECT_EQ(p.setParam(c.text, 10), c.accepted);
    EXPECT_EQ(p.getValue(), c.accepted ? c.value : before);
  }
}

// The default is true, then priority 10 holds 0; getStringAt(0) still shows the default's text,
// and any nonzero int such as -5 reads as true.
TEST_F(ConfigParameterTest, BoolTextFormsAndSetInt) {
  BoolParameter p("Flag", "a flag", true, false, &group);
  EXPECT_EQ(text(p.getString()), "1");
  EXPECT_EQ(p.getInt(), 1);
  EXPECT_TRUE(p.setInt(0, 10));
  EXPECT_EQ(text(p.getString()), "0");
  EXPECT_EQ(text(p.getStringAt(0)), "1");
  EXPECT_TRUE(p.setInt(-5, 10));
  EXPECT_TRUE(p.getValue());
  EXPECT_STREQ(p.typeName(), "bool");
  // intToString formats the raw number and does not fold it to 0 or 1.
  EXPECT_EQ(text(p.intToString(7)), "7");
}

// Parsing follows base-0 rules: 0x is hex, a leading 0 is octal (so "08" fails), leading space and
// a sign are allowed, trailing text is not, and the result must lie within the inclusive range
// -100..1000.
TEST_F(ConfigParameterTest, IntAcceptsWholeBase0NumbersInRange) {
  IntParameter p("Count", "a count", 3, false, &group, -100, 1000);
  struct Case {
    const char* text;
    bool accepted;
    int value;
  } cases[] = {
      {"0x10", true, 16},  {" 7", true, 7},       {"-100", true, -100}, {"010", true, 8},
      {"+5", true, 5},     {"1000", true, 1000},  {"0", true, 0},       {"7 ", false, 0},
      {"08", false, 0},    {"4294967296", false, 0}, {"", false, 0},    {"abc", false, 0},
      {"1001", false, 0},  {"-101", false, 0},    {"0x", false, 0},     {nullptr, false, 0},
      {"12a", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "<null>");
    p.resetToDefault(false);
    EXPECT_EQ(p.setParam(c.text, 10), c.accepted);
    EXPECT_EQ(p.getValue(), c.accepted ? c.value : 3);
    // A refused text leaves no priority 10 entry behind, so the priority in force stays 0.
    EXPECT_EQ(p.getPriority(), c.accepted ? 10 : 0);
  }
}

// errno is set to an arbitrary marker; both an overflowing parse and a good one must leave it
// unchanged, so callers that inspect errno after setting a parameter are not misled.
TEST_F(ConfigParameterTest, IntParsingKeepsErrno) {
  IntParameter p("Count", "a count", 3, false, &group);
  errno = 1234;
  EXPECT_FALSE(p.setParam("99999999999999999999", 10));
  EXPECT_TRUE(p.setParam("12", 10));
  EXPECT_EQ(errno, 1234);
}

// The default -1 lies outside [0, INT_MAX] yet is stored, because the range is checked only on
// setInt and setParam.
TEST_F(ConfigParameterTest, IntRangeAppliesToSetIntButNotToTheDefault) {
  IntParameter p("Display", "display", -1, true, &group, 0, 2147483647);
  EXPECT_EQ(p.getValue(), -1);
  EXPECT_FALSE(p.setInt(-1, 10));
  EXPECT_FALSE(p.setParam("-1", 10));
  EXPECT_TRUE(p.setInt(2147483647, 10));
  EXPECT_EQ(text(p.getString()), "2147483647");
  EXPECT_STREQ(p.typeName(), "int");
  EXPECT_EQ(p.getMin(), 0);
  EXPECT_EQ(p.getMax(), 2147483647);
}

// Names are indexed by position and the list ends at the null pointer, so valid indexes here are 0
// to 2.
const char* const kColours[] = {"Red", "Green", "Blue", nullptr};

// The default "green" is matched without regard to case and stored as index 1; getString gives the
// spelling from the list, "Green".
TEST_F(ConfigParameterTest, EnumAcceptsNamesInAnyCaseButNotIndexes) {
  EnumParameter p("Colour", "a colour", "green", kColours, false, &group);
  EXPECT_EQ(p.getInt(), 1);
  EXPECT_EQ(text(p.getString()), "Green");
  struct Case {
    const char* text;
    bool accepted;
    int value;
  } cases[] = {
      {"blue", true, 2}, {"RED", true, 0}, {"Green", true, 1}, {"2", false, 1},
      {"0", false, 1},   {"", false, 1},   {nullptr, false, 1}, {"Purple", false, 1},
  };
  // Digits are not taken as indexes: "2" and "0" are refused like an unknown name, leaving index
  // 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "<null>");
    p.resetToDefault(false);
    EXPECT_EQ(p.setParam(c.text, 10), c.accepted);
    EXPECT_EQ(p.getInt(), c.value);
  }
  // setInt accepts only 0..lastIndex, so 3 and -1 are refused and Blue stays in force.
  EXPECT_TRUE(p.setInt(2, 10));
  EXPECT_FALSE(p.setInt(3, 10));
  EXPECT_FALSE(p.setInt(-1, 10));
  EXPECT_EQ(text(p.getString()), "Blue");
  EXPECT_STREQ(p.getValueName(), "Blue");
  EXPECT_EQ(text(p.getStringAt(0)), "Green");
  EXPECT_EQ(text(p.intToString(0)), "Red");
  EXPECT_STREQ(p.typeName(), "enum");
  EXPECT_EQ(p.getMin(), 0);
  EXPECT_EQ(p.getMax(), 2);
}

// A default that is missing from the list, or null, falls back to index 0.
TEST_F(ConfigParameterTest, EnumDefaultFallsBackToTheFirstName) {
  EnumParameter absent("A", "a", "Mauve", kColours, false, &group);
  EnumParameter null("B", "b", nullptr, kColours, false, &group);
  EXPECT_EQ(absent.getInt(), 0);
  EXPECT_EQ(null.getInt(), 0);
  // findName compares without case and returns its third argument when the name is absent or null;
  // lastIndex is the count of names minus one, -1 for an empty list.
  EXPECT_EQ(EnumParameter::findName("BLUE", kColours, -1), 2);
  EXPECT_EQ(EnumParameter::findName("x", kColours, -1), -1);
  EXPECT_EQ(EnumParameter::findName(nullptr, kColours, 9), 9);
  const char* const none[] = {nullptr};
  EXPECT_EQ(EnumParameter::lastIndex(none), -1);
  EXPECT_EQ(EnumParameter::lastIndex(kColours), 2);
}

// The text is copied on set: changing buf afterwards leaves "hello" in place. A null text is
// refused, while an empty one is a valid value.
TEST_F(ConfigParameterTest, StringStoresCopiesAndRefusesNull) {
  StringParameter p("Name", "a name", "dflt", false, &group);
  EXPECT_STREQ(p.getValue(), "dflt");
  char buf[] = "hello";
  EXPECT_TRUE(p.setParam(buf, 10));
  buf[0] = 'j';
  EXPECT_STREQ(p.getValue(), "hello");
  EXPECT_FALSE(p.setParam(nullptr, 10));
  EXPECT_TRUE(p.setParam("", 30));
  EXPECT_STREQ(p.getValue(), "");
  // Strings have no integer form: getInt reports 0 and setInt is refused.
  EXPECT_EQ(p.getInt(), 0);
  EXPECT_FALSE(p.setInt(1, 10));
  EXPECT_STREQ(p.typeName(), "string");
  // A two-byte UTF-8 sequence is valid text and is accepted.
  EXPECT_TRUE(p.setParam("gr\xc3\xbc\xc3\x9f", 10));
}

// Invalid UTF-8 throws BadUtf8 naming the parameter rather than returning false, and stores
// nothing at the requested priority.
TEST_F(ConfigParameterTest, StringRefusesBadUtf8WithItsName) {
  StringParameter p("Name", "a name", "dflt", false, &group);
  try {
    p.setParam("bad \xff text", 10);
    FAIL() << "no exception";
  } catch (const BadUtf8& e) {
    EXPECT_STREQ(e.message(), "Bad UTF-8 string for Name");
  }
  EXPECT_STREQ(p.getValue(), "dflt");
  EXPECT_FALSE(p.hasPriority(10));
}

// Text forms: "int64:" with exactly 16 hex digits reads as a big-endian number and is kept as
// written, uppercase included. A bare 16-digit text is read byte by byte with the first pair least
// significant, so "00000000000000ff" becomes 0xff00000000000000 and is shown in the prefixed form.
// The prefix is case-sensitive, and any other length is refused.
TEST_F(ConfigParameterTest, S64TextForms) {
  S64Parameter p("Big", "a big number", 1, false, &group);
  EXPECT_EQ(text(p.getString()), "int64:0000000000000001");
  EXPECT_EQ(p.getValue(), 1);
  struct Case {
    const char* text;
    bool accepted;
    const char* stored;
    int64_t value;
  } cases[] = {
      {"int64:00000000000000FF", true, "int64:00000000000000FF", 255},
      {"int64:ffffffffffffffff", true, "int64:ffffffffffffffff", -1},
      {"0000000000000000ff", false, nullptr, 0},
      {"00000000000000ff", true, "int64:ff00000000000000", static_cast<int64_t>(0xff00000000000000ull)},
      {"0100000000000000", true, "int64:0000000000000001", 1},
      {"int64:0000000000000001x", false, nullptr, 0},
      {"int64:000000000000000g", false, nullptr, 0},
      {"INT64:0000000000000001", false, nullptr, 0},
      {"int64:1", false, nullptr, 0},
      {"01020304050607", false, nullptr, 0},
      {"123", false, nullptr, 0},
      {"", false, nullptr, 0},
      {nullptr, false, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "<null>");
    p.resetToDefault(false);
    EXPECT_EQ(p.setParam(c.text, 10), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(text(p.getString()), c.stored);
      EXPECT_EQ(p.getValue(), c.value);
    } else {
      // A refused text must leave no priority 10 entry.
      EXPECT_EQ(p.getPriority(), 0);
    }
  }
  EXPECT_STREQ(p.typeName(), "s64");
  // Like strings, s64 values have no int form.
  EXPECT_EQ(p.getInt(), 0);
  EXPECT_FALSE(p.setInt(1, 10));
}

// Each value is written through setValue and read back through its own text in a second parameter,
// including both int64 extremes.
TEST_F(ConfigParameterTest, S64RoundTripsThroughItsText) {
  S64Parameter p("Big", "a big number", 0, false, &group);
  S64Parameter q("Big2", "another", 0, false, &group);
  for (int64_t v : {int64_t{0}, int64_t{1}, int64_t{-1}, INT64_MIN, INT64_MAX,
                    int64_t{0x0123456789abcdefll}}) {
    SCOPED_TRACE(v);
    EXPECT_TRUE(p.setValue(v, 10));
    EXPECT_EQ(p.getValue(), v);
    EXPECT_TRUE(q.setParam(p.getString().get(), 10));
    EXPECT_EQ(q.getValue(), v);
  }
  EXPECT_EQ(text(S64Parameter::formatValue(1)), "int64:0000000000000001");
}

// Binary text is an even number of hex digits in either case, shown in lowercase; an empty text is
// accepted as an empty value, and an odd count or a non-hex digit is refused.
TEST_F(ConfigParameterTest, BinaryTextForms) {
  const unsigned char dflt[] = {0x00, 0xab, 0xff};
  BinaryParameter p("Key", "a key", 3, dflt, false, &group);
  EXPECT_EQ(text(p.getString()), "00abff");
  EXPECT_EQ(p.getLength(), 3);
  // isAdvanced is true for a binary parameter even though its advanced flag was given as false.
  EXPECT_TRUE(p.isAdvanced());
  EXPECT_FALSE(p.getAdvancedFlag());
  struct Case {
    const char* text;
    bool accepted;
    const char* hex;
  } cases[] = {
      {"DEADbeef", true, "deadbeef"}, {"", true, ""},           {"0", false, nullptr},
      {"abc", false, nullptr},        {"zz", false, nullptr},   {"00 1", false, nullptr},
      {nullptr, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "<null>");
    p.resetToDefault(false);
    EXPECT_EQ(p.setParam(c.text, 10), c.accepted);
    EXPECT_EQ(text(p.getString()), c.accepted ? c.hex : "00abff");
  }
  EXPECT_STREQ(p.typeName(), "binary");
}

// getStringAt masks every stored value as "<binary>" and gives "<null>" where a priority has no
// entry; only getAllValues shows the hex, here "" for the zero-length default.
TEST_F(ConfigParameterTest, BinaryValueNeverShowsInPerPriorityText) {
  BinaryParameter p("Key", "a key", 0, nullptr, false, &group);
  EXPECT_EQ(p.getLength(), 0);
  EXPECT_TRUE(p.setParam("0102", 10));
  EXPECT_EQ(text(p.getStringAt(10)), "<binary>");
  EXPECT_EQ(text(p.getStringAt(0)), "<binary>");
  EXPECT_EQ(text(p.getStringAt(30)), "<null>");
  auto all = p.getAllValues();
  EXPECT_EQ(text(all[0]), "");
  EXPECT_EQ(text(all[10]), "0102");
}

// MBuf's third argument marks the buffer secure; getValue is expected to pass that mark to the
// caller's buffer.
TEST_F(ConfigParameterTest, BinaryGetValueCopiesAndTakesTheSecureFlag) {
  BinaryParameter p("Key", "a key", 0, nullptr, false, &group);
  const unsigned char bytes[] = {1, 2, 3, 4};
  MBuf<unsigned char> secret(bytes, 4, true);
  EXPECT_TRUE(p.setValue(secret, 10));

  // A larger small buffer is reused, its tail zeroed.
  MBuf<unsigned char> out(8, true);
  // Filled with 0x55 so that zeroing of the unused tail, bytes 4 to 7, is visible.
  memset(out.data(), 0x55, 8);
  unsigned char* before = out.data();
  p.getValue(out);
  EXPECT_EQ(out.data(), before);
  ASSERT_EQ(out.length(), 4);
  EXPECT_EQ(memcmp(out.data(), bytes, 4), 0);
  EXPECT_EQ(before[4], 0);
  EXPECT_EQ(before[7], 0);
  EXPECT_TRUE(out.secure());

  // A large buffer more than twice the value is replaced.
  MBuf<unsigned char> big(1000);
  unsigned char* bigData = big.data();
  p.getValue(big);
  EXPECT_NE(big.data(), bigData);
  EXPECT_EQ(big.length(), 4);

  // A smaller buffer is replaced.
  MBuf<unsigned char> small(2);
  p.getValue(small);
  ASSERT_EQ(small.length(), 4);
  EXPECT_EQ(memcmp(small.data(), bytes, 4), 0);
}

// ---------------------------------------------------------------------------
// Priorities

TEST_F(ConfigParameterTest, HighestPriorityWinsAndLowerEntriesWaitBeneath) {
  // Set at 30 then at 10: the priority 30 entry stays in force, but the callback still hears of
  // the lower set.
  IntParameter p("Level", "level", 1, false, &group);
  Recorder rec;
  p.addCallback(&rec);
  EXPECT_TRUE(p.setInt(30, 30));
  EXPECT_TRUE(p.setInt(10, 10));
  EXPECT_EQ(p.getValue(), 30);
  EXPECT_EQ(p.getPriority(), 30);
  ASSERT_EQ(rec.calls.size(), 2u);
  EXPECT_EQ(rec.calls[1].priority, 10);  // told although not in force
  EXPECT_EQ(rec.calls[1].param, &p);

  // Removing the top entry notifies with the removed priority, 30, and the value falls back to the
  // next entry, 10.
  p.unsetParam(30, true);
  EXPECT_EQ(p.getValue(), 10);
  EXPECT_EQ(p.getPriority(), 10);
  ASSERT_EQ(rec.calls.size(), 3u);
  EXPECT_EQ(rec.calls[2].priority, 30);

  // getAllValues maps each priority to its text; only the default at 0 and the entry at 10 remain.
  auto all = p.getAllValues();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(text(all[0]), "1");
  EXPECT_EQ(text(all[10]), "10");
}

// Equality is judged on the parsed value, so "0x5" equals "5" and "on" equals "yes"; setting an
// equal value at the same priority notifies no one.
TEST_F(ConfigParameterTest, EqualValueAtTheSamePriorityChangesNothing) {
  StringParameter s("S", "s", "", false, &group);
  IntParameter i("I", "i", 0, false, &group);
  BoolParameter b("B", "b", false, false, &group);
  BinaryParameter bin("X", "x", 0, nullptr, false, &group);
  Recorder rec;
  for (ConfigParameter* p : std::initializer_list<ConfigParameter*>{&s, &i, &b, &bin})
    p->addCallback(&rec);
  EXPECT_TRUE(s.setParam("v", 10));
  EXPECT_TRUE(i.setParam("5", 10));
  EXPECT_TRUE(b.setParam("yes", 10));
  EXPECT_TRUE(bin.setParam("01", 10));
  ASSERT_EQ(rec.calls.size(), 4u);
  EXPECT_TRUE(s.setParam("v", 10));
  EXPECT_TRUE(i.setParam("0x5", 10));
  EXPECT_TRUE(b.setParam("on", 10));
  EXPECT_TRUE(bin.setParam("01", 10));
  // An empty string at priority 0 equals the empty default, so it too passes without notice.
  EXPECT_TRUE(s.setParam("", 0));
  EXPECT_EQ(rec.calls.size(), 4u);
  // The same value at another priority is a new entry.
  EXPECT_TRUE(s.setParam("v", 30));
  EXPECT_EQ(rec.calls.size(), 5u);
}

TEST_F(ConfigParameterTest, NoPolicyTagRefusesPolicyPriorities) {
  // Tags are split at the comma; "noPolicy" makes the parameter refuse 30 and 31 while taking 29,
  // and refused sets notify no one.
  IntParameter p("P", "p", 1, false, &group, INT_MIN, INT_MAX, "x,noPolicy");
  Recorder rec;
  p.addCallback(&rec);
  EXPECT_TRUE(p.hasTag("noPolicy"));
  EXPECT_TRUE(p.hasTag("x"));
  EXPECT_FALSE(p.setInt(5, 30));
  EXPECT_FALSE(p.setParam("5", 31));
  EXPECT_TRUE(p.setInt(5, 29));
  EXPECT_EQ(p.getPriority(), 29);
  EXPECT_EQ(rec.calls.size(), 1u);
}

// Unsetting priority 0 never removes the default, and unsetting a priority with no entry is
// silent.
TEST_F(ConfigParameterTest, UnsetLeavesTheDefaultAndIgnoresMissingEntries) {
  StringParameter p("S", "s", "dflt", false, &group);
  Recorder rec;
  p.addCallback(&rec);
  p.unsetParam(0, true);
  p.unsetParam(10, true);
  EXPECT_TRUE(rec.calls.empty());
  EXPECT_TRUE(p.hasPriority(0));
  // A set at priority 0 replaces the default, and the following unset at 0 keeps "x".
  EXPECT_TRUE(p.setParam("x", 0));
  p.unsetParam(0, true);
  EXPECT_STREQ(p.getValue(), "x");
  EXPECT_TRUE(p.setParam("y", 10));
  // false suppresses the notification, so only the two sets reached the recorder.
  p.unsetParam(10, false);
  EXPECT_EQ(rec.calls.size(), 2u);  // the two sets only
  EXPECT_FALSE(p.hasPriority(10));
  EXPECT_EQ(text(p.getStringAt(10)), "<null>");
}

// resetToDefault reports whether anything above the default was removed; false on a parameter
// holding only its default.
TEST_F(ConfigParameterTest, ResetToDefaultRemovesEverythingAbove) {
  IntParameter p("P", "p", 1, false, &group);
  Recorder rec;
  p.addCallback(&rec);
  EXPECT_FALSE(p.resetToDefault(true));
  p.setInt(2, 10);
  p.setInt(3, 30);
  rec.calls.clear();
  // With true, one notification at priority 0 is sent for all removed entries together; with false
  // none is sent.
  EXPECT_TRUE(p.resetToDefault(true));
  EXPECT_EQ(p.getValue(), 1);
  EXPECT_EQ(p.getAllValues().size(), 1u);
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].priority, 0);
  p.setInt(2, 10);
  rec.calls.clear();
  EXPECT_TRUE(p.resetToDefault(false));
  EXPECT_TRUE(rec.calls.empty());
}

// notifyIfDefault notifies at priority 0 only while no higher entry is in force; after the
// priority 10 set it sends nothing.
TEST_F(ConfigParameterTest, NotifyIfDefaultOnlyWhileTheDefaultRules) {
  BoolParameter p("P", "p", false, false, &group);
  Recorder rec;
  p.addCallback(&rec);
  p.notifyIfDefault();
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].priority, 0);
  p.setParam("1", 10);
  p.notifyIfDefault();
  EXPECT_EQ(rec.calls.size(), 2u);
}

// The callbacks list is public and filled directly. Each callback removes itself while being
// notified, yet both run in list order during the first set, and the second set finds the list
// empty.
TEST_F(ConfigParameterTest, CallbacksRunInListOrderAndMayRemoveThemselves) {
  struct SelfRemover : ParameterChangedCallback {
    std::vector<int>* order;
    int id;
    void paramChanged(ConfigParameter* param, int) override {
      order->push_back(id);
      param->removeCallback(this);
    }
  };
  std::vector<int> order;
  SelfRemover a, b;
  a.order = b.order = &order;
  a.id = 1;
  b.id = 2;
  IntParameter p("P", "p", 0, false, &group);
  p.callbacks.push_back(&a);
  p.callbacks.push_back(&b);
  p.setInt(1, 10);
  p.setInt(2, 10);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_TRUE(p.callbacks.empty());
}

// dst starts with entries at 0, 20 and 30 and must end with exactly src's entries at 0 and 10.
TEST_F(ConfigParameterTest, CopyValuesFromMirrorsEveryEntry) {
  IntParameter src("P", "p", 1, false, &group);
  IntParameter dst("P2", "p", 5, false, &group);
  src.setInt(10, 10);
  dst.setInt(30, 30);
  dst.setInt(20, 20);
  Recorder rec;
  dst.addCallback(&rec);
  dst.copyValuesFrom(&src);
  auto all = dst.getAllValues();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(text(all[0]), "1");
  EXPECT_EQ(text(all[10]), "10");
  // Two removals, then the default and the preference.
  ASSERT_EQ(rec.calls.size(), 4u);
  // Copying from itself leaves the entries as they were.
  dst.copyValuesFrom(&dst);
  EXPECT_EQ(dst.getAllValues().size(), 2u);
}

// getDefaultString gives the text of the priority 0 entry in its listed spelling, "Blue", even
// while priority 10 is in force.
TEST_F(ConfigParameterTest, DefaultStringIsTheTextAtPriorityZero) {
  EnumParameter p("E", "e", "blue", kColours, false, &group);
  p.setParam("red", 10);
  EXPECT_EQ(text(p.getDefaultString()), "Blue");
}

// ---------------------------------------------------------------------------
// Registration, descriptions, cloning

TEST_F(ConfigParameterTest, ConstructionPushesAtTheHeadOfTheGroup) {
  // Each new parameter becomes the group's head, and getNext leads to the one registered before
  // it.
  BoolParameter a("A", "a", false, false, &group);
  BoolParameter b("B", "b", false, false, &group);
  EXPECT_EQ(group.head(), &b);
  EXPECT_EQ(b.getNext(), &a);
  EXPECT_EQ(a.getGroup(), &group);
}

// The destructor unlinks the parameter, so the group's head reverts to the earlier one.
TEST_F(ConfigParameterTest, DestroyedParameterLeavesItsGroup) {
  BoolParameter a("A", "a", false, false, &group);
  {
    BoolParameter b("B", "b", false, false, &group);
    EXPECT_EQ(group.findParam("B"), &b);
  }
  EXPECT_EQ(group.findParam("B"), nullptr);
  EXPECT_EQ(group.head(), &a);
}

// With no group given, the parameter joins the global group, where findParam matches the name
// without regard to case.
TEST_F(ConfigParameterTest, NullGroupMeansTheGlobalGroup) {
  ConfigTestGuard guard;
  BoolParameter p("_ConfigParameterTestGlobal", "g", false);
  EXPECT_EQ(p.getGroup(), &Configuration::global());
  EXPECT_EQ(Configuration::global().findParam("_configparametertestglobal"), &p);
}

// A parameter has either a literal description or a LocDesc key, never both; the accessor for the
// other kind returns null.
TEST_F(ConfigParameterTest, DescriptionIsTheLiteralOrTheTranslatedKey) {
  BoolParameter literal("A", "literal text", false, false, &group);
  BoolParameter keyed("B", LocDesc("plat_test_no_such_key"), false, false, &group);
  EXPECT_STREQ(literal.getDescription(), "literal text");
  EXPECT_EQ(literal.getLocDesc(), nullptr);
  EXPECT_STREQ(keyed.getLocDesc(), "plat_test_no_such_key");
  EXPECT_EQ(keyed.getDesc(), nullptr);
  // A key without a translation stands for itself.
  EXPECT_STREQ(keyed.getDescription(), "plat_test_no_such_key");
}

// The clone joins the group it is given at its head, shares the name pointer, copies range, tags,
// advanced flag and all three priority entries, and starts with no callbacks.
TEST_F(ConfigParameterTest, CloneCopiesEverythingButTheCallbacks) {
  Configuration other("Other", nullptr);
  IntParameter p("P", "p", 1, true, &group, 0, 50, "t1,t2");
  p.setInt(10, 10);
  p.setInt(20, 30);
  Recorder rec;
  p.addCallback(&rec);
  std::unique_ptr<ConfigParameter> c(p.clone(&other));
  auto* ci = dynamic_cast<IntParameter*>(c.get());
  ASSERT_NE(ci, nullptr);
  EXPECT_EQ(other.head(), c.get());
  EXPECT_STREQ(ci->getName(), "P");
  EXPECT_EQ(ci->getName(), p.getName());  // literals are shared
  EXPECT_TRUE(ci->getAdvancedFlag());
  EXPECT_EQ(ci->getMin(), 0);
  EXPECT_EQ(ci->getMax(), 50);
  EXPECT_EQ(ci->getTags(), p.getTags());
  EXPECT_TRUE(ci->callbacks.empty());
  EXPECT_EQ(ci->getValue(), 20);
  // Entries at 0, 10 and 30: the default 1, then 10 and 20.
  EXPECT_EQ(ci->getAllValues().size(), 3u);
}

TEST_F(ConfigParameterTest, CloneOfEveryClassKeepsItsTypeAndValue) {
  const unsigned char bytes[] = {9, 8};
  BoolParameter b("B", "b", true, false, &group);
  IntParameter i("I", "i", 4, false, &group);
  EnumParameter e("E", "e", "Blue", kColours, false, &group);
  StringParameter s("S", "s", "text", false, &group);
  S64Parameter s64("L", "l", -2, false, &group);
  BinaryParameter bin("X", "x", 2, bytes, false, &group);
  // Each class's clone must report the same type name and the same text as its source.
  for (ConfigParameter* p : std::initializer_list<ConfigParameter*>{&b, &i, &e, &s, &s64, &bin}) {
    SCOPED_TRACE(p->getName());
    std::unique_ptr<ConfigParameter> c(p->clone(&group));
    EXPECT_STREQ(c->typeName(), p->typeName());
    EXPECT_EQ(text(c->getString()), text(p->getString()));
  }
}

// makeStringsOwned copies the name, description and enum names, so overwriting the caller's
// strings afterwards changes nothing the parameter reports.
TEST_F(ConfigParameterTest, OwnedStringsAreCopiedAndCloned) {
  std::string name = "Transient";
  std::string desc = "transient description";
  std::vector<std::string> names = {"one", "two"};
  const char* namePtrs[] = {names[0].c_str(), names[1].c_str(), nullptr};
  auto p = std::make_unique<EnumParameter>(name.c_str(), desc.c_str(), "two", namePtrs, false,
                                           &group);
  p->makeStringsOwned();
  name = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
  desc.assign(40, 'y');
  names[1].assign(40, 'z');
  EXPECT_TRUE(p->ownsStrings());
  EXPECT_STREQ(p->getName(), "Transient");
  EXPECT_STREQ(p->getDescription(), "transient description");
  EXPECT_EQ(text(p->getString()), "two");
  // The clone of an owning parameter holds its own copies, a different name pointer, so it stays
  // usable after the source is destroyed.
  std::unique_ptr<ConfigParameter> c(p->clone(&group));
  EXPECT_NE(c->getName(), p->getName());
  p.reset();
  EXPECT_STREQ(c->getName(), "Transient");
  EXPECT_EQ(text(c->getString()), "two");
  EXPECT_TRUE(c->setParam("ONE", 10));
}

TEST_F(ConfigParameterTest, SetTagsSplitsAtCommas) {
  // Splitting keeps the empty piece between two commas as an empty tag.
  BoolParameter p("P", "p", false, false, &group, "b,a,,c");
  EXPECT_EQ(p.getTags(), (std::set<std::string>{"", "a", "b", "c"}));
  p.setTags("d");
  EXPECT_TRUE(p.hasTag("d"));
}

// valueText gives the dump form of a value: 1 or 0 for bools and lowercase hex for bytes.
TEST_F(ConfigParameterTest, ValueTextsForDumps) {
  const unsigned char bytes[] = {0, 0xab};
  EXPECT_EQ(text(valueText(true)), "1");
  EXPECT_EQ(text(valueText(false)), "0");
  EXPECT_EQ(text(valueText(MBuf<unsigned char>(bytes, 2))), "00ab");
  EXPECT_EQ(text(valueText(String(strdup("s")))), "s");
}

// ---------------------------------------------------------------------------
// Log lines

TEST_F(ConfigParameterTest, SetAndUnsetWriteTheirLogLines) {
  // Captures lines from the "ConfigParameter" source up to level 110. Sets above priority 0 log at
  // 100, sets at priority 0 at 110, and storing the default on construction logs nothing.
  LogCapture capture("ConfigParameter", 110);
  IntParameter p("Count", "c", 1, false, &group);
  EXPECT_TRUE(capture.lines().empty());  // the default is stored silently
  p.setInt(5, 10);
  p.setInt(5, 10);  // equal: no line
  p.setInt(7, 30);
  p.setInt(2, 0);
  // The first unset removes the entry at 30 and logs the value now in force; the second finds no
  // entry and writes nothing.
  p.unsetParam(30, false);
  p.unsetParam(30, true);  // nothing left to remove
  auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, "set Count(int) to 5, priority 10");
  EXPECT_EQ(lines[0].level, 100);
  EXPECT_EQ(lines[0].source, "ConfigParameter");
  EXPECT_EQ(lines[1].text, "set Count(int) to 7, priority 30");
  EXPECT_EQ(lines[2].text, "set Count(int) to 2, priority 0");
  EXPECT_EQ(lines[2].level, 110);
  EXPECT_EQ(lines[3].text, "unset Count(int) priority 30, now 5, priority 10");
  EXPECT_EQ(lines[3].level, 100);
}

// Enum values are logged in their listed spelling, while binary values appear only as "<binary>",
// in unset lines as well.
TEST_F(ConfigParameterTest, LogLinesShowTextsButNeverBinaryValues) {
  LogCapture capture("ConfigParameter", 110);
  const char* const names[] = {"Low", "High", nullptr};
  EnumParameter e("Mode", "m", "low", names, false, &group);
  BinaryParameter b("Key", "k", 0, nullptr, false, &group);
  StringParameter s("Name", "n", "", false, &group);
  e.setParam("HIGH", 10);
  b.setParam("abcdef", 10);
  s.setParam("x y", 10);
  b.unsetParam(10, true);
  EXPECT_EQ(capture.texts(), (std::vector<std::string>{
                                 "set Mode(enum) to High, priority 10",
                                 "set Key(binary) to <binary>, priority 10",
                                 "set Name(string) to x y, priority 10",
                                 "unset Key(binary) priority 10, now <binary>, priority 0",
                             }));
}

TEST_F(ConfigParameterTest, GroupWithoutChangeLoggingWritesNoLines) {
  LogCapture capture("ConfigParameter", 110);
  // With change logging off for the group, sets and unsets write no lines.
  group.logChanges = false;
  IntParameter p("Count", "c", 1, false, &group);
  p.setInt(5, 10);
  p.unsetParam(10, true);
  EXPECT_TRUE(capture.lines().empty());
}

// An unknown bool word is logged at level 0 along with the refusal.
TEST_F(ConfigParameterTest, InvalidBoolWordIsLoggedAsAnError) {
  LogCapture capture("ConfigParameter", 110);
  BoolParameter p("Flag", "f", false, false, &group);
  EXPECT_FALSE(p.setParam("2", 10));
  auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "Bool parameter Flag: invalid value '2'");
  EXPECT_EQ(lines[0].level, 0);
}

// ---------------------------------------------------------------------------
// Fatal checks

using ConfigParameterDeathTest = ConfigParameterTest;

// The check aborts the process, so it runs under EXPECT_DEATH, which matches the assertion text as
// a regular expression.
TEST_F(ConfigParameterDeathTest, MissingDescriptionIsFatal) {
  EXPECT_DEATH(BoolParameter("P", static_cast<const char*>(nullptr), false, false, &group),
               "desc \\|\\| locDesc");
}

// A string parameter may not have a null default.
TEST_F(ConfigParameterDeathTest, NullStringDefaultIsFatal) {
  EXPECT_DEATH(StringParameter("Nothing", "n", nullptr, false, &group),
               "Default value <null> for Nothing not allowed");
}

}  // namespace
}  // namespace plat
