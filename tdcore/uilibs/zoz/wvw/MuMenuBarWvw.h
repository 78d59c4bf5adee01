// zoz::MuMenuBarWvw: a dialog window's menu bar, docked at its top. It is at
// once the element named "menubar" (a panel of its dialog, drawn by a
// wvw::WMenuBar) and the process's one ui::MenuBar model. Each pull-down
// menu is a zoz::MuMenuBarWvwItem: a bar button and a ui::MenuWvw on the
// button's pull-down, whose chosen entries reach the bar's action callback.
// The dialog window makes the bar on the first getMenuBar call.
#pragma once

#include <memory>
#include <vector>

#include "ui/MenuBar.h"
#include "ui/MenuWvw.h"
#include "wvw/WMenuBar.h"
#include "zoz/MuElement.h"

namespace zoz {

class MuDialog;

class MuMenuBarWvwItem : public ui::Menu::Item {
public:
  // No name and no label; the submenu fills button's pull-down.
  MuMenuBarWvwItem(wvw::WMenuBar::Menu* button, ui::Menu::ActionCallback* callback);
  // The submenu model deletes its entries.
  ~MuMenuBarWvwItem() override;

  // The model of the pull-down.
  ui::Menu* getSubmenu() override;

  wvw::WMenuBar::Menu* button() const { return button_; }
  ui::MenuWvw& submenu() { return submenu_; }

private:
  wvw::WMenuBar::Menu* button_;
  ui::MenuWvw submenu_;
};

class MuMenuBarWvw : public MuElement, public ui::MenuBar {
public:
  // Element "menubar" of the dialog, no label; "!inst_" fails while another
  // menu bar exists. Not yet a panel: create adds it.
  MuMenuBarWvw(MuDialog* dialog, ui::Menu::ActionCallback* callback);
  // The items in list order, then the widget.
  ~MuMenuBarWvw() override;

  // A new bar appended to the dialog's panels (its widget into the dialog's
  // content); the dialog owns it.
  static MuMenuBarWvw* create(MuDialog* dialog, ui::Menu::ActionCallback* callback);

  // A bar button with that caption, left of before's button (appended when
  // before is null or not one of this bar's items), and its item, appended
  // to the items (which keep creation order). The caller fills the item's
  // submenu.
  ui::Menu::Item* createMenu(const char* caption, ui::Menu::Item* before) override;
  // The entries of every item's submenu, items in creation order, each
  // depth first, separators left out.
  std::vector<ui::Menu::Item*> collectItems() override;

  wvw::WMenuBar& widget() { return widget_; }
  ui::Menu::ActionCallback* getActionCallback() const { return callback_; }
  const std::vector<std::unique_ptr<MuMenuBarWvwItem>>& items() const { return items_; }

private:
  wvw::WMenuBar widget_;
  ui::Menu::ActionCallback* callback_;
  std::vector<std::unique_ptr<MuMenuBarWvwItem>> items_;
};

}  // namespace zoz
