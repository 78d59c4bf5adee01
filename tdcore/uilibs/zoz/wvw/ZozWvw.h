// zoz::ZozWvw: the element layer's back-end instance for the widget set. It
// installs the generic system colours when nobody has, keeps a copy of the
// widget set's default style for the bindings, fixes the check-box indent
// metric from the check image, and in the "_DebugLayout" mode hands out
// styles with random backgrounds (kept by the instance).
#pragma once

#include <memory>
#include <vector>

#include "wvw/WidgetStyle.h"
#include "zoz/Zoz.h"

namespace zoz {

class ZozWvw : public Zoz {
public:
  ZozWvw();
  ~ZozWvw() override;

  // Zoz::instance as the widget back-end instance (null when the current
  // instance is of another kind).
  static ZozWvw* instance();
  // The style a new binding starts from: the instance's getStyle, or the
  // widget set's default style without a widget back-end instance.
  static const wvw::WidgetStyle& currentStyle();

  // The instance's style; with "_DebugLayout" on, a new copy whose window
  // background (colour 4) is random, owned by the instance.
  wvw::WidgetStyle* getStyle();
  // The instance's own style record.
  wvw::WidgetStyle* ownStyle() { return &style_; }

  // CheckIndent in units for a check image `width` pixels wide:
  // 8 + 8 × width / ppmm rounded (8 when ppmm is 0).
  static int checkIndentUnits(int width, int ppmm);

private:
  wvw::WidgetStyle style_;
  std::vector<std::unique_ptr<wvw::WidgetStyle>> debugStyles_;
};

}  // namespace zoz
