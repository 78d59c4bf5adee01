/*
 * Binds the layout element to a widget layout built with true. Child widgets join and leave the
 * layout in step with the element's entries. The binding is the widget's key handler, so its own
 * resizes run layout again.
 */
#include "zoz/wvw/MuLayoutWvw.h"

namespace zoz {

MuLayoutWvw::MuLayoutWvw(MuElement* parent, const char* name, uint32_t orientation)
    : MuLayout(parent, name, orientation), widget_(true) {
  widget_.setKeyHandler(this);
  setCommon(std::make_unique<MuCommonWvw>(this, &widget_));
}

MuLayoutWvw::~MuLayoutWvw() { MuLayoutWvw::deleteAllChildren(); }

MuLayout* MuLayoutWvw::factory(MuContainer* parent, const char* name, uint32_t orientation) {
  return std::make_unique<MuLayoutWvw>(parent, name, orientation).release();
}

void MuLayoutWvw::addChild(MuElement* element) {
  MuLayout::addChild(element);
  MuCommonWvw::addWidget(widget_, element);
  layout();
}

void MuLayoutWvw::removeChild(MuElement* element) {
  // Elements that are not entries here are ignored.
  if (findEntry(element) == children_.end())
    return;
  MuCommonWvw::removeWidget(widget_, element);
  MuLayout::removeChild(element);
  layout();
}

void MuLayoutWvw::deleteAllChildren() {
  // Every widget leaves the layout before the base deletes the entries.
  for (Entry& e : children_)
    MuCommonWvw::removeWidget(widget_, e.element.get());
  MuLayout::deleteAllChildren();
}

void MuLayoutWvw::relayout() {
  MuLayout::relayout();
  // The whole widget is repainted after the relayout.
  widget_.damageAll();
}

bool MuLayoutWvw::sizeChanged(wvw::Widget* widget) {
  if (widget == &widget_)
    layout();
  return false;
}

}  // namespace zoz
