/*
 * Shows and hides menus as popups through a WRoot. popup learns the root from relativeTo, limits
 * the menu's height to the screen, lays it out again and clamps its position into the screen.
 * Submenus are root menus with the same settings and no root of their own, so they learn it when
 * they pop up.
 */
#include "wvw/WRootMenu.h"

#include <algorithm>
#include <memory>

#include "plat/Exception.h"

namespace wvw {

WRootMenu::WRootMenu(bool checkColumn, WRoot* root, bool showMnemonics, WMenu* parentMenu)
    : WMenu(checkColumn, showMnemonics, parentMenu), root_(root) {}

WRootMenu::~WRootMenu() {
  // Hides the popup on destruction, so a deleted menu does not stay on screen.
  if (root_)
    root_->showPopup(this, false, false, Point(0, 0));
}

void WRootMenu::popup(bool show, const Point* pos, Widget* relativeTo) {
  if (!show) {
    if (root_)
      root_->showPopup(this, false, false, Point(0, 0));
    return;
  }
  Point offset;
  // Every popup relative to a widget replaces the stored root, even with null from a parent that
  // knows no root.
  if (relativeTo)
    root_ = relativeTo->getRoot(&offset);
  const Point wanted = offset + (pos ? *pos : Point(0, 0));
  WRoot* root = root_;
  PLAT_ASSERT(root);
  const Rect screen = root->getScreenRect();
  setMaxHeight(screen.y2 - screen.y1);
  relayout();
  // Clamped into the screen: on a screen from 0 to 800, a menu 200 wide wanted at x 700 opens at
  // 600.
  const Point at(std::max(std::min(screen.x2 - width_, wanted.x), screen.x1),
                 std::max(std::min(screen.y2 - height_, wanted.y), screen.y1));
  root->showPopup(this, true, true, at);
}

std::unique_ptr<WMenu> WRootMenu::createSubmenu() {
  return std::make_unique<WRootMenu>(hasCheckColumn(), nullptr, showsMnemonics(), this);
}

}  // namespace wvw
