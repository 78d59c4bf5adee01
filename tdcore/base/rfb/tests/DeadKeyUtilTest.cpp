/*
 * Checks the dead-key and compose processor: the built-in tables, composition and decomposition
 * lookups, dead keys' spacing forms, key sequences through processKey with dead keys and
 * Multi_key, and loading tables from a JSON file named by the deadKeyFile parameter. The fixture
 * makes a temporary directory for each test, writes the file there and points the parameter at it.
 * runSteps feeds a list of Steps one event at a time, checking both the return value and the
 * keysyms emitted. The file tests capture the DeadKeyUtil log to see what was read or rejected.
 */
#include "rfb/DeadKeyUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plat/ConfigTestGuard.h"
#include "plat/LogCapture.h"
#include "rdr/MemInStream.h"
#include "rfb/Keysyms.h"

namespace {

using V = std::vector<uint32_t>;

constexpr uint32_t kShiftL = 0xffe1;
constexpr uint32_t kMulti = 0xff20;
constexpr uint32_t kDeadGrave = 0xfe50;
constexpr uint32_t kDeadAcute = 0xfe51;
constexpr uint32_t kDeadDiaeresis = 0xfe57;
constexpr uint32_t kDeadCaron = 0xfe5a;
constexpr uint32_t kDeadBelowdot = 0xfe60;

class DeadKeyUtilTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters and creates the directory, so each test writes its
    // file in a directory of its own.
    char tmpl[] = "/tmp/deadkeysXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  // Removes the temporary directory together with whatever the test wrote into it.
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string writeFile(const std::string& text) {
    std::string path = dir_ + "/deadkeys.json";
    // The e in the mode asks for close-on-exec, a glibc extension.
    FILE* f = fopen(path.c_str(), "we");
    EXPECT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return path;
  }
  // DeadKeyUtil objects constructed after this call read the file named here.
  void useFile(const std::string& path) { ASSERT_TRUE(rfb::deadKeyFile.setParam(path.c_str(), 10)); }

  plat::ConfigTestGuard guard_;
  std::string dir_;
};

// One key event of a sequence and what it should give.
struct Step {
  uint32_t keysym;
  bool down;
  // Expected return of processKey: true when the event is swallowed rather than passed on.
  bool consumed;
  // The keysyms this one event should emit, in order.
  V out;
};

// Each step gets a fresh output vector, so out holds only what that event emitted, and the trace
// names the failing step and its keysym.
void runSteps(rfb::DeadKeyUtil& d, const std::vector<Step>& steps) {
  for (size_t i = 0; i < steps.size(); i++) {
    SCOPED_TRACE(testing::Message() << "step " << i << " keysym 0x" << std::hex << steps[i].keysym
                                    << (steps[i].down ? " down" : " up"));
    V out;
    EXPECT_EQ(d.processKey(steps[i].keysym, steps[i].down, out), steps[i].consumed);
    EXPECT_EQ(out, steps[i].out);
  }
}

TEST_F(DeadKeyUtilTest, BuiltinTablesHaveTheirSizesAndNoRepeatedPairs) {
  EXPECT_EQ(rfb::DeadKeyUtil::builtinDeadKeys().size(), 20u);
  std::vector<size_t> sizes;
  std::set<std::pair<uint32_t, uint32_t>> pairs;
  for (auto table : rfb::DeadKeyUtil::builtinCompositions()) {
    sizes.push_back(table.size());
    for (const auto& c : table) {
      EXPECT_TRUE(pairs.insert({c.dead, c.base}).second) << std::hex << c.dead << " " << c.base;
      EXPECT_NE(c.result, 0u);
      EXPECT_NE(c.base, 0u);
      EXPECT_TRUE(rfb::isDeadKeysym(c.dead)) << std::hex << c.dead;
    }
  }
  // The seven tables hold 60 + 57 + 21 + 30 + 26 + 1 + 21 = 216 entries, so 216 distinct pairs in
  // the set means no dead-and-base pair repeats, even across tables.
  EXPECT_EQ(sizes, (std::vector<size_t>{60, 57, 21, 30, 26, 1, 21}));
  EXPECT_EQ(pairs.size(), 216u);
}

