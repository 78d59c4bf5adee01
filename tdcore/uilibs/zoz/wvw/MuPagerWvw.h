// zoz::MuPagerWvw: a pager bound to the widget set. A tabbed pager puts each
// page's widget into a sheet of a wvw::WTabSheets and takes a click on a tab
// for the user's switch; a plain pager keeps all page widgets in one
// wvw::WLayout and shows only the current one.
#pragma once

#include <memory>

#include "wvw/WLayout.h"
#include "wvw/WTabSheets.h"
#include "zoz/MuPager.h"

namespace zoz {

class MuPagerWvw : public MuPager, private wvw::WTabSheets::Callback {
public:
  MuPagerWvw(MuElement* parent, const char* name, uint32_t type);
  // Deletes the pages (their widgets leave the pager's widget first), then
  // the widget.
  ~MuPagerWvw() override;

  // The creator behind muPagerFactory.
  static MuPager* factory(MuContainer* parent, const char* name, uint32_t type);

  // The page joins the pager; its widget becomes a sheet captioned with the
  // page's name, or a child of the plain layout; the current page stays
  // selected. A page without a widget fails "!assertCommon || c" and is
  // deleted.
  void addChild(MuElement* element) override;
  // "isValid(i)" fails for an element that is not a page; the widget leaves
  // first, then the page; the tab strip follows the new current page.
  void removeChild(MuElement* element) override;
  void deleteAllChildren() override;
  // Tabbed: (0, strip height - 1), where the sheets begin; plain: (0, 0).
  Point childOffset(MuElement* child) override;
  // The pages' shown states, then the sheet margin (tabbed) or the current
  // page's size (plain).
  void layout() override;
  void pageTitleChanged(int index) override;
  // Selects the current page's sheet without taking it for the user's choice.
  void currentPageChanged() override;

  // The pager's widget: the tab sheets or the plain layout.
  wvw::WLayout& widget() { return *widget_; }
  // Null for a plain pager.
  wvw::WTabSheets* tabSheets() { return tabs_; }

private:
  // The user picked a tab: showPage. Never refuses.
  bool sheetChanging(int oldIndex, int newIndex) override;

  std::unique_ptr<wvw::WLayout> widget_;
  wvw::WTabSheets* tabs_ = nullptr;
  bool selecting_ = false;
};

}  // namespace zoz
