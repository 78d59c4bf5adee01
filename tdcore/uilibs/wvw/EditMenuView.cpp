/*
 * Keeps the single edit-menu factory, constant-initialised to WEditMenu::makeMenu, lets callers
 * replace it, and returns null menus while it is null.
 */
#include "wvw/EditMenuView.h"

#include "wvw/WEditMenu.h"

namespace wvw {

namespace {

constinit EditMenuFactory editMenuFactory = &WEditMenu::makeMenu;

}  // namespace

void setEditMenuFactory(EditMenuFactory factory) { editMenuFactory = factory; }

EditMenuFactory getEditMenuFactory() { return editMenuFactory; }

std::unique_ptr<EditMenuView> makeEditMenu(EditMenuCallback* callback, int entries) {
  if (!editMenuFactory)
    return nullptr;
  return editMenuFactory(callback, entries);
}

}  // namespace wvw
