// zoz::MuSlider: the element for choosing an integer within a range by
// dragging a thumb, horizontal (type 0) or vertical (type 1, the maximum at
// the top; other types put the minimum at the top). The user's changes are
// reported as code 0; values and ranges set by the program are not, except
// that a narrowed range which pulls the value in reports the change.
#pragma once

#include <cstdint>

#include "zoz/MuElement.h"

namespace zoz {

class MuSlider : public MuElement {
public:
  static constexpr uint32_t Horizontal = 0;
  static constexpr uint32_t Vertical = 1;

  MuSlider(MuElement* parent, const char* name, uint32_t type);
  ~MuSlider() override;

  // Through muSliderFactory; added to the parent.
  static MuSlider* create(MuContainer* parent, const char* name, uint32_t type);

  const char* typeName() const override;
  // The element dump, then "element Slider\nvalue %d\nmin %d\nmax %d\n".
  std::string dump() override;
  // "click" with a decimal value: setValue, then code 0. Refused while
  // disabled or locked, not visible, for another word or a null argument.
  bool action(const char* name, const char* argument) override;

  // Clamped to the range by the back-end; no notification.
  virtual void setValue(int value) = 0;
  virtual int getValue() = 0;
  virtual void setRange(int min, int max) = 0;
  virtual int getMin() = 0;
  virtual int getMax() = 0;

  uint32_t getType() const { return type_; }

private:
  uint32_t type_;
};

}  // namespace zoz
