/*
 * Builds sliders through the muSliderFactory hook and adds them to the parent; value and range
 * live in the back-end. The element part supplies the dump and the "click" action, which sets the
 * value as the user would and reports code 0.
 */
#include "zoz/MuSlider.h"

#include <cstdlib>
#include <cstring>

#include "zoz/MuContainer.h"
#include "zoz/Zoz.h"

namespace zoz {

MuSlider::MuSlider(MuElement* parent, const char* name, uint32_t type)
    : MuElement(parent, name, nullptr), type_(type) {}

MuSlider::~MuSlider() = default;

MuSlider* MuSlider::create(MuContainer* parent, const char* name, uint32_t type) {
  MuSlider* slider = requireHook(muSliderFactory, "muSliderFactory")(parent, name, type);
  return MuContainer::adopt(parent, slider);
}

const char* MuSlider::typeName() const { return "slider"; }

std::string MuSlider::dump() {
  std::string out = MuElement::dump();
  dumpf(out, "element Slider\nvalue %d\nmin %d\nmax %d\n", getValue(), getMin(), getMax());
  return out;
}

bool MuSlider::action(const char* name, const char* argument) {
  // Unlike the pager's action, this one is also refused while the slider is not visible.
  if (getFlags() != 0 || !isVisible() || !name || strcmp(name, "click") != 0 || !argument)
    return false;
  // A non-numeric argument gives 0 through atoi, and the back-end then clamps it to the range.
  setValue(atoi(argument));
  notify(this, 0);
  return true;
}

}  // namespace zoz
