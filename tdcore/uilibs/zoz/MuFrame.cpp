/*
 * Creates frames through the registered factory, adopts them into the parent, and dumps the stored
 * type and margin. Both margins start at the FrameInset metric and change only through setMargin.
 */
#include "zoz/MuFrame.h"

#include "zoz/Zoz.h"

namespace zoz {

MuFrame* MuFrame::create(MuContainer* parent, const char* name, const char* title, uint32_t type) {
  MuFrame* element = requireHook(muFrameFactory, "muFrameFactory")(parent, name, title, type);
  return MuContainer::adopt(parent, element);
}

MuFrame::MuFrame(MuElement* parent, const char* name, uint32_t type)
    : MuContainerSingle(parent, name),
      type_(type),
      margin_(Zoz::metric(Zoz::FrameInset), Zoz::metric(Zoz::FrameInset)) {}

MuFrame::~MuFrame() = default;

void MuFrame::setMargin(Size margin) { margin_ = margin; }

const char* MuFrame::typeName() const { return "frame"; }

const char* MuFrame::typeWord(uint32_t type) {
  static const char* const words[] = {"Plain", "Titled", "Header", "Footer", "Bordered"};
  // Types of 5 and above are outside the word table and dump as "Unknown".
  return type < sizeof words / sizeof words[0] ? words[type] : "Unknown";
}

std::string MuFrame::dump() {
  std::string out = MuElement::dump();
  dumpf(out, "element Frame\ntype %s\nmargin %d,%d\n", typeWord(type_), margin_.x, margin_.y);
  return out;
}

}  // namespace zoz
