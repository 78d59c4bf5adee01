/*
 * Draws a separator line. The constructor turns etched and horizontal into 0 or 1 and forces the
 * thickness to 2 for an etched line, the same rule that setThickness applies later. Across its
 * direction the line answers its thickness as its preferred size; along it, the question goes to
 * MuElement. create builds the line through the muLineFactory hook and hands it to the parent.
 */
#include "zoz/MuLine.h"

#include <memory>

#include "zoz/MuContainer.h"
#include "zoz/Zoz.h"

namespace zoz {

MuLine::MuLine(MuElement* parent, const char* name, bool horizontal, uint32_t etched,
               uint32_t thickness)
    : MuElement(parent, name, nullptr),
      etched_(etched ? 1 : 0),
      horizontal_(horizontal ? 1 : 0),
      thickness_(etched ? 2 : thickness) {}

MuLine::~MuLine() = default;

MuLine* MuLine::create(MuContainer* parent, const char* name, bool horizontal, uint32_t etched,
                       uint32_t thickness) {
  MuLine* line =
      requireHook(muLineFactory, "muLineFactory")(parent, name, horizontal, etched, thickness);
  return MuContainer::adopt(parent, line);
}

void MuLine::setThickness(uint32_t thickness) {
  thickness_ = etched_ ? 2 : thickness;
  applyFont();
}

// Example: a vertical line of thickness 3 answers 3 for any height.
int MuLine::preferredWidth(int height) {
  return horizontal_ ? MuElement::preferredWidth(height) : static_cast<int>(thickness_);
}

int MuLine::preferredHeight(int width) {
  return horizontal_ ? static_cast<int>(thickness_) : MuElement::preferredHeight(width);
}

const char* MuLine::typeName() const { return "line"; }

std::string MuLine::dump() {
  std::string out = MuElement::dump();
  dumpf(out, "element Line\ntype %s type %s\n", horizontal_ ? "horizontal" : "vertical",
        etched_ ? "etched" : "color");
  return out;
}

}  // namespace zoz
