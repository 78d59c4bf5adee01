/*
 * Resolves a colour name in three steps: the installed provider, then "#rrggbb", then a built-in
 * table. Theme entries take their light or dark value from the current isDarkMode answer. The
 * table is built on first use and rebuilt whenever that answer changes. The provider pointer can
 * be set only once.
 */
#include "plat/Hex.h"
#include "plat/Color.h"

#include <cstdint>
#include <cstring>
#include <map>

#include "plat/ConfigParameter.h"
#include "plat/Exception.h"

namespace plat {

namespace {

// Read only through SysColorsGeneric::isDarkMode, so it has an effect only when that provider is
// installed with setSysColorsImpl.
BoolParameter darkModeParam("_DarkMode", "Use the dark variant of the theme colours", false);

SysColors* sysColorsImpl = nullptr;

struct TextLess {
  bool operator()(const char* a, const char* b) const { return strcmp(a, b) < 0; }
};

struct NamedColor {
  const char* name;
  uint32_t light;
  uint32_t dark;
};

const NamedColor kThemeColors[] = {
    {"contentBg", 0xffffff, 0x000000},    {"contentText", 0x000000, 0xffffff},
    {"buttonBg", 0xececec, 0x404040},     {"buttonText", 0x404040, 0xececec},
    {"selectedBg", 0xd1e8ff, 0x41648a},   {"selectedBd", 0x66a7e8, 0x0e5ccd},
    {"selectedText", 0xffffff, 0xffffff}, {"inactiveBg", 0xf0f0f0, 0x323232},
    {"inactiveBd", 0xdedede, 0x555555},   {"helpBg", 0xffffd3, 0x443322},
    {"helpText", 0x000000, 0xffffff},
};

const NamedColor kFixedColors[] = {
    // Status colours.
    {"disabledText", 0x808080, 0},
    {"statusGreen", 0x048c00, 0},
    {"statusYellow", 0xe6a000, 0},
    {"statusRed", 0xc90000, 0},
    {"statusText", 0xffffff, 0},
    {"customBigBtnBg", 0x1976d2, 0},
    {"customBigBtnText", 0xffffff, 0},
    // Basic colours.
    {"white", 0xffffff, 0},
    {"silver", 0xc0c0c0, 0},
    {"gray", 0x808080, 0},
    {"black", 0x000000, 0},
    {"red", 0xff0000, 0},
    {"maroon", 0x800000, 0},
    {"yellow", 0xffff00, 0},
    {"olive", 0x808000, 0},
    {"lime", 0x00ff00, 0},
    {"green", 0x008000, 0},
    {"aqua", 0x00ffff, 0},
    {"teal", 0x008080, 0},
    {"blue", 0x0000ff, 0},
    {"navy", 0x000080, 0},
    {"fuchsia", 0xff00ff, 0},
    {"purple", 0x800080, 0},
    {"orange", 0xffa500, 0},
};

// The named colours of the dark-mode answer they were built for.
struct ColorTable {
  // The keys are the tables' string literals; TextLess compares their contents, so any string with
  // equal text finds an entry.
  std::map<const char*, uint32_t, TextLess> colors;
  bool dark = false;

  void makeCurrent() {
    bool nowDark = isDarkMode();
    // Rebuilt only when empty or when the dark-mode answer has flipped since the last build.
    if (!colors.empty() && nowDark == dark)
      return;
    colors.clear();
    dark = nowDark;
    for (const NamedColor& c : kThemeColors)
      colors.emplace(c.name, dark ? c.dark : c.light);
    for (const NamedColor& c : kFixedColors)
      colors.emplace(c.name, c.light);
  }
};

ColorTable& colorTable() {
  static ColorTable table;
  return table;
}

// "#rrggbb" exactly.
bool parseHexColor(const char* name, Color* out) {
  // Example: "#1a2b3c" gives red 26, green 43 and blue 60; any non-hex digit makes hexDigitValue
  // negative and the parse fails.
  if (name[0] != '#' || strlen(name) != 7)
    return false;
  int v[6];
  for (int i = 0; i < 6; ++i) {
    v[i] = hexDigitValue(name[i + 1]);
    if (v[i] < 0)
      return false;
  }
  out->red = v[0] * 16 + v[1];
  out->green = v[2] * 16 + v[3];
  out->blue = v[4] * 16 + v[5];
  return true;
}

}  // namespace

bool SysColorsGeneric::getColor(const char*, Color*) { return false; }

bool SysColorsGeneric::isDarkMode() { return darkModeParam.getValue(); }

SysColorsGeneric& SysColorsGeneric::instance() {
  static SysColorsGeneric generic;
  return generic;
}

void setSysColorsImpl(SysColors* provider) {
  PLAT_ASSERT(!sysColorsImpl);
  sysColorsImpl = provider;
}

bool haveSysColorsImpl() { return sysColorsImpl != nullptr; }

bool isDarkMode() { return sysColorsImpl && sysColorsImpl->isDarkMode(); }

bool getColor(const char* name, Color* out) {
  if (sysColorsImpl && sysColorsImpl->getColor(name, out))
    return true;
  // The provider is asked before this check, so it may receive a null name.
  if (!name)
    return false;
  *out = Color{};
  if (parseHexColor(name, out))
    return true;
  ColorTable& table = colorTable();
  table.makeCurrent();
  auto it = table.colors.find(name);
  if (it == table.colors.end())
    return false;
  // Example: 0xffa500 gives red 255, green 165 and blue 0.
  out->red = static_cast<int>(it->second >> 16 & 0xff);
  out->green = static_cast<int>(it->second >> 8 & 0xff);
  out->blue = static_cast<int>(it->second & 0xff);
  return true;
}

Color getColor(const char* name, Color fallback) {
  Color c;
  return getColor(name, &c) ? c : fallback;
}

Color getColor(const char* name, const char* fallbackName) {
  Color c;
  if (getColor(name, &c) || getColor(fallbackName, &c))
    return c;
  return Color{};
}

}  // namespace plat
