// zoz::MuPopupMenuTx: the popup menu as a root menu of the widget set shown
// through the process-wide popup root (tx::TXWRoot), with a ui::MenuWvw as
// its model. Choosing an item closes the menu (the root menu's own
// behaviour) and tells the action callback.
#pragma once

#include "plat/String.h"
#include "ui/MenuWvw.h"
#include "wvw/WRootMenu.h"
#include "zoz/MuPopupMenu.h"

namespace zoz {

class MuPopupMenuTx : public MuPopupMenu {
public:
  // Closed at first; callback (not owned) hears of the chosen items.
  MuPopupMenuTx(const char* name, ui::Menu::ActionCallback* callback);
  // The model (and so its items), then the menu widget, which closes.
  ~MuPopupMenuTx() override;

  // The creator behind muPopupMenuFactory.
  static MuPopupMenu* factory(const char* name, ui::Menu::ActionCallback* callback);

  ui::Menu* getMenu() override;
  // At the pointer's position on the root window ((-1, -1) when the pointer
  // is on another screen).
  void popup() override;
  void popupAt(const Point& position) override;
  // x = left + ((element width - menu width) x alignment) / 2 (truncating),
  // y = the element's bottom.
  void popupBelow(MuElement* element, int alignment) override;

  wvw::WRootMenu& widget() { return widget_; }
  const char* getName() const { return name_.get(); }

private:
  wvw::WRootMenu widget_;
  ui::MenuWvw model_;
  plat::String name_;
};

}  // namespace zoz
