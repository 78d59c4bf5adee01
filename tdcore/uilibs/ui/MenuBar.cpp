/*
 * Makes the bar's standard menus lazily and keeps each menu's items in numbered sections. The
 * single instance registers itself in inst_. Each menu getter creates its top-level item once
 * through the subclass's createMenu, and each group getter re-reads that item's submenu.
 * addToSection and removeFromSection keep the entries matched to menu order: the first non-empty
 * section opens with a real item and each later non-empty one with a separator.
 */
#include "ui/MenuBar.h"

#include <algorithm>

#include "loc/Localize.h"
#include "plat/Exception.h"
#include "ui/UiCatalogue.h"

namespace ui {

MenuBar* MenuBar::inst_ = nullptr;

MenuBar::MenuBar() {
  registerTranslations();
  PLAT_ASSERT(!inst_);
  inst_ = this;
}

MenuBar::~MenuBar() { inst_ = nullptr; }

// ---- The standard menus

// The captions are looked up only by the first, creating call (so a missing
// translation is reported once).

Menu::Item* MenuBar::fileMenu() {
  if (!fileMenu_)
    fileMenu_ = createMenu(LOC_TR("ui_menu_file"), nullptr);
  return fileMenu_;
}

Menu::Item* MenuBar::editMenu() {
  if (!editMenu_)
    editMenu_ = createMenu(LOC_TR("ui_menu_edit"), nullptr);
  return editMenu_;
}

Menu::Item* MenuBar::viewMenu() {
  if (!viewMenu_)
    viewMenu_ = createMenu(LOC_TR("ui_menu_view"), nullptr);
  return viewMenu_;
}

Menu::Item* MenuBar::windowMenu() {
  if (!windowMenu_)
    windowMenu_ = createMenu(LOC_TR("ui_menu_window"), nullptr);
  return windowMenu_;
}

Menu::Item* MenuBar::helpMenu() {
  if (!helpMenu_)
    helpMenu_ = createMenu(LOC_TR("ui_menu_help"), nullptr);
  return helpMenu_;
}

Menu::Item* MenuBar::aboutItem(int section) {
  if (!aboutItem_) {
    const char* caption = LOC_TR("ui_menu_about");
    // aboutItem_ stays null when the Help group has no menu, so a later call tries again.
    aboutItem_ = addToSection(helpGroup(), section, caption, 0, nullptr, 0);
  }
  return aboutItem_;
}

Menu::Item* MenuBar::fileItemA(const char* caption, int section) {
  if (!fileItemA_)
    fileItemA_ = addToSection(fileGroup(), section, caption, 0, nullptr, 0);
  return fileItemA_;
}

Menu::Item* MenuBar::fileItemB(const char* caption, int section) {
  if (!fileItemB_)
    fileItemB_ = addToSection(fileGroup(), section, caption, 0, nullptr, 0);
  return fileItemB_;
}

Menu::Item* MenuBar::addFileItem(const char* caption, int section, uintptr_t extra, Menu::ActionCallback* callback) {
  return addToSection(fileGroup(), section, caption, extra, callback, 0);
}

// ---- Section groups

MenuBar::SectionGroup& MenuBar::refresh(SectionGroup& group, Menu::Item* top) {
  // A null top item gives a null menu, and addToSection then adds nothing.
  group.menu = top ? top->getSubmenu() : nullptr;
  return group;
}

MenuBar::SectionGroup& MenuBar::fileGroup() { return refresh(fileGroup_, fileMenu()); }

MenuBar::SectionGroup& MenuBar::editGroup() { return refresh(editGroup_, editMenu()); }

MenuBar::SectionGroup& MenuBar::viewGroup() { return refresh(viewGroup_, viewMenu()); }

MenuBar::SectionGroup& MenuBar::windowGroup() { return refresh(windowGroup_, windowMenu()); }

MenuBar::SectionGroup& MenuBar::helpGroup() { return refresh(helpGroup_, helpMenu()); }

int MenuBar::nextNonEmpty(const SectionGroup& group, int section) const {
  for (size_t i = static_cast<size_t>(section) + 1; i < group.sections.size(); i++) {
    if (group.sections[i])
      return static_cast<int>(i);
  }
  return -1;
}

std::vector<Menu::Item*> MenuBar::sectionItems(const SectionGroup& group, int section) const {
  std::vector<Menu::Item*> out;
  Menu::Item* entry = group.sections[static_cast<size_t>(section)];
  if (!entry || !group.menu)
    return out;
  int next = nextNonEmpty(group, section);
  Menu::Item* end = next >= 0 ? group.sections[static_cast<size_t>(next)] : nullptr;
  bool inside = false;
  // Collects from the section's entry up to, not including, the next non-empty section's entry, or
  // to the menu's end. E.g. entries {A, null, S2} over menu A B S2 C give section 0 = A B and
  // section 2 = S2 C.
  for (const auto& item : group.menu->items()) {
    if (item.get() == entry)
      inside = true;
    else if (item.get() == end)
      break;
    if (inside)
      out.push_back(item.get());
  }
  return out;
}

int MenuBar::sectionOf(const SectionGroup& group, const Menu::Item* item) const {
  for (size_t s = 0; s < group.sections.size(); s++) {
    std::vector<Menu::Item*> items = sectionItems(group, static_cast<int>(s));
    if (std::find(items.begin(), items.end(), item) != items.end())
      return static_cast<int>(s);
  }
  return -1;
}

Menu::Item* MenuBar::addToSection(SectionGroup& group, int section, const char* name, uintptr_t extra,
                                  Menu::ActionCallback* callback, int flags) {
  if (!group.menu)
    return nullptr;
  // A negative section becomes 0, and the vector grows with null (empty) slots up to it: section 3
  // on two slots adds slots 2 and 3.
  section = std::max(section, 0);
  std::vector<Menu::Item*>& entries = group.sections;
  if (entries.size() < static_cast<size_t>(section) + 1)
    entries.resize(static_cast<size_t>(section) + 1, nullptr);
  const size_t s = static_cast<size_t>(section);
  // The section the new item goes in front of, if any.
  const int later = nextNonEmpty(group, section);
  // Read lazily because the separator branch below can replace the later section's entry, and the
  // new item must then go before that separator.
  auto insertionPoint = [&]() -> Menu::Item* { return later >= 0 ? entries[static_cast<size_t>(later)] : nullptr; };

  if (!entries[s]) {
    // An empty section gets its own separator only when a non-empty section precedes it; as the
    // first non-empty section, it opens with its own item instead.
    bool earlier = std::any_of(entries.begin(), entries.begin() + section, [](Menu::Item* e) { return e; });
    if (earlier) {
      entries[s] = group.menu->addItem(nullptr, 0, insertionPoint(), nullptr, 0);
    } else if (later >= 0) {
      // The later section no longer comes first: it starts with a separator now.
      entries[static_cast<size_t>(later)] = group.menu->addItem(nullptr, 0, insertionPoint(), nullptr, 0);
    }
  }
  Menu::Item* item = group.menu->addItem(name, extra, insertionPoint(), callback, flags);
  // Only the first non-empty section is still unset here, so its new item becomes its entry.
  if (!entries[s])
    entries[s] = item;
  return item;
}

void MenuBar::removeFromSection(SectionGroup& group, Menu::Item** item) {
  if (!item || !*item)
    return;
  Menu::Item* doomed = *item;
  // Cached references must not outlive the item.
  for (Menu::Item** cached : {&aboutItem_, &fileItemA_, &fileItemB_}) {
    if (*cached == doomed)
      *cached = nullptr;
  }
  if (!group.menu)
    return;
  const int section = sectionOf(group, doomed);
  if (section >= 0) {
    std::vector<Menu::Item*>& entries = group.sections;
    const size_t s = static_cast<size_t>(section);
    std::vector<Menu::Item*> members = sectionItems(group, section);
    bool earlier = std::any_of(entries.begin(), entries.begin() + section, [](Menu::Item* e) { return e; });
    // The first non-empty section loses its opening item: the next item takes over. If there was
    // none, the following section comes first, its separator goes, and its second item becomes its
    // entry.
    if (!earlier && entries[s] == doomed) {
      entries[s] = members.size() > 1 ? members[1] : nullptr;
      const int later = nextNonEmpty(group, section);
      if (!entries[s] && later >= 0) {
        // The later section comes first now: its separator goes.
        std::vector<Menu::Item*> next = sectionItems(group, later);
        Menu::Item* separator = next.front();
        entries[static_cast<size_t>(later)] = next.size() > 1 ? next[1] : nullptr;
        group.menu->removeItem(&separator);
      }
    } else if (earlier && members.size() == 2 && members[1] == doomed) {
      entries[s] = nullptr;
      Menu::Item* separator = members[0];
      group.menu->removeItem(&separator);
    } else if (entries[s] == doomed) {
      // A section's own separator taken away: the rest of the section is
      // still its run of items.
      entries[s] = members.size() > 1 ? members[1] : nullptr;
    }
  }
  group.menu->removeItem(item);
}

}  // namespace ui
