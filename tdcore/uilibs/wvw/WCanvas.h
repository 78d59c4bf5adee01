// wvw::WCanvas: a layout with an opaque background in the style's
// background colour; its children receive the pointer events.
#pragma once

#include "wvw/WLayout.h"

namespace wvw {

class WCanvas : public WLayout {
public:
  WCanvas();
  ~WCanvas() override;

  void paint(rfb::WritablePixelBuffer& pb) override;
};

}  // namespace wvw
