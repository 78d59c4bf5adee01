// wvw::WRootMenu: the menu that shows itself as a popup through the screen
// root, kept inside the screen, and makes submenus of its own kind. Menu-bar
// drop-downs, context menus and the choice's list are root menus.
#pragma once

#include "wvw/WMenu.h"

namespace wvw {

class WRootMenu : public WMenu {
public:
  // root may be null: the menu then learns it from the widget it first pops
  // up relative to.
  WRootMenu(bool checkColumn, WRoot* root, bool showMnemonics, WMenu* parentMenu);
  // Hides the popup.
  ~WRootMenu() override;

  // Showing: at pos, relative to relativeTo's origin on the screen when given,
  // moved into the screen, as a grabbing popup; a menu taller than the screen
  // wraps into columns. A menu that has no root and is shown relative to no
  // widget is a fatal error.
  void popup(bool show, const Point* pos, Widget* relativeTo) override;
  // A root menu with this menu's settings and this menu as its parent.
  std::unique_ptr<WMenu> createSubmenu() override;

  WRoot* getRootWindow() const { return root_; }

private:
  WRoot* root_;
};

}  // namespace wvw
