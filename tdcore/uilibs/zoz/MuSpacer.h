// zoz::MuSpacer: an empty element of a given preferred size, for gaps and
// indents in box layouts. It has no back-end; its geometry is kept in fields.
#pragma once

#include "zoz/MuElement.h"

namespace zoz {

class MuContainer;

class MuSpacer : public MuElement {
public:
  MuSpacer(MuElement* parent, int width, int height);

  // Builds the spacer (no hook), adds it to the parent and returns it; width
  // and height are pixels.
  static MuSpacer* create(MuContainer* parent, int width, int height);

  void setShown(bool show) override;
  bool isShown() override;
  void setSize(const Size& size) override;
  // (0,0) while hidden.
  Size getSize() override;
  void setPos(const Point& pos) override;
  Point getPos() override;
  // The preferred width and height, whatever the argument.
  int preferredWidth(int height) override;
  int preferredHeight(int width) override;
  const char* typeName() const override;
  // Only "%d,%d %dx%d": the stored position and size.
  std::string dump() override;

private:
  Size size_;
  Point pos_;
  int preferredWidth_;
  int preferredHeight_;
  bool shown_ = true;
};

}  // namespace zoz
