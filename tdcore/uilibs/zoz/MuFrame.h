// zoz::MuFrame: a container with one child that it surrounds with a margin
// and, by its type, a caption box, a border, a separator line above or below,
// and a background colour. Dialog panels, footers, message bodies and notice
// banners are frames. The abstract element keeps the type and the margin.
#pragma once

#include <cstdint>

#include "zoz/MuContainer.h"

namespace zoz {

class MuFrame : public MuContainerSingle {
public:
  enum Type : uint32_t {
    Plain = 0,     // background only
    Titled = 1,    // a captioned box
    Header = 2,    // a line along the bottom edge
    Footer = 3,    // a line along the top edge
    Bordered = 4,  // a two-tone rectangle around it
  };

  // Through muFrameFactory ("muFrameFactory" fails without it); the title
  // serves Titled frames only.
  static MuFrame* create(MuContainer* parent, const char* name, const char* title, uint32_t type);

  // Both margins start at the scaled FrameInset.
  MuFrame(MuElement* parent, const char* name, uint32_t type);
  ~MuFrame() override;

  // Stores the horizontal and vertical margin; does not lay out.
  virtual void setMargin(Size margin);

  const char* typeName() const override;
  // "element Frame\ntype %s\nmargin %d,%d\n" after the element dump.
  std::string dump() override;

  uint32_t getType() const { return type_; }
  Size getMargin() const { return margin_; }
  static const char* typeWord(uint32_t type);

protected:
  uint32_t type_;
  Size margin_;
};

}  // namespace zoz
