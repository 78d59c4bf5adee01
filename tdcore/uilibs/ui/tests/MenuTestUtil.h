// Test items and managers for the menu model: items that log their deletion
// and can be disabled, a manager that logs what the menu tells it and gives
// items with the submenu flag a submenu of their own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/Menu.h"

namespace uitest {

using ui::Menu;

// The calls a menu makes of its manager and the items' lives, in order.
using Log = std::vector<std::string>;

class TestItem : public Menu::Item {
public:
  TestItem(Menu* menu, Menu::ActionCallback* cb, const char* name, Log* log)
      : Menu::Item(menu, cb, name), log_(log) {}
  ~TestItem() override { log_->push_back(std::string("deleted ") + (getName() ? getName() : "-")); }
  void setEnabled(bool e) override { enabled = e; }
  bool isEnabled() override { return enabled; }
  Menu* getSubmenu() override { return submenu.get(); }

  bool enabled = true;
  std::unique_ptr<Menu> submenu;

private:
  Log* log_;
};

class TestManager : public Menu::ItemManager {
public:
  explicit TestManager(Log* log) : log(log) {}
  std::unique_ptr<Menu::Item> createItem(const char* name, uintptr_t extra, Menu::Item*, Menu::ActionCallback* cb,
                                         int flags) override {
    log->push_back(std::string("create ") + (name ? name : "-"));
    lastExtra = extra;
    auto item = std::make_unique<TestItem>(menu, cb, name, log);
    if (flags & Menu::kSubmenu) {
      subManagers.push_back(std::make_unique<TestManager>(log));
      item->submenu = std::make_unique<Menu>(subManagers.back().get(), nullptr);
      subManagers.back()->menu = item->submenu.get();
      item->submenu->setParentMenu(menu);
    }
    return item;
  }
  void itemRemoved(Menu::Item* item) override {
    log->push_back(std::string("removed ") + (item->getName() ? item->getName() : "-"));
  }
  void itemsChanged() override { changes++; }

  Log* log;
  Menu* menu = nullptr;
  uintptr_t lastExtra = 0;
  int changes = 0;
  std::vector<std::unique_ptr<TestManager>> subManagers;
};

struct Recorder : Menu::ActionCallback {
  void itemActivated(Menu::Item* item) override { chosen.push_back(item); }
  std::vector<Menu::Item*> chosen;
};

// The names of a menu's items in order, "-" for a separator.
inline std::vector<std::string> names(const Menu& m) {
  std::vector<std::string> out;
  for (const auto& item : m.items())
    out.push_back(item->getName() ? item->getName() : "-");
  return out;
}

}  // namespace uitest
