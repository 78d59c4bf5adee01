/*
 * Tests keysym helpers: classifying keysyms as modifier, keypad or volume keys, short key names,
 * modifier state from the set of pressed keys, conversion between Unicode code points and keysyms,
 * canonical and alternate twins, keysyms from text and UTF-8 strings, and the text of shortcut
 * codes. Most cases are tables checked in a loop with SCOPED_TRACE naming the failing input. The
 * table-driven round-trip case walks kKeysymUnicodeTable and checks that unicodeToKeysym,
 * keysymToUnicode and legacyKeysym agree on every row.
 */
#include "rfb/Keysyms.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "rfb/KeysymTable.h"

namespace {

using rfb::kShortcutAlt;
using rfb::kShortcutCtrl;
using rfb::kShortcutShift;

TEST(Keysyms, ClassifiesModifierKeypadAndVolumeKeys) {
  struct Case {
    uint32_t keysym;
    bool modifier, keypad, volume;
  };
  // Each range is checked at both ends and just outside them, for example 0xffe0 and 0xfff0 around
  // the 0xffe1..0xffef modifiers.
  const Case cases[] = {
      {0xffe1, true, false, false},      // Shift_L
      {0xffef, true, false, false},      // Super... end of the range
      {0xffe0, false, false, false},
      {0xfff0, false, false, false},
      {0xff7e, true, false, false},      // Mode_switch
      {0xff7f, true, false, false},      // Num_Lock
      {0xfe01, true, false, false},      // ISO_Lock
      {0xfe03, true, false, false},      // ISO_Level3_Shift
      {0xfe0f, true, false, false},
      {0xfe10, false, false, false},
      {0xfe50, false, false, false},     // dead_grave
      {0xff80, false, true, false},      // KP_Space
      {0xffbd, false, true, false},      // KP_Equal
      {0xffbe, false, false, false},     // F1
      {0x1008ff10, false, false, false},
      {0x1008ff11, false, false, true},  // lower volume
      {0x1008ff12, false, false, true},  // mute
      {0x1008ff13, false, false, true},  // raise volume
      {0x1008ff14, false, false, false},
      {'a', false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keysym);
    EXPECT_EQ(rfb::isModifierKeysym(c.keysym), c.modifier);
    EXPECT_EQ(rfb::isKeypadKeysym(c.keysym), c.keypad);
    EXPECT_EQ(rfb::isVolumeKeysym(c.keysym), c.volume);
  }
}

TEST(Keysyms, ShortNamesOfTheNamedKeys) {
  struct Case {
    uint32_t keysym;
    const char* name;
  };
  // F-keys are named only up to F12; F13 (0xffca), keypad keys and printable characters have no
  // name.
  const Case cases[] = {
      {0xff08, "BkSp"}, {0xff09, "Tab"},   {0xff0d, "Enter"}, {0xff1b, "Esc"},  {0xff50, "Home"},
      {0xff51, "Left"}, {0xff52, "Up"},    {0xff53, "Right"}, {0xff54, "Down"}, {0xff55, "PgUp"},
      {0xff56, "PgDn"}, {0xff57, "End"},   {0xff63, "Ins"},   {0xffff, "Del"},  {0xffbe, "F1"},
      {0xffc2, "F5"},   {0xffc9, "F12"},   {0xffca, nullptr}, {0xffbd, nullptr}, {0xff58, nullptr},
      {0xff95, nullptr}, {'a', nullptr},   {0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keysym);
    if (c.name)
      EXPECT_STREQ(rfb::keyName(c.keysym), c.name);
    else
      EXPECT_EQ(rfb::keyName(c.keysym), nullptr);
  }
}

TEST(Keysyms, ModifierStateFromEitherKeyOfThePair) {
  // The argument is the list of keys held down; an empty list holds no modifier.
  EXPECT_FALSE(rfb::isCtrlDown({}));
  EXPECT_TRUE(rfb::isCtrlDown({0xffe3}));
  // Either key of the pair counts, and other keys in the list are ignored.
  EXPECT_TRUE(rfb::isCtrlDown({'a', 0xffe4}));
  EXPECT_FALSE(rfb::isCtrlDown({0xffe1, 0xffe9}));
  EXPECT_TRUE(rfb::isShiftDown({0xffe1}));
  EXPECT_TRUE(rfb::isShiftDown({0xffe2}));
  EXPECT_FALSE(rfb::isShiftDown({0xffe5}));  // Caps_Lock
  EXPECT_TRUE(rfb::isAltDown({0xffe9}));
  EXPECT_TRUE(rfb::isAltDown({0xffea}));
  EXPECT_FALSE(rfb::isAltDown({0xffe7}));  // Meta_L
}

TEST(Keysyms, UnicodeToKeysym) {
  struct Case {
    uint32_t codePoint;
    uint32_t keysym;
  };
  // Printable Latin-1 maps to itself; tab, backspace, line feed, escape and delete map to their
  // function keys; other C0 and C1 controls, carriage return and anything past 0x10ffff map to 0;
  // code points with no legacy keysym get 0x1000000 plus the code point.
  const Case cases[] = {
      {'A', 'A'},            {' ', ' '},          {0x7e, 0x7e},        {0xa0, 0xa0},
      {0xff, 0xff},          {0x104, 0x1a1},      // A ogonek, Latin-2
      {0x1f600, 0x101f600},  {0x10ffff, 0x110ffff}, {0x110000, 0},     {0x9, 0xff09},
      {0x8, 0xff08},         {0xa, 0xff0d},       {0x1b, 0xff1b},      {0x7f, 0xffff},
      {0xd, 0},              {0x0, 0},            {0x1f, 0},           {0x80, 0},
      {0x9f, 0},             {0x20ac, 0x20ac},    // Euro sign keysym
      {0x152, 0x13bc},       {0x178, 0x13be},     // Latin-9
      {0x386, 0x7a1},        {0x3b1, 0x7e1},      // Greek
      {0x416, 0x6f6},        {0x430, 0x6c1},      // Cyrillic
      {0x5d0, 0xce0},        {0xe01, 0xda1},      // Hebrew, Thai
      {0x30a2, 0x4b1},       {0x2190, 0x8fb},     // Katakana, Technical
      {0x174, 0x1000174},    // no legacy keysym in the groups taken
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePoint);
    EXPECT_EQ(rfb::unicodeToKeysym(c.codePoint), c.keysym);
  }
}

