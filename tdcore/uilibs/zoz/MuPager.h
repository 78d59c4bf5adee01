// zoz::MuPager: a container of pages (one child element each, normally a
// layout, each with a title) of which exactly one, the current page, is
// shown. A tabbed pager (type 0) shows a tab per page with which the user
// switches; a plain pager (any other type) is switched by the program. Every
// switch by the user and by the text action "select" is reported as code 0;
// setCurrentPage is silent.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "plat/String.h"
#include "zoz/MuContainer.h"

namespace zoz {

class MuPager : public MuContainer {
public:
  static constexpr uint32_t Tabbed = 0;
  static constexpr uint32_t Plain = 1;

  MuPager(MuElement* parent, const char* name, uint32_t type);
  // Deletes every page.
  ~MuPager() override;

  // Through muPagerFactory; added to the parent. Pages are created with the
  // pager as their parent.
  static MuPager* create(MuContainer* parent, const char* name, uint32_t type);

  // ---- Pages

  // Nothing for an element that is not a page; otherwise the title becomes a
  // copy of title when they differ, and pageTitleChanged is called.
  void setPageTitle(MuElement* page, const char* title);
  // Ignored for an index outside the pages; otherwise the page becomes
  // current, layout, currentPageChanged. No notification.
  void setCurrentPage(int index);
  // The user's switch: "isValid(i)" fails for an index outside the pages;
  // the page becomes current, layout, then code 0.
  void showPage(int index);

  int getCurrentPage() const { return current_; }
  uint32_t getType() const { return type_; }
  bool isTabbed() const { return type_ == Tabbed; }
  // The page's title (null until set).
  const char* getPageTitle(int index) const;
  // The index of the page, -1 for an element that is not one.
  int pageIndex(MuElement* page) const;
  bool isValid(int index) const { return index >= 0 && index < static_cast<int>(pages_.size()); }

  // ---- Element and container operations

  const char* typeName() const override;
  // The element dump, then "element Pager\npage %d\n".
  std::string dump() override;
  // "%d:%s\n" per page, its index and its title (empty while untitled).
  std::string dumpItems() override;
  // "select" with a decimal page index: setCurrentPage, then code 0 (also
  // for an index outside the pages). Refused while disabled or locked, for
  // another word or a null argument.
  bool action(const char* name, const char* argument) override;
  MuElement* getChild(int index) override;
  int getChildCount() override;
  // Appends the page, untitled; "element" fails for null.
  void addChild(MuElement* element) override;
  // Removes and deletes the page; "i != pages.end()" fails for an element
  // that is not one. A current page at or after it moves back by one.
  void removeChild(MuElement* element) override;
  // Every page is shown exactly when it is current.
  void layout() override;
  // Removes the pages last first; current becomes 0.
  void deleteAllChildren() override;

  // ---- Told to the back-end

  virtual void pageTitleChanged(int index);
  virtual void currentPageChanged();

private:
  struct Page {
    std::unique_ptr<MuElement> element;
    plat::String title;
  };

  uint32_t type_;
  std::vector<Page> pages_;
  int current_ = 0;
};

}  // namespace zoz
