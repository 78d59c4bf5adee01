/*
 * Builds a hidden root menu with one item per requested entry bit and maps a chosen item back to
 * that entry's action code for the callback.
 */
#include "wvw/WEditMenu.h"

#include "loc/Localize.h"
#include "tdutil/TdutilCatalogue.h"
#include "wvw/WRootMenu.h"

namespace wvw {

WEditMenu::WEditMenu(Callback* callback, int entries)
    : callback_(callback), rootMenu_(std::make_unique<WRootMenu>(false, nullptr, true, nullptr)) {
  // The utility catalogue holds the entries' captions; it registers itself
  // before main, and this call keeps it in every program that has the menu.
  tdutil::registerTranslations();
  rootMenu_->setVisible(false);
  // This object becomes the root menu's key handler; activated below is its WInputHandler
  // override.
  rootMenu_->setKeyHandler(this);
  if (entries & kCopy)
    copyItem_ = std::make_unique<WMenuItem>(
        rootMenu_.get(), loc::translate("tdutil_editmenu_copy", "tdcore/uilibs/wvw/WEditMenu", 17, false), nullptr,
        false);
  if (entries & kPaste)
    pasteItem_ = std::make_unique<WMenuItem>(
        rootMenu_.get(), loc::translate("tdutil_editmenu_paste", "tdcore/uilibs/wvw/WEditMenu", 19, false), nullptr,
        false);
  if (entries & kSelectAll)
    selectAllItem_ = std::make_unique<WMenuItem>(
        rootMenu_.get(), loc::translate("tdutil_editmenu_select_all", "tdcore/uilibs/wvw/WEditMenu", 21, false),
        nullptr, false);
}

WEditMenu::~WEditMenu() = default;

std::unique_ptr<EditMenuView> WEditMenu::makeMenu(EditMenuCallback* callback, int entries) {
  return std::make_unique<WEditMenu>(callback, entries);
}

void WEditMenu::show(bool show, const rfb::Point& pos, Widget* owner) { rootMenu_->popup(show, &pos, owner); }

bool WEditMenu::activated(Widget* item) {
  // A null item, or one that matches none of the three entries, leaves action at 0. Nothing is
  // reported then, but the menu is still closed.
  int action = 0;
  if (item && item == copyItem_.get())
    action = kCopy;
  else if (item && item == pasteItem_.get())
    action = kPaste;
  else if (item && item == selectAllItem_.get())
    action = kSelectAll;
  if (action && callback_)
    callback_->editMenuAction(action);
  rootMenu_->popup(false, nullptr, nullptr);
  return false;
}

}  // namespace wvw
