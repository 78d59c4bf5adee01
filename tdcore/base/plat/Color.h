// Colours by name: a platform provider of system colours first, then "#rrggbb",
// then the built-in table with light and dark variants of the theme colours.
#pragma once

namespace plat {

struct Color {
  int red = 0;
  int green = 0;
  int blue = 0;

  bool operator==(const Color&) const = default;
};

// A provider of system colours, installed once by the user-interface layer.
class SysColors {
public:
  virtual ~SysColors() = default;
  // True when the provider knows the name and has filled out.
  virtual bool getColor(const char* name, Color* out) = 0;
  virtual bool isDarkMode() = 0;
};

// The default provider: knows no colours; dark mode is the "_DarkMode" parameter.
class SysColorsGeneric : public SysColors {
public:
  bool getColor(const char* name, Color* out) override;
  bool isDarkMode() override;

  static SysColorsGeneric& instance();
};

// Installing a second provider is a fatal assertion.
void setSysColorsImpl(SysColors* provider);
bool haveSysColorsImpl();
// The provider's answer; false without one.
bool isDarkMode();

// False for a null or unknown name (out is then black).
bool getColor(const char* name, Color* out);
Color getColor(const char* name, Color fallback);
// The colour of name, else of fallbackName, else black.
Color getColor(const char* name, const char* fallbackName);

}  // namespace plat
