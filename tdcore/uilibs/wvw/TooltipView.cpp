#include "wvw/TooltipView.h"

namespace wvw {

namespace {

TooltipFactory tooltipFactory = nullptr;

}  // namespace

void setTooltipFactory(TooltipFactory factory) { tooltipFactory = factory; }

std::unique_ptr<TooltipView> makeTooltip(unsigned maxWidth) {
  return tooltipFactory ? tooltipFactory(maxWidth) : nullptr;
}

}  // namespace wvw
