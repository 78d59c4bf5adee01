/*
 * Keeps a Menu model and a widget menu in step. Each Item builds its row in the widget menu and
 * becomes the row's key handler, so the row's activation comes back to the item. For a submenu
 * row, the item wraps the row's widget submenu in a nested MenuWvw whose parent is this menu.
 * Setters and getters pass straight to the row, and activation closes the row's menus before
 * running choose().
 */
#include "ui/MenuWvw.h"

namespace ui {

// ---- Items

MenuWvw::Item::Item(MenuWvw* menu, ActionCallback* callback, const char* name, wvw::WMenuItem* before,
                    bool withSubmenu)
    : Menu::Item(menu, callback, name), row_(menu->getWidgetMenu(), name, before, withSubmenu) {
  row_.setKeyHandler(this);
  if (withSubmenu) {
    submenu_ = std::make_unique<MenuWvw>(row_.getSubmenu(), callback);
    submenu_->setParentMenu(menu);
  }
}

MenuWvw::Item::~Item() { submenu_.reset(); }

void MenuWvw::Item::setName(const char* name) {
  Menu::Item::setName(name);
  row_.setCaption(name);
}

void MenuWvw::Item::setAccelerator(rfb::u32 code) { row_.setAccelerator(code); }

void MenuWvw::Item::setEnabled(bool enabled) { row_.setEnabled(enabled); }

bool MenuWvw::Item::isEnabled() { return row_.isEnabled(); }

void MenuWvw::Item::setChecked(bool checked) { row_.setChecked(checked); }

bool MenuWvw::Item::isChecked() { return row_.isChecked(); }

Menu* MenuWvw::Item::getSubmenu() { return submenu_.get(); }

void MenuWvw::Item::activate() {
  // The menus close first, from the row's own up through the menus it hangs from.
  for (wvw::WMenu* m = row_.getMenu(); m; m = m->getParentMenu())
    m->popup(false, nullptr, nullptr);
  choose();
}

bool MenuWvw::Item::activated(wvw::Widget* target) {
  // Only an activation of this item's own row triggers it, and the result is false either way.
  if (target == &row_)
    activate();
  return false;
}

// ---- The model

MenuWvw::MenuWvw(wvw::WMenu* widgetMenu, ActionCallback* callback)
    : Menu(this, callback), widgetMenu_(widgetMenu) {}

MenuWvw::~MenuWvw() { deleteAll(); }

std::unique_ptr<Menu::Item> MenuWvw::createItem(const char* name, uintptr_t, Menu::Item* before,
                                                ActionCallback* callback, int flags) {
  // A null `before`, or one that is not a MenuWvw::Item, casts to null, so the new row goes last.
  auto* beforeItem = dynamic_cast<Item*>(before);
  return std::make_unique<Item>(this, callback, name, beforeItem ? &beforeItem->row() : nullptr,
                                (flags & kSubmenu) != 0);
}

}  // namespace ui