TEST_F(DeadKeyUtilTest, CompositionsGiveTheComposedCharacters) {
  rfb::DeadKeyUtil d;
  struct Case {
    uint32_t dead, base, result;
  };
  // A space as the base gives the dead key's spacing form; the last two pairs have no composition
  // and give 0.
  const Case cases[] = {
      {kDeadAcute, 'e', 0xe9},          {kDeadAcute, ' ', 0x27},         {kDeadGrave, ' ', 0x60},
      {kDeadDiaeresis, ' ', 0x22},      {0xfe58, ' ', 0xb0},              {kDeadDiaeresis, 'y', 0xff},
      {kDeadDiaeresis, 'Y', 0x13be},    {kDeadCaron, 's', 0x1b9},         {kDeadCaron, ' ', 0x1b7},
      {0xfe5c, ' ', 0x1b2},             {0xfe63, 'L', 0x1a3},             {0xfe63, 'h', 0x2b1},
      {0xfe52, 'J', 0x2ac},             {0xfe54, 'o', 0x3f2},             {0xfe5b, 'g', 0x3bb},
      {0xfe56, 'B', 0x1001e02},         {0xfe52, 'w', 0x1000175},         {kDeadAcute, 0x7c1, 0x7a1},
      {kDeadAcute, 0x7f9, 0x7bb},       {kDeadDiaeresis, 0x7d5, 0x7a9},   {0x1000344, ' ', 0x7ae},
      {0x1000344, 0x7e9, 0x7b6},        {kDeadAcute, 'x', 0},             {kDeadBelowdot, 'a', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.dead << " " << c.base);
    EXPECT_EQ(d.findComposition(c.dead, c.base), c.result);
  }
}

TEST_F(DeadKeyUtilTest, EveryResultDecomposesToAPairThatComposesIt) {
  rfb::DeadKeyUtil d;
  for (auto table : rfb::DeadKeyUtil::builtinCompositions()) {
    for (const auto& c : table) {
      uint32_t dead = 0, base = 0;
      ASSERT_TRUE(d.decompose(c.result, &dead, &base)) << std::hex << c.result;
      // The check is that the pair decompose returns composes the same result again, whichever
      // table entry supplied it.
      EXPECT_EQ(d.findComposition(dead, base), c.result);
    }
  }
  uint32_t dead = 1, base = 1;
  EXPECT_FALSE(d.decompose('x', &dead, &base));
  EXPECT_TRUE(d.decompose(0xe9, &dead, &base));
  EXPECT_EQ(dead, kDeadAcute);
  EXPECT_EQ(base, uint32_t('e'));
}

TEST_F(DeadKeyUtilTest, SpacingFormsTakeTheFirstPair) {
  rfb::DeadKeyUtil d;
  // Acute has both 0x27 and 0xb4 as spacing forms (spacingToDead(0xb4) answers acute), and
  // deadToSpacing gives 0x27, the first; below-dot has none, so it gives 0.
  EXPECT_EQ(d.deadToSpacing(kDeadAcute), 0x27u);
  EXPECT_EQ(d.deadToSpacing(kDeadDiaeresis), 0x22u);
  EXPECT_EQ(d.deadToSpacing(0xfe58), 0xb0u);
  EXPECT_EQ(d.deadToSpacing(kDeadBelowdot), 0u);
  EXPECT_EQ(d.spacingToDead(0xb4), kDeadAcute);
  EXPECT_EQ(d.spacingToDead(0x10002da), 0xfe58u);
  EXPECT_EQ(d.spacingToDead(0x7ae), 0x1000344u);
  EXPECT_EQ(d.spacingToDead('x'), 0u);
}