TEST(Keysyms, KeysymToUnicode) {
  struct Case {
    uint32_t keysym;
    uint32_t codePoint;
  };
  // Keypad keys give their character, Return and KP_Enter give line feed, and Unicode keysyms
  // subtract 0x1000000 unless the result is a carriage return or beyond 0x10ffff.
  const Case cases[] = {
      {0x1000041, 0x41},    {0x10020ac, 0x20ac},  {0xff95, 0},      // KP_Home: Home has none
      {0xff0d, 10},         {0xff8d, 10},         {0xff08, 8},      {0xffff, 127},
      {0xff9f, 127},        {0xff1b, 27},         {0xff09, 9},      {0xff89, 9},
      {0xffb5, '5'},        {0xffaa, '*'},        {0xffbd, '='},    {0xff80, ' '},
      {'a', 'a'},           {0x1f, 0},            {0x7f, 0},        {0x90, 0},
      {0xe9, 0xe9},         {0x1a1, 0x104},       {0x7ae, 0x385},   {0x13be, 0x178},
      {0x20ac, 0x20ac},     {0x101f600, 0x1f600}, {0x1000009, 9},   {0x100000d, 0},
      {0xfe50, 0},          {0xffe1, 0},          {0x1008ff11, 0},  {0x11fffff, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keysym);
    EXPECT_EQ(rfb::keysymToUnicode(c.keysym), c.codePoint);
  }
}

