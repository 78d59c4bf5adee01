/*
 * Builds the menu bar. Each createMenu adds a button to the wvw::WMenuBar, plus an item whose
 * submenu model fills that button's pull-down and reports to the bar's action callback. items_
 * owns the items in creation order, and collectItems walks them in that same order.
 */
#include "zoz/wvw/MuMenuBarWvw.h"

#include <algorithm>

#include "zoz/MuContainer.h"
#include "zoz/MuDialog.h"
#include "zoz/wvw/MuCommonWvw.h"

namespace zoz {

// ---- MuMenuBarWvwItem

MuMenuBarWvwItem::MuMenuBarWvwItem(wvw::WMenuBar::Menu* button, ui::Menu::ActionCallback* callback)
    : ui::Menu::Item(nullptr, nullptr, nullptr),
      button_(button),
      submenu_(&button->dropDown(), callback) {}

MuMenuBarWvwItem::~MuMenuBarWvwItem() = default;

ui::Menu* MuMenuBarWvwItem::getSubmenu() { return &submenu_; }

// ---- MuMenuBarWvw

MuMenuBarWvw::MuMenuBarWvw(MuDialog* dialog, ui::Menu::ActionCallback* callback)
    : MuElement(dialog, "menubar", nullptr), callback_(callback) {
  setCommon(std::make_unique<MuCommonWvw>(this, &widget_));
}

MuMenuBarWvw::~MuMenuBarWvw() {
  // In list order, while the bar's buttons and their pull-downs still exist.
  for (std::unique_ptr<MuMenuBarWvwItem>& item : items_)
    item.reset();
  // Only null pointers are left at this point; clear empties the vector of them.
  items_.clear();
}

MuMenuBarWvw* MuMenuBarWvw::create(MuDialog* dialog, ui::Menu::ActionCallback* callback) {
  // adopt gives the dialog ownership; release stops the unique_ptr from deleting the bar as well.
  return MuContainer::adopt<MuMenuBarWvw>(
      dialog, std::make_unique<MuMenuBarWvw>(dialog, callback).release());
}

ui::Menu::Item* MuMenuBarWvw::createMenu(const char* caption, ui::Menu::Item* before) {
  // before is matched by address. With no match, beforeButton stays null and the button goes at
  // the end.
  wvw::Widget* beforeButton = nullptr;
  for (const std::unique_ptr<MuMenuBarWvwItem>& item : items_)
    if (item.get() == before)
      beforeButton = item->button();
  wvw::WMenuBar::Menu* button = widget_.addMenu(caption, beforeButton);
  // The item is appended even when its button was placed earlier, so items_ follows creation
  // order, not the bar's order.
  items_.push_back(std::make_unique<MuMenuBarWvwItem>(button, callback_));
  // The bar's natural height follows its buttons.
  sizeHintsChanged();
  return items_.back().get();
}

std::vector<ui::Menu::Item*> MuMenuBarWvw::collectItems() {
  std::vector<ui::Menu::Item*> out;
  for (const std::unique_ptr<MuMenuBarWvwItem>& item : items_) {
    std::vector<ui::Menu::Item*> entries = item->submenu().collectItems();
    out.insert(out.end(), entries.begin(), entries.end());
  }
  return out;
}

}  // namespace zoz
