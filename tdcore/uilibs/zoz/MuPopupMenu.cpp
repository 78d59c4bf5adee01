#include "zoz/MuPopupMenu.h"

#include "zoz/Zoz.h"

namespace zoz {

MuPopupMenu::~MuPopupMenu() = default;

MuPopupMenu* MuPopupMenu::create(const char* name, ui::Menu::ActionCallback* callback) {
  return requireHook(muPopupMenuFactory, "muPopupMenuFactory")(name, callback);
}

}  // namespace zoz
