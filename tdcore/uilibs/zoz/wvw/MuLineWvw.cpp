#include "zoz/wvw/MuLineWvw.h"

#include "zoz/MuContainer.h"
#include "zoz/wvw/MuCommonWvw.h"

namespace zoz {

MuLineWvw::MuLineWvw(MuElement* parent, const char* name, bool horizontal, uint32_t etched,
                     uint32_t thickness)
    : MuLine(parent, name, horizontal, etched, thickness) {
  if (isEtched())
    line_ = std::make_unique<wvw::WLineEtched>(horizontal);
  else
    line_ = std::make_unique<wvw::WLineColor>(horizontal, static_cast<int>(getThickness()),
                                              static_cast<wvw::WLineColor::ColorSource*>(this));
  setCommon(std::make_unique<MuCommonWvw>(this, line_.get()));
}

// The element's destructor deletes the link; the widget goes before it, as
// the link only points at it.
MuLineWvw::~MuLineWvw() = default;

MuLine* MuLineWvw::factory(MuContainer* parent, const char* name, bool horizontal, uint32_t etched,
                           uint32_t thickness) {
  return std::make_unique<MuLineWvw>(parent, name, horizontal, etched, thickness).release();
}

void MuLineWvw::applyFont() {
  line_->setThickness(static_cast<int>(getThickness()));
  line_->damageAll();
}

const char* MuLineWvw::lineColorName() {
  // findFont, not getFont: painting never throws.
  const plat::Markup::Style* style = findFont();
  return style ? style->color.get() : nullptr;
}

}  // namespace zoz
