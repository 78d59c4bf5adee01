/*
 * Holds the part of a push button that every back-end shares: type, flags, alignment, insets and
 * the name of image 0. The factory hook builds the real button, and a click reaches observers
 * through notify with code 1.
 */
#include "zoz/MuButton.h"

#include <string_view>

#include "plat/StrUtil.h"
#include "zoz/Zoz.h"

namespace zoz {

MuButton* MuButton::create(MuContainer* parent, const char* name, const char* label, uint32_t type,
                           uint32_t flags, uint32_t alignment) {
  MuButton* element =
      requireHook(muButtonFactory, "muButtonFactory")(parent, name, label, type, flags, alignment);
  return MuContainer::adopt(parent, element);
}

MuButton::MuButton(MuElement* parent, const char* name, const char* label, uint32_t type,
                   uint32_t flags, uint32_t alignment)
    : MuElement(parent, name, label), type_(type), buttonFlags_(flags), alignment_(alignment) {}

MuButton::~MuButton() = default;

const char* MuButton::typeName() const { return "button"; }

const char* MuButton::typeWord(uint32_t type) {
  static const char* const words[] = {"Normal", "Custom", "Hyperlink"};
  // The table is indexed only within its bounds, so type 3 or higher gives "Unknown".
  return type < sizeof words / sizeof words[0] ? words[type] : "Unknown";
}

std::string MuButton::dump() {
  std::string out = MuElement::dump();
  dumpf(out, "element Button\ntype %s\n", typeWord(type_));
  if (imageName_)
    dumpf(out, "image %s\n", imageName_.get());
  return out;
}

bool MuButton::action(const char* name, const char*) {
  // Any set flag blocks the click, and the argument is never read.
  if (getFlags() != 0 || !name || std::string_view(name) != "click")
    return false;
  notify(this, 1);
  return true;
}

void MuButton::setLabel(const char* text) {
  // An equal text skips setLabelText, so an unchanged label is not stored again.
  if (plat::strCompare(text, getLabel()) != 0)
    setLabelText(text);
}

void MuButton::checkImageIndex(int index) { PLAT_ASSERT_THROW(index >= 0 && index < kImageCount); }

// All three indexes are checked, but only index 0's name is kept here, for the dump.
void MuButton::setImage(const char* name, Point, int index) {
  checkImageIndex(index);
  if (index == 0)
    imageName_ = plat::String::copy(name);
}

void MuButton::setInsets(Point topLeft, Point bottomRight) {
  insets_[0] = topLeft.x;
  insets_[1] = topLeft.y;
  insets_[2] = bottomRight.x;
  insets_[3] = bottomRight.y;
  // Damages the whole element so the new insets show at the next paint.
  const Size size = getSize();
  damage(Rect(0, 0, size.x, size.y));
}

}  // namespace zoz
