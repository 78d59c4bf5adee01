/*
 * Binds a pager to one widget chosen at construction: tab sheets for a tabbed pager, otherwise a
 * plain WLayout. tabs_ points into widget_ and is null for the plain kind, and every method
 * branches on it. Pages and sheets share indices, so adding, removing and deleting keep the two
 * lists in step. currentPageChanged pushes the current page to the tab strip under selecting_, so
 * the resulting sheetChanging call is not taken for a user's click.
 */
#include "zoz/wvw/MuPagerWvw.h"

#include "plat/Exception.h"
#include "zoz/Zoz.h"
#include "zoz/wvw/MuCommonWvw.h"
#include "zoz/wvw/MuSettingScope.h"

namespace zoz {

namespace {

// The sheet margin of a tabbed pager: half a millimetre plus the frame inset.
int sheetMargin() { return Zoz::scale(4) + Zoz::metric(Zoz::FrameInset); }

}  // namespace

MuPagerWvw::MuPagerWvw(MuElement* parent, const char* name, uint32_t type)
    : MuPager(parent, name, type) {
  if (isTabbed()) {
    auto tabs = std::make_unique<wvw::WTabSheets>();
    // tabs_ is taken before the move; widget_ then owns the sheets and tabs_ only borrows them.
    tabs_ = tabs.get();
    widget_ = std::move(tabs);
  } else {
    widget_ = std::make_unique<wvw::WLayout>(true);
  }
  setCommon(std::make_unique<MuCommonWvw>(this, widget_.get()));
  if (tabs_)
    tabs_->addCallback(this);
}

// The pager's own version runs, so sheets or layout children are removed before the base deletes
// the pages.
MuPagerWvw::~MuPagerWvw() { MuPagerWvw::deleteAllChildren(); }

MuPager* MuPagerWvw::factory(MuContainer* parent, const char* name, uint32_t type) {
  return std::make_unique<MuPagerWvw>(parent, name, type).release();
}

void MuPagerWvw::addChild(MuElement* element) {
  PLAT_ASSERT_THROW(element);
  // A page without a widget is refused before it is entered, so that pages
  // and sheets stay in step; the element, handed over, goes.
  std::unique_ptr<MuElement> handedOver(element);
  // If getWidget throws here, handedOver still owns the element and deletes it.
  wvw::Widget* w = MuCommonWvw::getWidget(element, true);
  MuPager::addChild(handedOver.release());
  if (tabs_) {
    const char* caption = element->getName();
    // A page with no name gets an empty caption.
    tabs_->addSheet(caption ? caption : "", w, -1);
  } else {
    widget_->addChild(w, nullptr);
  }
  currentPageChanged();
  layout();
}

void MuPagerWvw::removeChild(MuElement* element) {
  // The index is taken before the base forgets the page, because the sheet is removed by that
  // index.
  const int i = pageIndex(element);
  PLAT_ASSERT_THROW(isValid(i));
  if (tabs_)
    tabs_->removeSheet(i);
  else
    widget_->removeChild(MuCommonWvw::getWidget(element, true));
  MuPager::removeChild(element);
  layout();
  currentPageChanged();
}

void MuPagerWvw::deleteAllChildren() {
  // The loop runs from the last page down, so each index removed is still valid and does not shift
  // the ones still to come.
  for (int i = getChildCount() - 1; i >= 0; i--) {
    if (tabs_)
      tabs_->removeSheet(i);
    else
      MuCommonWvw::removeWidget(*widget_, getChild(i));
  }
  MuPager::deleteAllChildren();
}

Point MuPagerWvw::childOffset(MuElement*) {
  return tabs_ ? Point(0, tabs_->stripHeight() - 1) : Point(0, 0);
}

void MuPagerWvw::layout() {
  MuPager::layout();
  // With no pages there is no current child to size.
  if (getChildCount() == 0)
    return;
  if (tabs_)
    tabs_->setSheetMargin(static_cast<rfb::u32>(sheetMargin()));
  else
    getChild(getCurrentPage())->setSize(getSize());
}

void MuPagerWvw::pageTitleChanged(int index) {
  if (!tabs_)
    return;
  const char* title = getPageTitle(index);
  // A null title becomes an empty caption.
  tabs_->setTabCaption(index, title ? title : "");
}

void MuPagerWvw::currentPageChanged() {
  if (!tabs_ || getChildCount() == 0)
    return;
  MuSettingScope scope(selecting_);
  tabs_->selectSheet(getCurrentPage());
}

bool MuPagerWvw::sheetChanging(int, int newIndex) {
  // Our own selectSheet calls come back here while selecting_ is up and pass without showPage; an
  // invalid index is also let through.
  if (selecting_ || !isValid(newIndex))
    return true;
  showPage(newIndex);
  return true;
}

}  // namespace zoz