TEST(Keysyms, TableRowsRoundTripBothWays) {
  // Guards against an empty or truncated table, which would make the loop pass trivially.
  ASSERT_GT(rfb::kKeysymUnicodeTableSize, 700);
  std::set<uint32_t> keysyms, codePoints;
  for (int i = 0; i < rfb::kKeysymUnicodeTableSize; i++) {
    const rfb::KeysymCodePoint& row = rfb::kKeysymUnicodeTable[i];
    SCOPED_TRACE(row.keysym);
    EXPECT_TRUE(keysyms.insert(row.keysym).second) << "keysym twice";
    // No code point may appear twice, or converting back to a keysym would be ambiguous.
    EXPECT_TRUE(codePoints.insert(row.codePoint).second) << "code point twice";
    EXPECT_GE(row.keysym, 0x100u);
    EXPECT_LT(row.keysym, rfb::kUnicodeKeysymBase);
    EXPECT_EQ(rfb::keysymToUnicode(row.keysym), row.codePoint);
    // Printable Latin-1 stays itself; every other row converts back to its keysym.
    bool latin1 = row.codePoint < 0x100;
    EXPECT_EQ(rfb::unicodeToKeysym(row.codePoint), latin1 ? row.codePoint : row.keysym);
    // legacyKeysym turns the Unicode keysym of a row's code point back into the row's legacy
    // keysym.
    EXPECT_EQ(rfb::legacyKeysym(rfb::kUnicodeKeysymBase + row.codePoint),
              latin1 ? row.codePoint : row.keysym);
  }
}

TEST(Keysyms, LegacyCanonicalAndAlternate) {
  EXPECT_EQ(rfb::legacyKeysym(0x1000104), 0x1a1u);
  EXPECT_EQ(rfb::legacyKeysym(0x101f600), 0x101f600u);
  EXPECT_EQ(rfb::legacyKeysym(0xffe4), 0xffe4u);
  EXPECT_EQ(rfb::canonicalKeysym(0x1000104), 0x1a1u);
  // canonicalKeysym folds a twin onto its main key and also maps Unicode keysyms to legacy ones.
  EXPECT_EQ(rfb::canonicalKeysym(0xffe4), 0xffe3u);   // Control_R -> Control_L
  EXPECT_EQ(rfb::canonicalKeysym(0xffb0), 0x30u);     // KP_0 -> 0
  EXPECT_EQ(rfb::canonicalKeysym(0xff8d), 0xff0du);   // KP_Enter -> Return
  EXPECT_EQ(rfb::canonicalKeysym(0xff7e), 0xfe03u);   // Mode_switch -> ISO_Level3_Shift
  EXPECT_EQ(rfb::canonicalKeysym(0x1000009), 0xff09u);
  EXPECT_EQ(rfb::canonicalKeysym('a'), uint32_t('a'));
  EXPECT_EQ(rfb::alternateKeysym(0xff0d), 0xff8du);
  EXPECT_EQ(rfb::alternateKeysym(0xff8d), 0xff0du);
  EXPECT_EQ(rfb::alternateKeysym(0xffe1), 0xffe2u);
  // alternateKeysym gives the other key of a twin pair, or 0 when the key has none.
  EXPECT_EQ(rfb::alternateKeysym('5'), 0xffb5u);
  EXPECT_EQ(rfb::alternateKeysym('a'), 0u);
}

TEST(Keysyms, EveryTwinFoldsOntoItsMainKeyAndBack) {
  int twins = 0;
  // Only this block holds twins, so scanning it finds every pair.
  for (uint32_t k = 0xfe00; k <= 0xffff; k++) {
    uint32_t main = rfb::canonicalKeysym(k);
    if (main == k)
      continue;
    twins++;
    EXPECT_EQ(rfb::alternateKeysym(k), main) << k;
    EXPECT_EQ(rfb::alternateKeysym(main), k) << k;
    EXPECT_EQ(rfb::canonicalKeysym(main), main) << k;
  }
  // The exact count catches twins added to or dropped from the mapping.
  EXPECT_EQ(twins, 42);
}

