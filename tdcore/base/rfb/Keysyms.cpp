/*
 * Converts between keysyms and Unicode code points and folds keypad and right-hand keys onto their
 * main-keyboard twins. Two pairs of hash maps serve every lookup, built once on first use: one
 * from the generated table plus kControlKeys, one from kTwins. canonicalKeysym first makes a
 * Unicode-form keysym legacy, then applies the twin map. keysymToUnicode canonicalises before
 * looking up, so keypad keys type their main keys' characters, and the text parsers and
 * shortcutText build on these conversions.
 */
#include "rfb/Keysyms.h"

#include <unordered_map>

#include "plat/Utf8.h"
#include "rfb/KeysymTable.h"

namespace rfb {

namespace {

using KeyMap = std::unordered_map<uint32_t, uint32_t>;

// Control keys with a character, besides the generated table. Return types a
// line feed, not a carriage return.
constexpr KeysymCodePoint kControlKeys[] = {
    {0xff08, 8}, {0xff09, 9}, {0xff0d, 10}, {0xff1b, 27}, {0xffff, 127},
};

// Keypad and right-hand keys and the main-keyboard keys they stand for.
constexpr KeysymCodePoint kTwins[] = {
    {0xffe2, 0xffe1}, {0xffe4, 0xffe3}, {0xffe8, 0xffe7}, {0xffea, 0xffe9},  // Shift_R .. Alt_R
    {0xffec, 0xffeb}, {0xffee, 0xffed},                                      // Super_R, Hyper_R
    {0xff7e, 0xfe03},                                                        // Mode_switch
    {0xff80, 0x20},   {0xff89, 0xff09}, {0xff8d, 0xff0d},                    // KP_Space, Tab, Enter
    {0xff91, 0xffbe}, {0xff92, 0xffbf}, {0xff93, 0xffc0}, {0xff94, 0xffc1},  // KP_F1 .. KP_F4
    {0xff95, 0xff50}, {0xff96, 0xff51}, {0xff97, 0xff52}, {0xff98, 0xff53},  // KP_Home .. KP_Right
    {0xff99, 0xff54}, {0xff9a, 0xff55}, {0xff9b, 0xff56}, {0xff9c, 0xff57},  // KP_Down .. KP_End
    {0xff9d, 0xff58},                                                        // KP_Begin
    {0xff9e, 0xff63}, {0xff9f, 0xffff},                                      // KP_Insert, KP_Delete
    {0xffbd, 0x3d},                                                          // KP_Equal
    {0xffaa, 0x2a},   {0xffab, 0x2b},   {0xffac, 0x2c},   {0xffad, 0x2d},    // KP_Multiply ..
    {0xffae, 0x2e},   {0xffaf, 0x2f},                                        // .. KP_Divide
    {0xffb0, 0x30},   {0xffb1, 0x31},   {0xffb2, 0x32},   {0xffb3, 0x33},    // KP_0 .. KP_9
    {0xffb4, 0x34},   {0xffb5, 0x35},   {0xffb6, 0x36},   {0xffb7, 0x37},
    {0xffb8, 0x38},   {0xffb9, 0x39},
};
// Fails the build when a row is added to or removed from kTwins without this count changing.
static_assert(std::size(kTwins) == 42);

struct UnicodeMaps {
  KeyMap toCodePoint;
  KeyMap toKeysym;
  UnicodeMaps() {
    auto add = [this](const KeysymCodePoint& row) {
      toCodePoint.emplace(row.keysym, row.codePoint);
      toKeysym.emplace(row.codePoint, row.keysym);
    };
    // The generated rows go in before kControlKeys, and emplace never replaces an existing key, so
    // for a keysym or code point in both the table row wins.
    for (int i = 0; i < kKeysymUnicodeTableSize; i++)
      add(kKeysymUnicodeTable[i]);
    for (const KeysymCodePoint& row : kControlKeys)
      add(row);
  }
};

struct TwinMaps {
  KeyMap forward;
  KeyMap backward;
  TwinMaps() {
    // backward lets alternateKeysym go from a main key to its keypad or right-hand twin.
    for (const KeysymCodePoint& row : kTwins) {
      forward.emplace(row.keysym, row.codePoint);
      backward.emplace(row.codePoint, row.keysym);
    }
  }
};

// Built on first use; the static-initialisation guard makes that thread-safe.
const UnicodeMaps& unicodeMaps() {
  static const UnicodeMaps maps;
  return maps;
}

const TwinMaps& twinMaps() {
  static const TwinMaps maps;
  return maps;
}

uint32_t lookup(const KeyMap& map, uint32_t key, uint32_t dflt) {
  auto it = map.find(key);
  return it == map.end() ? dflt : it->second;
}

bool isPrintableLatin1(uint32_t c) { return (c >= 0x20 && c <= 0x7e) || (c >= 0xa0 && c <= 0xff); }

bool eitherDown(const std::set<uint32_t>& pressed, uint32_t left, uint32_t right) {
  return pressed.count(left) || pressed.count(right);
}

}  // namespace

bool isModifierKeysym(uint32_t k) {
  return (k >= 0xffe1 && k <= 0xffef) || (k >= 0xff7e && k <= 0xff7f) || (k >= 0xfe01 && k <= 0xfe0f);
}

bool isKeypadKeysym(uint32_t k) { return k >= 0xff80 && k <= 0xffbd; }

bool isVolumeKeysym(uint32_t k) { return k >= 0x1008ff11 && k <= 0x1008ff13; }

const char* keyName(uint32_t k) {
  static const char* const kFunctionKeys[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                              "F7", "F8", "F9", "F10", "F11", "F12"};
  switch (k) {
    case 0xff08: return "BkSp";
    case 0xff09: return "Tab";
    case 0xff0d: return "Enter";
    case 0xff1b: return "Esc";
    case 0xff50: return "Home";
    case 0xff51: return "Left";
    case 0xff52: return "Up";
    case 0xff53: return "Right";
    case 0xff54: return "Down";
    case 0xff55: return "PgUp";
    case 0xff56: return "PgDn";
    case 0xff57: return "End";
    case 0xff63: return "Ins";
    case 0xffff: return "Del";
    default: break;
  }
  // 0xffbe to 0xffc9 are twelve keysyms, so k - 0xffbe indexes 0 to 11; the F13 to F19 of
  // keysymFromText get no name.
  if (k >= 0xffbe && k <= 0xffc9)
    return kFunctionKeys[k - 0xffbe];
  return nullptr;
}

bool isCtrlDown(const std::set<uint32_t>& pressed) { return eitherDown(pressed, 0xffe3, 0xffe4); }
bool isShiftDown(const std::set<uint32_t>& pressed) { return eitherDown(pressed, 0xffe1, 0xffe2); }
bool isAltDown(const std::set<uint32_t>& pressed) { return eitherDown(pressed, 0xffe9, 0xffea); }

uint32_t unicodeToKeysym(uint32_t cp) {
  if (isPrintableLatin1(cp))
    return cp;
  uint32_t legacy = lookup(unicodeMaps().toKeysym, cp, 0);
  if (legacy)
    return legacy;
  // A code point without a table row takes the Unicode form, e.g. U+1F600 gives 0x101F600 if the
  // table has none; a non-printable code point below 0x100 without a row gives 0.
  if (cp >= 0x100 && cp <= 0x10ffff)
    return kUnicodeKeysymBase + cp;
  return 0;
}

uint32_t keysymToUnicode(uint32_t k) {
  // Canonicalising first turns KP_Enter (0xff8d) into Return (0xff0d), which kControlKeys maps to
  // 10, and KP_Space (0xff80) into 0x20.
  k = canonicalKeysym(k);
  if (k < 0x100)
    return isPrintableLatin1(k) ? k : 0;
  if (isUnicodeKeysym(k))
    return k & 0x1fffff;
  return lookup(unicodeMaps().toCodePoint, k, 0);
}

uint32_t legacyKeysym(uint32_t k) { return isUnicodeKeysym(k) ? unicodeToKeysym(k & 0x1fffff) : k; }

uint32_t canonicalKeysym(uint32_t k) {
  k = legacyKeysym(k);
  return lookup(twinMaps().forward, k, k);
}

// Forward first, then backward: Shift_R (0xffe2) gives Shift_L (0xffe1), and Shift_L gives
// Shift_R.
uint32_t alternateKeysym(uint32_t k) {
  const TwinMaps& twins = twinMaps();
  uint32_t twin = lookup(twins.forward, k, 0);
  return twin ? twin : lookup(twins.backward, k, 0);
}

uint32_t keysymFromText(const char* text) {
  if (!text || !*text)
    return 0;
  const char* p = text;
  // utf8Next advances p past one character, so a NUL at p means the text was exactly one
  // character; a 0xFFFFFFFF result counts as no character.
  uint32_t cp = plat::utf8Next(p, nullptr);
  if (*p == '\0')
    return cp == 0xFFFFFFFFu ? 0 : unicodeToKeysym(cp);
  if (text[0] != 'F')
    return 0;
  unsigned n = 0;
  int digits = 0;
  // Takes one or two digits after 'F': a third digit or a non-digit gives 0, and "F05" reads as 5.
  for (p = text + 1; *p; p++, digits++) {
    if (*p < '0' || *p > '9' || digits == 2)
      return 0;
    n = n * 10 + unsigned(*p - '0');
  }
  // "F12" gives 0xffbd + 12 = 0xffc9, the keysym keyName shows as F12; "F0" and "F20" give 0.
  return n >= 1 && n <= 19 ? 0xffbd + n : 0;
}

std::vector<uint32_t> utf8ToKeysyms(const char* begin, const char* end, bool keepControls,
                                    bool skipUnknown) {
  std::vector<uint32_t> keysyms;
  if (!begin)
    return keysyms;
  const char* p = begin;
  while (end ? p < end : *p != '\0') {
    uint32_t cp = plat::utf8Next(p, end);
    uint32_t k = cp == 0xFFFFFFFFu ? 0 : unicodeToKeysym(cp);
    // A tab (9) has a keysym through kControlKeys but is kept only with keepControls. For example,
    // "a\tb" without keepControls gives {0x61, 0x62} with skipUnknown and an empty vector without
    // it.
    if (k && (cp >= 0x20 || keepControls)) {
      keysyms.push_back(k);
    } else if (!skipUnknown) {
      keysyms.clear();
      break;
    }
  }
  return keysyms;
}

plat::DString shortcutText(int code) {
  plat::DString text;
  text.append("");
  if (code & kShortcutCtrl)
    text.append("Ctrl+");
  if (code & kShortcutShift)
    text.append("Shift+");
  if (code & kShortcutAlt)
    text.append("Alt+");
  // With no keysym bits the text is just the modifier prefixes, e.g. "Ctrl+".
  uint32_t k = uint32_t(code & kShortcutKeysymMask);
  if (!k)
    return text;
  if (const char* name = keyName(k)) {
    text.append(name);
    return text;
  }
  // Keys without a short name show their character: Ctrl with keysym 0x61 gives "Ctrl+A", and KP_5
  // (0xffb5) canonicalises to "5".
  uint32_t cp = keysymToUnicode(k);
  if (!cp) {
    text.append("[Unknown key]");
    return text;
  }
  if (cp >= 'a' && cp <= 'z')
    cp -= 'a' - 'A';
  // Four bytes hold the longest UTF-8 sequence; w ends past the bytes written, so w - buf is their
  // count.
  char buf[4];
  char* w = buf;
  plat::utf8Encode(cp, w);
  text.append(buf, int(w - buf));
  return text;
}

}  // namespace rfb