TEST_F(DeadKeyUtilTest, DeadKeySequences) {
  struct Sequence {
    const char* name;
    std::vector<Step> steps;
  };
  // After a composition, the release of the composing key is swallowed once, and a second press of
  // that key clears this, so its later release passes. A base with no composition emits the dead
  // key's spacing form and then itself, or only itself when there is no spacing form. Modifiers
  // and releases of other keys pass without ending the wait. Once Multi_key is armed, a spacing
  // character such as the quotation mark stands for its dead key, dead-key releases are swallowed,
  // and a key with no dead form is swallowed together with its release.
  const Sequence sequences[] = {
      {"acute then e",
       {{kDeadAcute, true, true, {}}, {kDeadAcute, false, true, {}}, {'e', true, true, {0xe9}},
        {'e', false, true, {}}, {'e', true, false, {}}, {'e', false, false, {}}}},
      {"acute then x gives the apostrophe and x",
       {{kDeadAcute, true, true, {}}, {'x', true, true, {0x27, 'x'}}, {'x', false, true, {}}}},
      {"grave then space",
       {{kDeadGrave, true, true, {}}, {' ', true, true, {0x60}}}},
      {"a modifier keeps the dead key pending",
       {{kDeadAcute, true, true, {}}, {kShiftL, true, false, {}}, {'E', true, true, {0xc9}},
        {kShiftL, false, false, {}}, {'E', false, true, {}}}},
      {"a release of another key keeps it pending",
       {{'q', true, false, {}}, {kDeadAcute, true, true, {}}, {'q', false, false, {}},
        {'a', true, true, {0xe1}}}},
      {"a later dead key replaces the pending one",
       {{kDeadAcute, true, true, {}}, {kDeadCaron, true, true, {}}, {'c', true, true, {0x1e8}}}},
      {"a dead key without spacing form adds only the key",
       {{kDeadBelowdot, true, true, {}}, {'x', true, true, {'x'}}}},
      {"nothing pending: keys pass",
       {{'x', true, false, {}}, {'x', false, false, {}}, {kShiftL, true, false, {}}}},
      {"the held key pressed again is handled afresh",
       {{kDeadAcute, true, true, {}}, {'e', true, true, {0xe9}}, {'e', true, false, {}},
        {'e', false, false, {}}}},
      {"Multi_key, quotedbl, a",
       {{kMulti, true, true, {}}, {kMulti, false, true, {}}, {'"', true, true, {}},
        {'"', false, true, {}}, {'a', true, true, {0xe4}}, {'a', false, true, {}}}},
      {"Multi_key, apostrophe, e",
       {{kMulti, true, true, {}}, {'\'', true, true, {}}, {'e', true, true, {0xe9}}}},
      {"Multi_key then a key without dead form",
       {{kMulti, true, true, {}}, {'x', true, true, {}}, {'x', false, true, {}}, {'y', true, false, {}}}},
      {"Multi_key waits through modifiers",
       {{kMulti, true, true, {}}, {kShiftL, true, false, {}}, {'"', true, true, {}},
        {kShiftL, false, false, {}}, {'"', false, true, {}}, {'A', true, true, {0xc4}}}},
      {"Multi_key: the release of a dead key is consumed",
       {{kMulti, true, true, {}}, {kDeadAcute, false, true, {}}, {'x', false, false, {}},
        {'"', true, true, {}}, {'o', true, true, {0xf6}}}},
  };
  for (const Sequence& s : sequences) {
    SCOPED_TRACE(s.name);
    rfb::DeadKeyUtil d;
    runSteps(d, s.steps);
    // Every sequence ends with no dead key pending and compose disarmed, so none leaves state
    // behind for a following event.
    EXPECT_EQ(d.pendingDeadKey(), 0u);
    EXPECT_FALSE(d.composeArmed());
  }
}

TEST_F(DeadKeyUtilTest, StatesAfterEachKind) {
  rfb::DeadKeyUtil d;
  V out;
  EXPECT_TRUE(d.processKey(kMulti, true, out));
  EXPECT_TRUE(d.composeArmed());
  // The caret is a spacing character, so it disarms compose and leaves its dead key, 0xfe52,
  // pending until 'o' composes 0xf4.
  EXPECT_TRUE(d.processKey('^', true, out));
  EXPECT_FALSE(d.composeArmed());
  EXPECT_EQ(d.pendingDeadKey(), 0xfe52u);
  EXPECT_TRUE(d.processKey('o', true, out));
  EXPECT_EQ(out, V{0xf4});
  EXPECT_EQ(d.pendingDeadKey(), 0u);
}

