// wvw::WLabelCheckBoxHK: the labelled check box of declared dialogs. It is a
// WLabelCheckBox (a check box with a caption whose left click toggles the box)
// under a type of its own, so that the element binding owns exactly this
// widget.
#pragma once

#include "wvw/WLabelWidget.h"

namespace wvw {

class WLabelCheckBoxHK : public WLabelCheckBox {
public:
  WLabelCheckBoxHK(const char* caption, const char* imageSet, rfb::u32 state);
  ~WLabelCheckBoxHK() override;
};

}  // namespace wvw
