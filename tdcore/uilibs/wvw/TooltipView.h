// The tooltip a host window shows over its widgets, as the window sees it,
// and the factory through which windows get one. The factory makes the
// widget set's own tooltip (wvw::WTooltip) until it is replaced; it is a
// constant, so every program that has host windows has their tooltips,
// whatever else it links. With a null factory windows track the resting
// pointer but show nothing.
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
// The factory in use, or null.
TooltipFactory getTooltipFactory();
// A new tooltip, or null without a factory.
std::unique_ptr<TooltipView> makeTooltip(unsigned maxWidth);

}  // namespace wvw
