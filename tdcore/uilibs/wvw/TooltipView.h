// The tooltip a host window shows over its widgets, as the window sees it,
// and the factory through which windows get one. The tooltip widget installs
// the factory; until then windows track the resting pointer but show nothing.
#pragma once

#include <memory>

#include "rfb/Rect.h"

namespace wvw {

class Widget;

class TooltipView {
public:
  virtual ~TooltipView() = default;
  // Plain text, shown literally.
  virtual void setText(const char* text) = 0;
  // Shows the tooltip at pos, in owner's coordinates, on the screen root.
  virtual void show(const rfb::Point& pos, Widget* owner) = 0;
  virtual void hide() = 0;
};

// Makes the tooltip of one host window: wrapping at maxWidth pixels, with no
// link callback.
using TooltipFactory = std::unique_ptr<TooltipView> (*)(unsigned maxWidth);

// Replaces the factory (null: none).
void setTooltipFactory(TooltipFactory factory);
// A new tooltip, or null without a factory.
std::unique_ptr<TooltipView> makeTooltip(unsigned maxWidth);

}  // namespace wvw
