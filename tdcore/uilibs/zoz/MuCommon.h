// zoz::MuCommon: an element's back-end link, through which the generic element
// operations (show, enable, focus, tooltip, geometry, preferred size, font,
// repaint) reach whatever draws the element. The element owns its link.
#pragma once

#include "zoz/MuGeometry.h"

namespace zoz {

class MuCommon {
public:
  virtual ~MuCommon();
  virtual void setShown(bool show) = 0;
  virtual bool isShown() = 0;
  virtual void setEnabled(bool enabled) = 0;
  virtual void setFocus() = 0;
  virtual bool hasFocus() = 0;
  virtual void setTooltip(const char* text) = 0;
  virtual void setSize(const Size& size) = 0;
  virtual Size getSize() = 0;
  virtual int preferredWidth(int height) = 0;
  virtual int preferredHeight(int width) = 0;
  virtual void setPos(const Point& pos) = 0;
  virtual Point getPos() = 0;
  virtual void applyFont() = 0;
  virtual void makeVisible() = 0;
  virtual void damage(const Rect& rect) = 0;
};

}  // namespace zoz
