// ui::MenuWvw: the menu model shown through a widget-set menu. Every model
// item owns one row of the widget menu (and, for an item with a submenu, the
// model of the row's submenu); choosing the row hides the menus it sits in
// and then runs the model's action.
#pragma once

#include <memory>

#include "ui/Menu.h"
#include "wvw/WInputHandler.h"
#include "wvw/WMenu.h"

namespace ui {

class MenuWvw : public Menu::ItemManager, public Menu {
public:
  class Item : public Menu::Item, public wvw::WInputHandler {
  public:
    // A row of the model's widget menu before `before` (null: last).
    Item(MenuWvw* menu, ActionCallback* callback, const char* name, wvw::WMenuItem* before, bool withSubmenu);
    // Deletes the submenu model, then the row.
    ~Item() override;

    // The caption of the row follows the name.
    void setName(const char* name) override;
    void setAccelerator(rfb::u32 code) override;
    void setEnabled(bool enabled) override;
    bool isEnabled() override;
    void setChecked(bool checked) override;
    bool isChecked() override;
    Menu* getSubmenu() override;

    // As if the row were chosen.
    void activate();

    // The row's activation (the item is the row's key handler); passes on.
    bool activated(wvw::Widget* target) override;

    wvw::WMenuItem& row() { return row_; }

  private:
    wvw::WMenuItem row_;
    std::unique_ptr<MenuWvw> submenu_;
  };

  // widgetMenu (not owned) receives the rows.
  MenuWvw(wvw::WMenu* widgetMenu, ActionCallback* callback);
  // Deletes every item (and so every row).
  ~MenuWvw() override;

  // A MenuWvw::Item; `extra` is not used; flags kSubmenu gives the row a
  // submenu with a model of its own.
  std::unique_ptr<Menu::Item> createItem(const char* name, uintptr_t extra, Menu::Item* before,
                                         ActionCallback* callback, int flags) override;

  wvw::WMenu* getWidgetMenu() const { return widgetMenu_; }

private:
  wvw::WMenu* widgetMenu_;
};

}  // namespace ui