TEST_F(DeadKeyUtilTest, WithoutFileNothingIsRead) {
  plat::LogCapture capture("DeadKeyUtil", 110);
  rfb::DeadKeyUtil d;
  // With the parameter unset, construction reads nothing and logs nothing.
  EXPECT_TRUE(capture.texts().empty());
  EXPECT_STREQ(rfb::deadKeyFile.getValue(), "");
  EXPECT_STREQ(rfb::deadKeyFile.getDesc(), "Path of a JSON file with a table of dead keys and compositions");
}

TEST_F(DeadKeyUtilTest, MissingFileIsLoggedAndTheBuiltinTablesWork) {
  // A path inside the temporary directory that is never written.
  useFile(dir_ + "/absent.json");
  plat::LogCapture capture("DeadKeyUtil", 110);
  rfb::DeadKeyUtil d;
  // The failed read is logged, not thrown, and the built-in tables still compose acute with 'e'.
  EXPECT_TRUE(capture.contains("Reading dead key info from " + dir_ + "/absent.json"));
  EXPECT_TRUE(capture.contains("Error reading dead key file: "));
  runSteps(d, {{kDeadAcute, true, true, {}}, {'e', true, true, {0xe9}}});
}

TEST_F(DeadKeyUtilTest, FileReplacesDeadKeysAndAddsCompositionsAfterTheBuiltinOnes) {
  useFile(writeFile(R"({
    "deadKeys": [["60", "fe51"], ["0x27", "fe50"]],
    "comps": [["1e9d", "fe51", "65"], ["1e9e", "fe51", "78"], ["21", "fe60", "61"]]
  })"));
  plat::LogCapture capture("DeadKeyUtil", 110);
  rfb::DeadKeyUtil d;
  EXPECT_TRUE(capture.contains("Got 2 dead keys"));
  EXPECT_TRUE(capture.contains("spacing 0x60 dead 0xfe51"));
  EXPECT_TRUE(capture.contains("Got 3 comps"));
  EXPECT_TRUE(capture.contains("comb 0x1e9e dead 0xfe51 base 0x78"));
  EXPECT_FALSE(capture.contains("Error"));
  // Keysyms in the file are hexadecimal text, with or without 0x, and the two pairs make acute
  // space to 0x60 and the apostrophe map to grave.
  EXPECT_EQ(d.deadToSpacing(kDeadAcute), 0x60u);
  EXPECT_EQ(d.spacingToDead('\''), kDeadGrave);
  EXPECT_EQ(d.spacingToDead(0xb4), 0u);  // the built-in pairs are no longer active
  // Caron had a built-in spacing form but the file's list has none for it, so caron then 'q' below
  // emits only 'q'.
  EXPECT_EQ(d.deadToSpacing(kDeadCaron), 0u);
  // The built-in e-acute is found first; the file's new pairs work.
  runSteps(d, {{kDeadAcute, true, true, {}}, {'e', true, true, {0xe9}},
               {kDeadAcute, true, true, {}}, {'x', true, true, {0x1e9e}},
               {kDeadBelowdot, true, true, {}}, {'a', true, true, {0x21}},
               {kDeadCaron, true, true, {}}, {'q', true, true, {'q'}}});
  // decompose also finds compositions added from the file: 0x1e9e gives base 'x'.
  uint32_t dead, base;
  EXPECT_TRUE(d.decompose(0x1e9e, &dead, &base));
  EXPECT_EQ(base, uint32_t('x'));
}

