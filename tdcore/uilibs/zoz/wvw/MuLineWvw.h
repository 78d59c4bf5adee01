// zoz::MuLineWvw: a line element drawn by a line widget of the widget set, an
// etched one or one that paints the element's text colour.
#pragma once

#include <memory>

#include "wvw/WLine.h"
#include "zoz/MuLine.h"

namespace zoz {

class MuLineWvw : public MuLine, private wvw::WLineColor::ColorSource {
public:
  MuLineWvw(MuElement* parent, const char* name, bool horizontal, uint32_t etched,
            uint32_t thickness);
  ~MuLineWvw() override;

  // The creator behind muLineFactory.
  static MuLine* factory(MuContainer* parent, const char* name, bool horizontal, uint32_t etched,
                         uint32_t thickness);

  // The widget takes the thickness and repaints.
  void applyFont() override;

  wvw::WLine& widget() { return *line_; }

private:
  // The text colour name of the nearest own style from this element up;
  // null when none names one.
  const char* lineColorName() override;

  std::unique_ptr<wvw::WLine> line_;
};

}  // namespace zoz
