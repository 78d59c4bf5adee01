// The right-click edit menu (Copy, Paste, Select All) as the text widgets see
// it: the callback through which a chosen entry comes back to its widget, the
// menu's one operation, and the factory through which widgets get a menu. The
// factory makes the widget set's own menu (wvw::WEditMenu) until it is
// replaced; with a null factory a right-click opens nothing.
#pragma once

#include <memory>

#include "rfb/Rect.h"

namespace wvw {

class Widget;

// Told which entry of the edit menu was chosen.
class EditMenuCallback {
public:
  // Actions, also the bits that ask for the entries.
  static constexpr int kCopy = 1;
  static constexpr int kPaste = 2;
  static constexpr int kSelectAll = 4;

  virtual void editMenuAction(int action) = 0;
  virtual ~EditMenuCallback() = default;
};

class EditMenuView {
public:
  virtual ~EditMenuView() = default;
  // With show, opens the menu at pos in owner's coordinates; else closes it.
  virtual void show(bool show, const rfb::Point& pos, Widget* owner) = 0;
};

// A menu with the entries whose bits are set in `entries`, reporting to callback.
using EditMenuFactory = std::unique_ptr<EditMenuView> (*)(EditMenuCallback* callback, int entries);

// Replaces the factory (null: none).
void setEditMenuFactory(EditMenuFactory factory);
// The factory in use, or null.
EditMenuFactory getEditMenuFactory();
// A new menu, or null without a factory.
std::unique_ptr<EditMenuView> makeEditMenu(EditMenuCallback* callback, int entries);

}  // namespace wvw
