// wvw::WCheckBox: a three-state toggle (off, on, indeterminate) drawn with a
// built-in 8 x 8 mark in a bevelled 10 x 10 box ("WCheck_check" shows a
// check mark, "WCheck_dot" a dot in a round box) or with three named images
// "off-<set>", "on-<set>" and "ind-<set>". A click, Return or space toggles it
// between on and off and reports "changed", then "activated".
#pragma once

#include "tdutil/NamedImage.h"
#include "wvw/WButton.h"

namespace wvw {

class WCheckBox : public WButton {
public:
  enum State : rfb::u32 { kOff = 0, kOn = 1, kIndeterminate = 2 };

  // The names of the two built-in sets.
  static constexpr const char* kCheckSet = "WCheck_check";
  static constexpr const char* kDotSet = "WCheck_dot";
  // The built-in masks: 8 rows, bit 7 the leftmost pixel.
  static const rfb::u8 kCheckMark[8];
  static const rfb::u8 kDotMark[8];

  WCheckBox(const char* imageSet, rfb::u32 state);
  ~WCheckBox() override;

  // Stores a new state, repaints and reports "changed".
  void setState(rfb::u8 state);
  rfb::u32 getState() const { return state_; }
  bool isRadio() const { return radio_; }
  // The built-in mask of the set; null for image sets.
  const rfb::u8* mark() const { return mark_; }

  bool focusChanged(rfb::u8 direction, Widget* target) override;
  // Its own activation toggles: on becomes off, off and indeterminate on.
  bool activated(Widget* target) override;
  void paint(rfb::WritablePixelBuffer& pb) override;
  // 16 x 16 for the built-in sets; the off image's size for image sets.
  Size preferredSize() override;

private:
  rfb::u32 state_;
  const rfb::u8* mark_ = nullptr;
  bool radio_ = false;
  tdutil::NamedImage offImage_;
  tdutil::NamedImage onImage_;
  tdutil::NamedImage indImage_;
  Size size_{16, 16};
};

}  // namespace wvw