TEST(Keysyms, KeysymFromText) {
  struct Case {
    const char* text;
    uint32_t keysym;
  };
  const Case cases[] = {
      {"a", 'a'},       {"F", 'F'},         {"F1", 0xffbe},  {"F12", 0xffc9},  {"F19", 0xffd0},
      {"F20", 0},       {"F0", 0},          {"F123", 0},     {"F1x", 0},       {"G1", 0},
      {"ab", 0},        {"", 0},            {"\xe2\x82\xac", 0x20ac},          {"\xc4\x84", 0x1a1},
      {"\xf0\x9f\x98\x80", 0x101f600},      {"\xc4", 0},     {"\xe2\x82", 0},  {"\t", 0xff09},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rfb::keysymFromText(c.text), c.keysym);
  }
  EXPECT_EQ(rfb::keysymFromText(nullptr), 0u);
}

TEST(Keysyms, Utf8ToKeysymsKeepsSkipsOrFails) {
  using V = std::vector<uint32_t>;
  // The string is split so the hex escape ends before "b": bytes are 'a', tab, a two-byte
  // character, line feed, the invalid byte 0xff and 'b'.
  const char text[] = "a\t\xc4\x84\n\xff" "b";
  // The third argument admits control characters and the fourth skips what cannot be converted
  // instead of failing the whole string.
  EXPECT_EQ(rfb::utf8ToKeysyms(text, nullptr, false, true), (V{'a', 0x1a1, 'b'}));
  EXPECT_EQ(rfb::utf8ToKeysyms(text, nullptr, true, true), (V{'a', 0xff09, 0x1a1, 0xff0d, 'b'}));
  EXPECT_EQ(rfb::utf8ToKeysyms(text, nullptr, true, false), V{});  // the bad byte
  EXPECT_EQ(rfb::utf8ToKeysyms(text, nullptr, false, false), V{});  // the tab
  // Ending at text + 5 stops before the invalid byte, so nothing fails.
  EXPECT_EQ(rfb::utf8ToKeysyms(text, text + 5, true, false), (V{'a', 0xff09, 0x1a1, 0xff0d}));
  // text + 3 cuts the two-byte character in half; with skipping on, the partial sequence is
  // dropped.
  EXPECT_EQ(rfb::utf8ToKeysyms(text, text + 3, true, true), (V{'a', 0xff09}));  // cut sequence
  EXPECT_EQ(rfb::utf8ToKeysyms("x\ry", nullptr, true, true), (V{'x', 'y'}));  // CR has no keysym
  EXPECT_EQ(rfb::utf8ToKeysyms("", nullptr, false, false), V{});
  EXPECT_EQ(rfb::utf8ToKeysyms(nullptr, nullptr, false, false), V{});
}

TEST(Keysyms, ShortcutTexts) {
  struct Case {
    int code;
    const char* text;
  };
  const Case cases[] = {
      {kShortcutCtrl | kShortcutShift | 'a', "Ctrl+Shift+A"},
      {kShortcutAlt | 0xffff, "Alt+Del"},
      {kShortcutCtrl, "Ctrl+"},
      {0xfe50, "[Unknown key]"},
      {kShortcutCtrl | 0x1000041, "Ctrl+A"},
      {kShortcutShift | kShortcutAlt | kShortcutCtrl | 0xffbe, "Ctrl+Shift+Alt+F1"},
      {0xff0d, "Enter"},
      {0xff8d, "\n"},                       // KP_Enter has no name, its character is a line feed
      {'z', "Z"},
      {'Z', "Z"},
      {0xe9, "\xc3\xa9"},                   // no upper case beyond a-z
      {kShortcutCtrl | 0x20ac, "Ctrl+\xe2\x82\xac"},
      {kShortcutAlt | 0xffb5, "Alt+5"},
      {0, ""},
      {int(0x10000000u | 'q'), "Q"},        // bits above 27 are not looked at
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Modifiers are written in the order Ctrl, Shift, Alt, and a-z are upper-cased.
    plat::DString text = rfb::shortcutText(c.code);
    EXPECT_STREQ(text.c_str(), c.text);
  }
}

}  // namespace
