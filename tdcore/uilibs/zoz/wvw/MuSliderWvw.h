// zoz::MuSliderWvw: a slider element shown by a wvw::WDiscreteSlider, which
// keeps the minimum, the range and the thumb position on its one axis. The
// widget's change reports become code 0 unless the program itself is setting
// the value.
#pragma once

#include "wvw/WSlider.h"
#include "zoz/MuSlider.h"

namespace zoz {

class MuSliderWvw : public MuSlider, private wvw::WInputHandler {
public:
  // The range is 0 to 1 until setRange.
  MuSliderWvw(MuElement* parent, const char* name, uint32_t type);
  ~MuSliderWvw() override;

  // The creator behind muSliderFactory.
  static MuSlider* factory(MuContainer* parent, const char* name, uint32_t type);

  void setValue(int value) override;
  int getValue() override;
  void setRange(int min, int max) override;
  int getMin() override;
  int getMax() override;

  wvw::WDiscreteSlider& widget() { return slider_; }

private:
  // The widget's change report: code 0 unless setting. Always handled.
  bool changed(wvw::Widget* widget) override;
  // The thumb position on the slider's axis, and its range.
  int position() const;
  int range() const;
  bool isVertical() const { return getType() != Horizontal; }

  wvw::WDiscreteSlider slider_;
  bool setting_ = false;
};

}  // namespace zoz
