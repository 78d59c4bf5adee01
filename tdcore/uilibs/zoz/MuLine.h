// zoz::MuLine: a separator, a horizontal or vertical line that is either
// etched (two one-pixel strokes in two shades of the widget style, always 2
// pixels thick) or drawn in one colour (the element's text colour) of a given
// thickness. Across its direction it answers its thickness as its natural
// size; along it the enclosing layout decides.
#pragma once

#include <cstdint>

#include "zoz/MuElement.h"

namespace zoz {

class MuLine : public MuElement {
public:
  MuLine(MuElement* parent, const char* name, bool horizontal, uint32_t etched, uint32_t thickness);
  ~MuLine() override;

  // Through muLineFactory; added to the parent.
  static MuLine* create(MuContainer* parent, const char* name, bool horizontal, uint32_t etched,
                        uint32_t thickness);

  // Stores the thickness (2 for an etched line), then applyFont, which
  // repaints the line. Does not lay the dialog out again.
  virtual void setThickness(uint32_t thickness);

  // A vertical line answers its thickness, a horizontal one the back-end's width.
  int preferredWidth(int height) override;
  // A horizontal line answers its thickness, a vertical one the back-end's height.
  int preferredHeight(int width) override;
  const char* typeName() const override;
  // The element dump, then "element Line\ntype %s type %s\n" (horizontal or
  // vertical, etched or color).
  std::string dump() override;

  bool isEtched() const { return etched_ != 0; }
  bool isHorizontal() const { return horizontal_ != 0; }
  uint32_t getThickness() const { return thickness_; }

private:
  uint32_t etched_;
  uint32_t horizontal_;
  uint32_t thickness_;
};

}  // namespace zoz
