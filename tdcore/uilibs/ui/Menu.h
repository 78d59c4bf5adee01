// ui::Menu: a menu described independently of any widget set: an ordered
// list of items with names, labels, accelerators, enabled and checked states
// and optional submenus. An ItemManager makes the concrete items (the widget
// set's is ui::MenuWvw) and an ActionCallback hears of the chosen ones.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "plat/String.h"
#include "rfb/Types.h"

namespace ui {

class Menu {
public:
  class Item;

  // Told when the user chooses an enabled item.
  class ActionCallback {
  public:
    virtual ~ActionCallback() = default;
    virtual void itemActivated(Item* item) = 0;
  };

  // Makes the concrete items of one menu and hears about changes to its list.
  class ItemManager {
  public:
    virtual ~ItemManager() = default;
    // A new item of this manager's menu that is to sit before `before`.
    virtual std::unique_ptr<Item> createItem(const char* name, uintptr_t extra, Item* before,
                                             ActionCallback* callback, int flags) = 0;
    // The item has left the list and is about to be deleted.
    virtual void itemRemoved(Item* item);
    virtual void itemsChanged();
  };

  // One entry. An item with neither name nor label is a separator.
  class Item {
  public:
    // name: the text shown, '&' before the mnemonic letter; copied.
    Item(Menu* menu, ActionCallback* callback, const char* name);
    virtual ~Item();
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    // Both texts are replaced by copies unless the new text equals the old
    // one (two nulls count as equal).
    virtual void setName(const char* name);
    virtual void setAccelerator(rfb::u32 code);
    virtual void setLabel(const char* label);
    virtual void setEnabled(bool enabled);
    virtual bool isEnabled();
    virtual bool isSeparator();
    virtual void setChecked(bool checked);
    virtual bool isChecked();
    virtual Menu* getSubmenu();

    // Runs the item's action: the nearest callback of the item, its menu and
    // the menus above it is told, provided the item is enabled.
    void choose();

    Menu* getMenu() const { return menu_; }
    ActionCallback* getActionCallback() const { return actionCallback_; }
    const char* getName() const { return name_.get(); }
    const char* getLabel() const { return label_.get(); }

  protected:
    Menu* menu_;
    ActionCallback* actionCallback_;
    plat::String name_;
    plat::String label_;
  };

  using ItemList = std::list<std::unique_ptr<Item>>;

  // The flag of addItem that asks for an item with a submenu.
  static constexpr int kSubmenu = 4;

  Menu(ItemManager* manager, ActionCallback* callback);
  // Frees the list; the items still in it are deleted without telling the
  // manager.
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  // The manager's new item, inserted before `before`, or last when `before`
  // is null or not in this menu. `extra` goes to the manager unread.
  Item* addItem(const char* name, uintptr_t extra, Item* before, ActionCallback* callback, int flags);
  // Unlinks, reports and deletes the item and sets *item to null; nothing
  // for a null item or one that is not in this menu.
  void removeItem(Item** item);
  // removeItem for every item, first to last.
  void removeAll();
  // Deletes every item without telling the manager.
  void deleteAll();
  ItemList::iterator find(const Item* item);
  // The items of this menu and, in place of each item with a submenu, the
  // submenu's items, depth first; separators left out.
  std::vector<Item*> collectItems() const;

  ItemManager* getItemManager() const { return itemManager_; }
  ActionCallback* getActionCallback() const { return actionCallback_; }
  void setActionCallback(ActionCallback* callback) { actionCallback_ = callback; }
  Menu* getParentMenu() const { return parentMenu_; }
  void setParentMenu(Menu* parent) { parentMenu_ = parent; }
  const ItemList& items() const { return items_; }
  int count() const { return static_cast<int>(items_.size()); }
  // A reference that the menu clears when that item is removed.
  Item* getRememberedItem() const { return rememberedItem_; }
  void setRememberedItem(Item* item) { rememberedItem_ = item; }

private:
  ItemManager* itemManager_;
  ActionCallback* actionCallback_;
  Menu* parentMenu_ = nullptr;
  ItemList items_;
  Item* rememberedItem_ = nullptr;
};

}  // namespace ui
