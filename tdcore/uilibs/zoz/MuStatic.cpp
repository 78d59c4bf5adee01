/*
 * Creates statics through the factory hook and keeps their text, elide flag and type. Bold text is
 * made by raising the weight in the element's own font record, and dumps report the type by name
 * and count any weight of 550 or more as bold.
 */
#include "zoz/MuStatic.h"

#include "plat/StrUtil.h"
#include "zoz/Zoz.h"

namespace zoz {

MuStatic* MuStatic::create(MuContainer* parent, const char* id, const char* text, uint32_t type) {
  MuStatic* element = requireHook(muStaticFactory, "muStaticFactory")(parent, id, text, type);
  return MuContainer::adopt(parent, element);
}

MuStatic::MuStatic(MuElement* parent, const char* id, uint32_t type)
    : MuElement(parent, id, nullptr), type_(type) {}

MuStatic::~MuStatic() = default;

void MuStatic::setText(const char* text, bool bold, bool elide) {
  // An equal text leaves the label alone.
  if (plat::strCompare(text, getLabel()) != 0)
    setLabelText(text);
  elide_ = elide;
  if (type_ != Heading && bold)
    fontRecord().weight = 700;
}

const char* MuStatic::typeName() const { return "static"; }

const char* MuStatic::typeWord(uint32_t type) {
  static const char* const words[] = {"Text",    "LeftText", "CenteredText", "RightText",
                                      "Heading", "Detail",   "Selectable"};
  // The bounds check keeps an out-of-range type such as 7 from reading past the table.
  return type < sizeof words / sizeof words[0] ? words[type] : "Unknown";
}

std::string MuStatic::dump() {
  std::string out = MuElement::dump();
  dumpf(out, "element Static\ntype %s\nbold %d\n", typeWord(type_),
        getFont().weight >= 550 ? 1 : 0);
  return out;
}

}  // namespace zoz
