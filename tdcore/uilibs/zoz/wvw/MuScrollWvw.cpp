/*
 * Nests the child's widget in a WScrollView inside a WBgLayout. The background is the element's
 * widget and gets the key and size reports; each size report lays the child out again. The scroll
 * view's content is emptied before any change of child, so it never points at a widget that is
 * being removed or deleted. Scroll positions written to the bars have each slider's offset taken
 * off.
 */
#include "zoz/wvw/MuScrollWvw.h"

#include <algorithm>

#include "plat/Color.h"
#include "wvw/WidgetStyle.h"

namespace zoz {

MuScrollWvw::MuScrollWvw(MuElement* parent, const char* name, uint32_t style)
    : MuScroll(parent, name, style), background_((style & Bordered) != 0, false, false), scrollView_(kLineStep) {
  // With a border, the view sits at (2, 2), inside it.
  const Point origin = (style & Bordered) ? borderSize() : Point();
  background_.addChildAt(&scrollView_, origin, nullptr);
  background_.setKeyHandler(this);
  setCommon(std::make_unique<MuCommonWvw>(this, &background_));
}

MuScrollWvw::~MuScrollWvw() {
  MuScrollWvw::deleteAllChildren();
  // scrollView_ is declared after background_ and so is destroyed first; it leaves the background
  // before that happens.
  background_.removeChild(&scrollView_);
}

MuScroll* MuScrollWvw::factory(MuContainer* parent, const char* name, uint32_t style) {
  return std::make_unique<MuScrollWvw>(parent, name, style).release();
}

void MuScrollWvw::applyFont() {
  MuScroll::applyFont();
  const plat::Color colour = plat::getColor(getFont().background.get(), wvw::palette::grey216);
  background_.setBackground(colour);
}

void MuScrollWvw::addChild(MuElement* element) {
  scrollView_.setContent(nullptr);
  MuScroll::addChild(element);
  scrollView_.setContent(MuCommonWvw::getWidget(element, true));
  layout();
}

void MuScrollWvw::removeChild(MuElement* element) {
  // Only the current child's widget can be the view's content.
  if (element == child())
    scrollView_.setContent(nullptr);
  MuScroll::removeChild(element);
}

void MuScrollWvw::deleteAllChildren() {
  scrollView_.setContent(nullptr);
  MuScroll::deleteAllChildren();
}

void MuScrollWvw::layout() {
  MuElement* c = child();
  if (!c)
    return;
  const Size border = (getStyle() & Bordered) ? borderSize() : Size();
  const Size size = getSize();
  // Example: a bordered 100 × 50 area gives a 96 × 46 view; a side under 4 gives 0.
  Size inner(std::max(0, size.x - 2 * border.x), std::max(0, size.y - 2 * border.y));
  scrollView_.resize(inner);
  Size content;
  // The two null arguments leave fitContent's other outputs unused.
  fitContent(inner, content, nullptr, nullptr);
  c->setSize(content);
  // The bars are updated only after the child has its new size.
  scrollView_.updateScrollbars();
}

Point MuScrollWvw::getScrollPosition() { return scrollView_.scrollPosition(); }

void MuScrollWvw::setScrollPosition(const Point& pos) {
  wvw::WSlider& h = scrollView_.hbar().slider();
  wvw::WSlider& v = scrollView_.vbar().slider();
  // Example: with a horizontal offset of 10, pos.x 25 sets the slider to 15.
  h.setValue(Point(pos.x - h.offset(), 0));
  v.setValue(Point(0, pos.y - v.offset()));
}

Size MuScrollWvw::borderSize() { return {2, 2}; }

int MuScrollWvw::horizontalScrollbarHeight() { return wvw::WScrollView::kBarThickness; }

int MuScrollWvw::verticalScrollbarWidth() { return wvw::WScrollView::kBarThickness; }

bool MuScrollWvw::sizeChanged(wvw::Widget* widget) {
  // Only the background's size reports lead to layout.
  if (widget == &background_)
    layout();
  return false;
}

}  // namespace zoz
