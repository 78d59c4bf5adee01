// zoz::MuPopupMenu: a menu that opens on demand at the pointer, at a screen
// position or under an element, and tells its action callback which item
// was chosen. It is not an element: no name in the tree, no observers, no
// dump. The owner fills the menu model (getMenu); the back-end
// (zoz::MuPopupMenuTx) shows it.
#pragma once

#include "ui/Menu.h"
#include "zoz/MuGeometry.h"

namespace zoz {

class MuElement;

class MuPopupMenu {
public:
  // The alignments of popupBelow.
  static constexpr int AlignLeft = 0;
  static constexpr int AlignCentre = 1;
  static constexpr int AlignRight = 2;

  MuPopupMenu() = default;
  virtual ~MuPopupMenu();
  MuPopupMenu(const MuPopupMenu&) = delete;
  MuPopupMenu& operator=(const MuPopupMenu&) = delete;

  // Through muPopupMenuFactory; the caller owns the result. callback (not
  // owned) is told of the chosen items.
  static MuPopupMenu* create(const char* name, ui::Menu::ActionCallback* callback);

  // The menu model the owner adds items to.
  virtual ui::Menu* getMenu() = 0;
  // Opens at the pointer.
  virtual void popup() = 0;
  // Opens at that screen position, kept on the screen.
  virtual void popupAt(const Point& position) = 0;
  // Opens directly below the element: alignment 0 lines up the left edges,
  // 1 centres the menu under the element, 2 lines up the right edges.
  virtual void popupBelow(MuElement* element, int alignment) = 0;
};

}  // namespace zoz
