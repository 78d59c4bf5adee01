/*
 * Sets up the widget back-end instance. It copies the widget set's default style, installs the
 * generic system colours once if none are set, and recomputes the CheckIndent metric from a real
 * check box's width and the display's pixels per millimetre. getStyle hands out either the shared
 * style or, in the debug layout mode, a new owned copy on each call.
 */
#include "zoz/wvw/ZozWvw.h"

#include <cstdlib>

#include "plat/Color.h"
#include "plat/DisplayScale.h"
#include "wvw/WCheckBox.h"

namespace zoz {

ZozWvw::ZozWvw() {
  wvw::clear(&style_);
  // Static, so only the first instance ever checks the system colours.
  static bool coloursChecked = false;
  if (!coloursChecked) {
    coloursChecked = true;
    if (!plat::haveSysColorsImpl())
      plat::setSysColorsImpl(&plat::SysColorsGeneric::instance());
  }
  style_ = *wvw::getDefaultStyle();
  int checkWidth;
  {
    // A temporary check box, measured and destroyed within this scope.
    wvw::WCheckBox check(wvw::WCheckBox::kCheckSet, 0);
    checkWidth = check.preferredSize().x;
  }
  int units[MetricCount];
  // All metrics are kept as they were, except that CheckIndent is replaced.
  for (int i = 0; i < MetricCount; i++)
    units[i] = getUnits()[i];
  units[CheckIndent] = checkIndentUnits(checkWidth, plat::ppmm.getValue());
  setUnits(units);
}

ZozWvw::~ZozWvw() = default;

ZozWvw* ZozWvw::instance() { return dynamic_cast<ZozWvw*>(Zoz::instance()); }

const wvw::WidgetStyle& ZozWvw::currentStyle() {
  if (ZozWvw* zoz = instance())
    return *zoz->getStyle();
  return *wvw::getDefaultStyle();
}

wvw::WidgetStyle* ZozWvw::getStyle() {
  if (!debugLayout.getValue())
    return &style_;
  // Each call adds a copy to debugStyles_, so the returned pointers stay valid as long as the
  // instance lives.
  auto copy = std::make_unique<wvw::WidgetStyle>(style_);
  plat::Color& background = copy->colours[wvw::WidgetStyle::kBackground];
  background.red = rand() & 0xFF;
  background.green = rand() & 0xFF;
  background.blue = rand() & 0xFF;
  debugStyles_.push_back(std::move(copy));
  return debugStyles_.back().get();
}

int ZozWvw::checkIndentUnits(int width, int ppmm) {
  if (ppmm == 0)
    return 8;
  long long eighths = 8LL * width;
  // Rounds half away from zero. For example, width 13 and ppmm 4 give 104 eighths, (104 + 2) / 4 =
  // 26, and a result of 34.
  long long rounded = eighths >= 0 ? (eighths + ppmm / 2) / ppmm : (eighths - ppmm / 2) / ppmm;
  return 8 + static_cast<int>(rounded);
}

}  // namespace zoz
