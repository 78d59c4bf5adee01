// A menu-bar model on the widget set's menu bar, as the element layer builds
// one: each top-level item is a title of a wvw::WMenuBar whose drop-down is
// filled through a ui::MenuWvw.
#pragma once

#include <memory>
#include <vector>

#include "ui/MenuBar.h"
#include "ui/MenuWvw.h"
#include "wvw/WMenuBar.h"

namespace uitest {

class WvwMenuBar : public ui::MenuBar {
public:
  // A top-level item: one title and the model of its drop-down.
  class Title : public ui::Menu::Item {
  public:
    Title(ui::Menu* menu, wvw::WMenuBar::Menu* title, ui::Menu::ActionCallback* callback)
        : ui::Menu::Item(menu, nullptr, nullptr), title(title), dropDown(&title->dropDown(), callback) {
      dropDown.setParentMenu(menu);
    }
    ui::Menu* getSubmenu() override { return &dropDown; }

    wvw::WMenuBar::Menu* title;
    ui::MenuWvw dropDown;
  };

  explicit WvwMenuBar(ui::Menu::ActionCallback* callback) : titles(&manager, callback) {
    manager.bar = this;
  }

  ui::Menu::Item* createMenu(const char* caption, ui::Menu::Item* before) override {
    return titles.addItem(caption, 0, before, nullptr, ui::Menu::kSubmenu);
  }
  std::vector<ui::Menu::Item*> collectItems() override { return titles.collectItems(); }

  struct Manager : ui::Menu::ItemManager {
    std::unique_ptr<ui::Menu::Item> createItem(const char* name, uintptr_t, ui::Menu::Item* before,
                                               ui::Menu::ActionCallback*, int) override {
      auto* beforeTitle = dynamic_cast<Title*>(before);
      wvw::WMenuBar::Menu* title = bar->widgetBar.addMenu(name, beforeTitle ? beforeTitle->title : nullptr);
      auto item = std::make_unique<Title>(&bar->titles, title, nullptr);
      item->setName(name);
      return item;
    }
    WvwMenuBar* bar = nullptr;
  };

  wvw::WMenuBar widgetBar;
  Manager manager;
  ui::Menu titles;
};

}  // namespace uitest
