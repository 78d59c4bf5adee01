// Keysyms (X11 key symbols): classification, short key names and shortcut
// texts, conversion to and from Unicode code points, and the folding of keypad
// and right-hand modifier keys onto their main-keyboard twins.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "plat/DString.h"

namespace rfb {

// A keysym in Unicode form: 0x1000000 plus the code point.
constexpr uint32_t kUnicodeKeysymBase = 0x1000000;

// Shortcut codes: the keysym in bits 0 to 24 and three modifier bits.
constexpr int kShortcutKeysymMask = 0x1ffffff;
constexpr int kShortcutShift = 1 << 25;
constexpr int kShortcutCtrl = 1 << 26;
constexpr int kShortcutAlt = 1 << 27;

// Whether the bits above bit 20 are 0x1000000; the code point is then the low 21 bits.
constexpr bool isUnicodeKeysym(uint32_t keysym) { return (keysym & ~0x1fffffu) == kUnicodeKeysymBase; }

// Shift, Control, the locks, Meta, Alt, Super, Hyper (0xffe1-0xffef),
// Mode_switch and Num_Lock (0xff7e-0xff7f), the ISO lock and level keys (0xfe01-0xfe0f).
bool isModifierKeysym(uint32_t keysym);
// KP_Space to KP_Equal (0xff80-0xffbd).
bool isKeypadKeysym(uint32_t keysym);
// The audio lower-volume, mute and raise-volume keys.
bool isVolumeKeysym(uint32_t keysym);

// "BkSp", "Tab", "Enter", "Esc", "Home", "Left", "Up", "Right", "Down", "PgUp",
// "PgDn", "End", "Ins", "F1" to "F12", "Del"; null for other keysyms.
const char* keyName(uint32_t keysym);

// Whether the set of pressed keysyms holds the left or the right key.
bool isCtrlDown(const std::set<uint32_t>& pressed);
bool isShiftDown(const std::set<uint32_t>& pressed);
bool isAltDown(const std::set<uint32_t>& pressed);

// Printable Latin-1 as itself, then the legacy keysym of the table, then the
// Unicode form for U+0100 to U+10FFFF; 0 otherwise.
uint32_t unicodeToKeysym(uint32_t codePoint);
// The character a keysym types (keypad keys through their twins); 0 for none.
// Return and KP_Enter give 10, BackSpace 8, Tab 9, Escape 27, Delete 127.
uint32_t keysymToUnicode(uint32_t keysym);
// A Unicode-form keysym as its legacy keysym where one exists; others unchanged.
uint32_t legacyKeysym(uint32_t keysym);
// legacyKeysym, then keypad and right-hand keys become their main twins; used
// wherever keys and shortcuts are compared.
uint32_t canonicalKeysym(uint32_t keysym);
// The twin of a keysym in either direction; 0 when it has none.
uint32_t alternateKeysym(uint32_t keysym);

// One UTF-8 character: its keysym. Otherwise "F1" to "F19": the function key.
// Anything else: 0.
uint32_t keysymFromText(const char* text);

// The keysyms of text up to end (null: its NUL). A character is kept when it
// has a keysym and is no control character (below U+0020) unless keepControls.
// A character not kept is skipped with skipUnknown; otherwise the result is empty.
std::vector<uint32_t> utf8ToKeysyms(const char* begin, const char* end, bool keepControls,
                                    bool skipUnknown);

// "Ctrl+", "Shift+", "Alt+" (in that order) and the key: its short name, or
// its character (a-z in upper case), or "[Unknown key]".
plat::DString shortcutText(int code);

}  // namespace rfb
