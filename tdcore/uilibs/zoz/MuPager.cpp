/*
 * Keeps the pages as owned elements with titles in pages_, with current_ indexing the shown one.
 * setCurrentPage and showPage both set current_ and call layout, which shows only that page. They
 * differ in what follows: the back-end hook for the program's switch, code 0 for the user's.
 * Removal keeps current_ pointing at a valid slot, and the back-end is told of changes through the
 * two empty virtual hooks at the end.
 */
#include "zoz/MuPager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "plat/Exception.h"
#include "plat/StrUtil.h"
#include "zoz/Zoz.h"

namespace zoz {

MuPager::MuPager(MuElement* parent, const char* name, uint32_t type)
    : MuContainer(parent, name), type_(type) {}

// Called qualified in the body, so the pages are deleted while the pager is still a whole MuPager,
// before pages_ and the base are destroyed.
MuPager::~MuPager() { MuPager::deleteAllChildren(); }

MuPager* MuPager::create(MuContainer* parent, const char* name, uint32_t type) {
  MuPager* pager = requireHook(muPagerFactory, "muPagerFactory")(parent, name, type);
  return MuContainer::adopt(parent, pager);
}

void MuPager::setPageTitle(MuElement* page, const char* title) {
  const int i = pageIndex(page);
  if (i < 0)
    return;
  plat::String& stored = pages_[static_cast<size_t>(i)].title;
  if (plat::strCompare(stored.get(), title) != 0)
    stored = plat::String::copy(title);
  // Called even when the stored title already matched.
  pageTitleChanged(i);
}

void MuPager::setCurrentPage(int index) {
  if (!isValid(index))
    return;
  current_ = index;
  layout();
  currentPageChanged();
}

void MuPager::showPage(int index) {
  const int i = index;
  PLAT_ASSERT_THROW(isValid(i));
  current_ = index;
  layout();
  // Unlike setCurrentPage, this sends code 0 (kNotifyChanged) and does not call
  // currentPageChanged.
  notify(this, 0);
}

const char* MuPager::getPageTitle(int index) const {
  return isValid(index) ? pages_[static_cast<size_t>(index)].title.get() : nullptr;
}

int MuPager::pageIndex(MuElement* page) const {
  auto i = findEntryIn(pages_, page);
  return i == pages_.end() ? -1 : static_cast<int>(i - pages_.begin());
}

const char* MuPager::typeName() const { return "pager"; }

std::string MuPager::dump() {
  std::string out = MuElement::dump();
  dumpf(out, "element Pager\npage %d\n", current_);
  return out;
}

std::string MuPager::dumpItems() {
  std::string out;
  for (size_t i = 0; i < pages_.size(); i++) {
    dumpf(out, "%d:", static_cast<int>(i));
    out += pages_[i].title.c_str();
    out += '\n';
  }
  return out;
}

bool MuPager::action(const char* name, const char* argument) {
  if (getFlags() != 0 || !name || strcmp(name, "select") != 0 || !argument)
    return false;
  // atoi gives 0 for non-numeric text, so "select" with "abc" picks page 0 when there is one.
  // "select" with "5" on three pages changes nothing, yet code 0 is still sent.
  setCurrentPage(atoi(argument));
  notify(this, 0);
  return true;
}

MuElement* MuPager::getChild(int index) { return entryAt(pages_, index); }

int MuPager::getChildCount() { return static_cast<int>(pages_.size()); }

void MuPager::addChild(MuElement* element) {
  PLAT_ASSERT_THROW(element);
  pages_.push_back(Page{std::unique_ptr<MuElement>(element), plat::String()});
  sizeHintsChanged();
}

void MuPager::removeChild(MuElement* element) {
  auto i = findEntryIn(pages_, element);
  const auto& pages = pages_;
  PLAT_ASSERT_THROW(i != pages.end());
  const int index = static_cast<int>(i - pages_.begin());
  // With pages 0-3 and page 2 current, removing page 1 or page 2 makes 1 current, removing page 3
  // leaves 2, and removing page 0 while 0 is current stays at 0.
  if (current_ >= index)
    current_ = std::max(0, current_ - 1);
  // The entry leaves the list before the element goes, so that nothing
  // reaches a half-deleted page through the pager.
  std::unique_ptr<MuElement> gone = std::move(i->element);
  pages_.erase(i);
  gone.reset();
  sizeHintsChanged();
}

void MuPager::layout() {
  for (size_t i = 0; i < pages_.size(); i++)
    pages_[i].element->setShown(static_cast<int>(i) == current_);
}

void MuPager::deleteAllChildren() {
  eraseAllEntries(pages_);
  current_ = 0;
}

// Empty hooks for a back-end to override.
void MuPager::pageTitleChanged(int) {}

void MuPager::currentPageChanged() {}

}  // namespace zoz
