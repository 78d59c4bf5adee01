/*
 * Owns a root menu widget shown through the popup root, and a ui::MenuWvw model built on that
 * widget. model_ is declared after widget_, so it is built on a widget that already exists and
 * destroyed before it. Every popup call ends in popupAt, which hands the screen point to the
 * widget.
 */
#include "zoz/wvw/MuPopupMenuTx.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "tx/TXDisplay.h"
#include "tx/TXWRoot.h"
#include "zoz/MuElement.h"

namespace zoz {

MuPopupMenuTx::MuPopupMenuTx(const char* name, ui::Menu::ActionCallback* callback)
    : widget_(true, tx::TXWRoot::instance(), true, nullptr),
      model_(&widget_, callback),
      name_(plat::String::copy(name)) {}

MuPopupMenuTx::~MuPopupMenuTx() = default;

MuPopupMenu* MuPopupMenuTx::factory(const char* name, ui::Menu::ActionCallback* callback) {
  return std::make_unique<MuPopupMenuTx>(name, callback).release();
}

ui::Menu* MuPopupMenuTx::getMenu() { return &model_; }

void MuPopupMenuTx::popup() { popupAt(tx::queryPointer()); }

void MuPopupMenuTx::popupAt(const Point& position) { widget_.popup(true, &position, nullptr); }

void MuPopupMenuTx::popupBelow(MuElement* element, int alignment) {
  const Point p = element->getAbsolutePos();
  const Size size = element->getSize();
  // In 64 bits: any alignment keeps the arithmetic exact; the screen
  // position is then clamped to the int range.
  const long long shift =
      (static_cast<long long>(size.x) - widget_.width()) * static_cast<long long>(alignment) / 2;
  const long long x = std::clamp<long long>(p.x + shift, INT_MIN, INT_MAX);
  const long long y = std::clamp<long long>(static_cast<long long>(p.y) + size.y, INT_MIN, INT_MAX);
  popupAt({static_cast<int>(x), static_cast<int>(y)});
}

}  // namespace zoz
