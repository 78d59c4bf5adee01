#include "wvw/EditMenuView.h"

namespace wvw {

namespace {

EditMenuFactory editMenuFactory = nullptr;

}  // namespace

void setEditMenuFactory(EditMenuFactory factory) { editMenuFactory = factory; }

EditMenuFactory getEditMenuFactory() { return editMenuFactory; }

std::unique_ptr<EditMenuView> makeEditMenu(EditMenuCallback* callback, int entries) {
  if (!editMenuFactory)
    return nullptr;
  return editMenuFactory(callback, entries);
}

}  // namespace wvw
