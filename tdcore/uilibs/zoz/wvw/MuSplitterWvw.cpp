/*
 * Binds a splitter to one custom layout widget. Each child element's widget is added to it before
 * the pane is registered, and removed before the pane is dropped. The widget reports resizes back
 * to the splitter and calls paint to draw the sashes under the pane widgets. All pane bookkeeping
 * stays in MuSplitter; this class only keeps widget_'s children in step with the panes.
 */
#include "zoz/wvw/MuSplitterWvw.h"

#include <algorithm>

#include "plat/Color.h"
#include "plat/Exception.h"
#include "rfb/Graphics.h"
#include "rfb/PixelBuffer.h"
#include "wvw/WidgetStyle.h"
#include "zoz/wvw/MuCommonWvw.h"

namespace zoz {

MuSplitterWvw::MuSplitterWvw(MuElement* parent, const char* name, bool vertical, int sashStyle,
                             bool sizeFromCurrent)
    : MuSplitter(parent, name, vertical, sashStyle, sizeFromCurrent),
      widget_(this, true, nullptr, nullptr) {
  // The splitter is the widget's input handler, which is how sizeChanged reaches it.
  widget_.setKeyHandler(this);
  setCommon(std::make_unique<MuCommonWvw>(this, &widget_));
}

// Qualified so the widget removal runs here, while widget_ still exists; members are destroyed
// only after this body.
MuSplitterWvw::~MuSplitterWvw() { MuSplitterWvw::deleteAllChildren(); }

MuSplitter* MuSplitterWvw::factory(MuContainer* parent, const char* name, bool vertical,
                                   int sashStyle, bool sizeFromCurrent) {
  return std::make_unique<MuSplitterWvw>(parent, name, vertical, sashStyle, sizeFromCurrent)
      .release();
}

void MuSplitterWvw::addChild(MuElement* element) {
  PLAT_ASSERT_THROW(element);
  MuCommonWvw::addWidget(widget_, element);
  // The widget joins first, so the pane that addPane records already has its widget inside
  // widget_.
  addPane(element);
}

void MuSplitterWvw::removeChild(MuElement* element) {
  // The pane check, made before the child's widget is touched.
  findPane(element);
  MuCommonWvw::removeWidget(widget_, element);
  removePane(element);
}

void MuSplitterWvw::deleteAllChildren() {
  // The widgets leave widget_ first, so when the base class deletes the pane elements, none of
  // their widgets is still a child of widget_.
  for (Pane& p : panes_)
    MuCommonWvw::removeWidget(widget_, p.element.get());
  MuSplitter::deleteAllChildren();
}

void MuSplitterWvw::paint(wvw::WCustom* custom, rfb::WritablePixelBuffer& pb) {
  const Rect clip = pb.getRect();
  const rfb::Pixel line =
      wvw::colourPixel(pb, plat::getColor("disabledText", plat::Color{128, 128, 128}));
  const rfb::Pixel background =
      wvw::colourPixel(pb, plat::getColor("contentBg", plat::Color{255, 255, 255}));
  // The band from a to b along the axis, across the whole clip.
  auto band = [&](int a, int b, rfb::Pixel p) {
    if (a >= b)
      return;
    const Rect r = isVertical() ? Rect(clip.x1, a, clip.x2, b) : Rect(a, clip.y1, b, clip.y2);
    rfb::fillRect(pb, r, p);
  };
  // Sashes lie between consecutive panes: n children give n - 1 sashes, and zero or one child
  // draws none.
  for (int i = 0; i + 1 < getChildCount(); i++) {
    const int p = sashPosition(i);
    const int w = sashWidth(i);
    if (getSashStyle() == SashLine) {
      band(p, p + w / 2, background);
      band(p + w / 2, std::min(p + w / 2 + 1, p + w), line);
      band(p + w / 2 + 1, p + w, background);
    } else {
      band(p, p + w, line);
    }
  }
  // The pane widgets paint after the sashes, so they cover any overlap.
  custom->WLayout::paint(pb);
}

bool MuSplitterWvw::sizeChanged(wvw::Widget* widget) {
  if (widget == &widget_)
    layout();
  // Reported as not handled for every widget, even after the relayout.
  return false;
}

}  // namespace zoz
