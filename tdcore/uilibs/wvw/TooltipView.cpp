/*
 * Holds the replaceable tooltip factory, constant-initialised to WTooltip::makeHostTooltip;
 * makeTooltip yields null when it is cleared.
 */
#include "wvw/TooltipView.h"

#include "wvw/WTooltip.h"

namespace wvw {

namespace {

constinit TooltipFactory tooltipFactory = &WTooltip::makeHostTooltip;

}  // namespace

void setTooltipFactory(TooltipFactory factory) { tooltipFactory = factory; }

TooltipFactory getTooltipFactory() { return tooltipFactory; }

std::unique_ptr<TooltipView> makeTooltip(unsigned maxWidth) {
  return tooltipFactory ? tooltipFactory(maxWidth) : nullptr;
}

}  // namespace wvw
