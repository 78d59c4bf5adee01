/*
 * Forwards an element's generic operations to the widget it is bound to, holding plain pointers to
 * both. The constructor makes the element the widget's click listener. The static helpers find an
 * element's widget through a dynamic_cast on its link, which lets container bindings add and
 * remove their children's widgets.
 */
#include "zoz/wvw/MuCommonWvw.h"

#include <algorithm>

#include "rfb/Region.h"
#include "zoz/MuContainer.h"

namespace zoz {

MuCommonWvw::MuCommonWvw(MuElement* element, wvw::Widget* widget)
    : element_(element), widget_(widget) {
  widget_->setClickListener(element);
}

// The widget belongs to the binding element and may be gone already.
MuCommonWvw::~MuCommonWvw() = default;

void MuCommonWvw::setShown(bool show) { widget_->setVisible(show); }

bool MuCommonWvw::isShown() { return widget_->isVisible(); }

void MuCommonWvw::setEnabled(bool enabled) { widget_->setEnabled(enabled); }

void MuCommonWvw::setFocus() { widget_->takeFocus(); }

bool MuCommonWvw::hasFocus() { return widget_->hasFocus(); }

void MuCommonWvw::setTooltip(const char* text) { widget_->setTooltip(text); }

void MuCommonWvw::setSize(const Size& size) {
  widget_->resize({std::max(0, size.x), std::max(0, size.y)});
}

Size MuCommonWvw::getSize() { return widget_->getSize(); }

int MuCommonWvw::preferredWidth(int) { return widget_->preferredWidth(); }

int MuCommonWvw::preferredHeight(int width) { return widget_->preferredHeight(width); }

void MuCommonWvw::setPos(const Point& pos) {
  if (widget_->getParentLayout())
    widget_->setPosition(pos);
}

// Without a parent layout the widget's own position counts as (0,0). A MuContainer parent adds its
// childOffset for this element; a parent of any other kind adds nothing.
Point MuCommonWvw::getPos() {
  Point pos = widget_->getParentLayout() ? widget_->getPosition() : Point();
  if (element_) {
    if (auto* parent = dynamic_cast<MuContainer*>(element_->getParent()))
      pos = pos + parent->childOffset(element_);
  }
  return pos;
}

void MuCommonWvw::applyFont() {}

void MuCommonWvw::makeVisible() {
  if (wvw::WParent* parent = widget_->getParent())
    parent->makeVisible(widget_, Rect(0, 0, widget_->width(), widget_->height()));
}

void MuCommonWvw::damage(const Rect& rect) {
  auto clamp = [](int v) { return std::clamp(v, -32768, 32767); };
  // Example: x1 -40000 and x2 10 become -32768 and 10; a rectangle that is empty or inverted after
  // clamping returns early.
  Rect r(clamp(rect.x1), clamp(rect.y1), clamp(rect.x2), clamp(rect.y2));
  if (r.x1 >= r.x2 || r.y1 >= r.y2)
    return;
  widget_->damage(rfb::Region(r));
}

// An element whose link is of another kind yields null, just as one with no link does.
wvw::Widget* MuCommonWvw::getWidget(MuElement* element, bool assertCommon) {
  PLAT_ASSERT_THROW(element);
  auto* c = dynamic_cast<MuCommonWvw*>(element->getCommon());
  PLAT_ASSERT_THROW(!assertCommon || c);
  return c ? c->widget() : nullptr;
}

void MuCommonWvw::addWidget(wvw::WLayout& layout, MuElement* element) {
  if (wvw::Widget* w = getWidget(element, false))
    layout.addChild(w, nullptr);
}

// The parent layout is checked first, so a widget that sits in another layout, or in none, is left
// where it is.
void MuCommonWvw::removeWidget(wvw::WLayout& layout, MuElement* element) {
  wvw::Widget* w = getWidget(element, false);
  if (w && w->getParentLayout() == &layout)
    layout.removeChild(w);
}

}  // namespace zoz
