/*
 * Gives the base behaviour of menus and items. A Menu owns its items as unique_ptrs in a list, has
 * its ItemManager make each new one, and tells the manager after every add and removal. Base items
 * keep only a name and a label: the state setters do nothing and the getters are fixed (enabled,
 * unchecked, no submenu), so concrete items override them. choose() walks up the parent menus to
 * find a callback.
 */
#include "ui/Menu.h"

#include <algorithm>

#include "plat/StrUtil.h"

namespace ui {

void Menu::ItemManager::itemRemoved(Item*) {}

void Menu::ItemManager::itemsChanged() {}

// ---- Item

Menu::Item::Item(Menu* menu, ActionCallback* callback, const char* name)
    : menu_(menu), actionCallback_(callback), name_(plat::String::copy(name)) {}

Menu::Item::~Item() = default;

void Menu::Item::setName(const char* name) {
  if (plat::strCompare(name_.get(), name) != 0)
    name_ = plat::String::copy(name);
}

void Menu::Item::setAccelerator(rfb::u32) {}

void Menu::Item::setLabel(const char* label) {
  if (plat::strCompare(label_.get(), label) != 0)
    label_ = plat::String::copy(label);
}

void Menu::Item::setEnabled(bool) {}

bool Menu::Item::isEnabled() { return true; }

bool Menu::Item::isSeparator() { return !name_ && !label_; }

void Menu::Item::setChecked(bool) {}

bool Menu::Item::isChecked() { return false; }

Menu* Menu::Item::getSubmenu() { return nullptr; }

void Menu::Item::choose() {
  ActionCallback* callback = actionCallback_;
  // The item's own callback wins; otherwise the first non-null one from its menu, then that menu's
  // parent and so on; with none found nothing happens.
  for (Menu* m = menu_; !callback && m; m = m->parentMenu_)
    callback = m->actionCallback_;
  if (callback && isEnabled())
    callback->itemActivated(this);
}

// ---- Menu

Menu::Menu(ItemManager* manager, ActionCallback* callback) : itemManager_(manager), actionCallback_(callback) {}

Menu::~Menu() { deleteAll(); }

Menu::ItemList::iterator Menu::find(const Item* item) {
  return std::find_if(items_.begin(), items_.end(), [item](const std::unique_ptr<Item>& i) { return i.get() == item; });
}

Menu::Item* Menu::addItem(const char* name, uintptr_t extra, Item* before, ActionCallback* callback, int flags) {
  std::unique_ptr<Item> item = itemManager_->createItem(name, extra, before, callback, flags);
  Item* result = item.get();
  // find(before) gives end() for a null or foreign before, and inserting at end() appends.
  items_.insert(find(before), std::move(item));
  itemManager_->itemsChanged();
  return result;
}

void Menu::removeItem(Item** item) {
  if (!item || !*item)
    return;
  if (rememberedItem_ == *item)
    rememberedItem_ = nullptr;
  auto it = find(*item);
  if (it == items_.end())
    return;
  // The item leaves the list before the manager is told, so itemRemoved never finds it listed; it
  // is deleted before *item is cleared.
  std::unique_ptr<Item> owned = std::move(*it);
  items_.erase(it);
  itemManager_->itemRemoved(owned.get());
  owned.reset();
  *item = nullptr;
  itemManager_->itemsChanged();
}

void Menu::removeAll() {
  rememberedItem_ = nullptr;
  while (!items_.empty()) {
    Item* first = items_.front().get();
    // Each pass removes the current front item, so the loop ends when the list is empty.
    removeItem(&first);
  }
}

void Menu::deleteAll() {
  // Unlinked first, so that an item's destructor never finds itself listed.
  ItemList doomed;
  doomed.swap(items_);
  doomed.clear();
}

std::vector<Menu::Item*> Menu::collectItems() const {
  std::vector<Item*> out;
  for (const std::unique_ptr<Item>& item : items_) {
    if (Menu* sub = item->getSubmenu()) {
      std::vector<Item*> inner = sub->collectItems();
      out.insert(out.end(), inner.begin(), inner.end());
    } else if (!item->isSeparator()) {
      out.push_back(item.get());
    }
  }
  return out;
}

}  // namespace ui
