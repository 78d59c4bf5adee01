// ui::MenuBar: the model of the application's one menu bar. It makes the
// standard File, Edit, View, Window and Help menus on demand with translated
// captions, an About item, and keeps each menu's items in numbered sections
// with separators between non-empty sections. A subclass supplies the
// toolkit: how a top-level menu is made and how all items are listed.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/Menu.h"

namespace ui {

class MenuBar {
public:
  // The items of one top-level menu, in numbered sections.
  struct SectionGroup {
    // The top-level item's submenu.
    Menu* menu = nullptr;
    // Per section number, the entry that opens the section: its leading
    // separator, or the first item of the first non-empty section; null
    // while the section is empty.
    std::vector<Menu::Item*> sections;
  };

  // Only one bar may exist at a time (a second one is fatal).
  MenuBar();
  virtual ~MenuBar();
  MenuBar(const MenuBar&) = delete;
  MenuBar& operator=(const MenuBar&) = delete;

  // The bar, or null.
  static MenuBar* instance() { return inst_; }

  // Each refreshes the group's menu from its top-level item (made on first
  // use) and returns the group.
  virtual SectionGroup& fileGroup();
  virtual SectionGroup& editGroup();
  virtual SectionGroup& viewGroup();
  virtual SectionGroup& windowGroup();
  virtual SectionGroup& helpGroup();

  // The top-level items, made with their translated captions on first use.
  virtual Menu::Item* fileMenu();
  virtual Menu::Item* editMenu();
  virtual Menu::Item* viewMenu();
  virtual Menu::Item* windowMenu();
  virtual Menu::Item* helpMenu();

  // The About item, added to that section of the Help menu on first use.
  virtual Menu::Item* aboutItem(int section);
  // Two File menu items kept for reuse: added on first use with the caption
  // in that section.
  virtual Menu::Item* fileItemA(const char* caption, int section);
  virtual Menu::Item* fileItemB(const char* caption, int section);
  // A new File menu item each time.
  virtual Menu::Item* addFileItem(const char* caption, int section, uintptr_t extra, Menu::ActionCallback* callback);

  // A top-level item with a submenu, before `before` (null: last).
  virtual Menu::Item* createMenu(const char* caption, Menu::Item* before) = 0;
  // Every item of the bar.
  virtual std::vector<Menu::Item*> collectItems() = 0;

  // Adds an item to a section, separating it from its non-empty neighbours;
  // null when the group has no menu. A negative section counts as 0.
  Menu::Item* addToSection(SectionGroup& group, int section, const char* name, uintptr_t extra,
                           Menu::ActionCallback* callback, int flags);
  // Removes an item and the separator it leaves without a section; sets
  // *item to null. Nothing for a null item.
  void removeFromSection(SectionGroup& group, Menu::Item** item);

private:
  SectionGroup& refresh(SectionGroup& group, Menu::Item* top);
  // The section whose run of items holds item, or -1.
  int sectionOf(const SectionGroup& group, const Menu::Item* item) const;
  // The items of a section in menu order, its leading separator included.
  std::vector<Menu::Item*> sectionItems(const SectionGroup& group, int section) const;
  int nextNonEmpty(const SectionGroup& group, int section) const;

  static MenuBar* inst_;

  Menu::Item* fileMenu_ = nullptr;
  Menu::Item* editMenu_ = nullptr;
  Menu::Item* viewMenu_ = nullptr;
  Menu::Item* windowMenu_ = nullptr;
  Menu::Item* helpMenu_ = nullptr;
  Menu::Item* aboutItem_ = nullptr;
  Menu::Item* fileItemA_ = nullptr;
  Menu::Item* fileItemB_ = nullptr;
  SectionGroup fileGroup_;
  SectionGroup editGroup_;
  SectionGroup viewGroup_;
  SectionGroup windowGroup_;
  SectionGroup helpGroup_;
};

}  // namespace ui