TEST_F(DeadKeyUtilTest, LayoutMemberIsPreferredAndCompositionsAreLoadedOnce) {
  useFile(writeFile(R"({
    "deadKeys-de": [["b4", "fe51"]],
    "deadKeys": [["60", "fe51"]],
    "comps": [["1e9e", "fe51", "78"]]
  })"));
  rfb::DeadKeyUtil d;
  // Construction without a layout reads the plain deadKeys member.
  EXPECT_EQ(d.deadToSpacing(kDeadAcute), 0x60u);
  plat::LogCapture capture("DeadKeyUtil", 110);
  // With layout de, the deadKeys-de member wins; reloading reads the dead keys again but not the
  // compositions, which appear in the log only on the first load.
  d.loadDeadKeyFile("de");
  EXPECT_EQ(d.deadToSpacing(kDeadAcute), 0xb4u);
  EXPECT_FALSE(capture.contains("comps"));
  // A layout without its own member falls back to deadKeys, and the composition from the first
  // load is still found.
  d.loadDeadKeyFile("fr");
  EXPECT_EQ(d.deadToSpacing(kDeadAcute), 0x60u);
  EXPECT_EQ(d.findComposition(kDeadAcute, 'x'), 0x1e9eu);
}

TEST_F(DeadKeyUtilTest, BadFilesAreLoggedAndKeepWhatWasLoaded) {
  struct Case {
    const char* name;
    const char* json;
    const char* error;
    uint32_t acuteSpacing;  // after loading
  };
  // acuteSpacing shows what survives a failure: one bad entry discards the whole deadKeys list,
  // leaving the built-in 0x27, while dead keys read before a bad comps list are kept, giving 0x60.
  const Case cases[] = {
      {"not JSON", "{\"deadKeys\": [", "Error reading dead key file: ", 0x27},
      {"not an object", "[1, 2]", "Error reading dead key file: Unexpected JSON type", 0x27},
      {"entry not hexadecimal", R"({"deadKeys": [["60", "fe51"], ["zz", "fe50"]]})",
       "Error reading dead key file: Bad keysym in dead key file", 0x27},
      {"entry too short", R"({"deadKeys": [["60"]]})",
       "Error reading dead key file: JSON array index 1 not found", 0x27},
      {"number instead of text", R"({"deadKeys": [[96, 65105]]})",
       "Error reading dead key file: Unexpected JSON type", 0x27},
      {"negative", R"({"deadKeys": [["-1", "fe51"]]})", "Bad keysym", 0x27},
      {"above 32 bits", R"({"deadKeys": [["100000000", "fe51"]]})", "Bad keysym", 0x27},
      {"bad comps after good dead keys", R"({"deadKeys": [["60", "fe51"]], "comps": [["1", "2"]]})",
       "Error reading dead key file: JSON array index 2 not found", 0x60},
      {"comps not an array", R"({"comps": {"a": 1}})", "Unexpected JSON type", 0x27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    useFile(writeFile(c.json));
    plat::LogCapture capture("DeadKeyUtil", 110);
    rfb::DeadKeyUtil d;
    EXPECT_TRUE(capture.contains(c.error));
    EXPECT_EQ(d.deadToSpacing(kDeadAcute), c.acuteSpacing);
    // Whatever failed in the file, the built-in compositions keep working.
    EXPECT_EQ(d.findComposition(kDeadAcute, 'e'), 0xe9u);
    EXPECT_EQ(d.findComposition(kDeadCaron, 'z'), 0x1beu);
  }
}

TEST_F(DeadKeyUtilTest, StreamFormReadsTheSameDocument) {
  const char json[] = R"({"deadKeys": [["a8", "fe57"]], "comps": [["1e8d", "fe57", "78"]]})";
  rfb::DeadKeyUtil d;
  rdr::MemInStream in(json, sizeof json - 1);
  // With a null layout the plain deadKeys member gives diaeresis the spacing form 0xa8, which is
  // emitted below ahead of 'q' because that pair has no composition.
  d.loadDeadKeyStream(in, nullptr);
  EXPECT_EQ(d.deadToSpacing(kDeadDiaeresis), 0xa8u);
  runSteps(d, {{kDeadDiaeresis, true, true, {}}, {'x', true, true, {0x1e8d}},
               {kDeadDiaeresis, true, true, {}}, {'q', true, true, {0xa8, 'q'}}});
}

}  // namespace
