/*
 * A blank element that only reserves room: it asks for a fixed width and height whatever the other
 * axis, and keeps its own shown state, size and position instead of using a back-end. It is built
 * directly rather than through a factory hook.
 */
#include "zoz/MuSpacer.h"

#include "zoz/MuContainer.h"

namespace zoz {

MuSpacer::MuSpacer(MuElement* parent, int width, int height)
    : MuElement(parent, nullptr, nullptr), preferredWidth_(width), preferredHeight_(height) {}

MuSpacer* MuSpacer::create(MuContainer* parent, int width, int height) {
  return MuContainer::adopt(parent, std::make_unique<MuSpacer>(parent, width, height).release());
}

void MuSpacer::setShown(bool show) {
  if (show == shown_)
    return;
  shown_ = show;
  // Only a real change tells the layout to recompute sizes.
  sizeHintsChanged();
}

bool MuSpacer::isShown() { return shown_; }

void MuSpacer::setSize(const Size& size) { size_ = size; }

// A hidden spacer reports (0,0), but the stored size is kept for when it is shown again.
Size MuSpacer::getSize() { return shown_ ? size_ : Size(); }

void MuSpacer::setPos(const Point& pos) { pos_ = pos; }

Point MuSpacer::getPos() { return pos_; }

int MuSpacer::preferredWidth(int) { return preferredWidth_; }

int MuSpacer::preferredHeight(int) { return preferredHeight_; }

const char* MuSpacer::typeName() const { return "spacer"; }

std::string MuSpacer::dump() {
  std::string out;
  // Only the position and size, without the general element dump.
  dumpf(out, "%d,%d %dx%d", pos_.x, pos_.y, size_.x, size_.y);
  return out;
}

}  // namespace zoz
