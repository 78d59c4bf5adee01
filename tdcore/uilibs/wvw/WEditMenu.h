// wvw::WEditMenu: the right-click popup of text widgets with up to three
// entries, Copy, Paste and Select All, shown as a root menu at the pointer.
// The chosen entry comes back to the owning widget through its callback; the
// popup closes after the callback ran. Text widgets that cannot name this
// class reach it through the edit-menu factory, whose first value is makeMenu.
#pragma once

#include <memory>

#include "wvw/EditMenuView.h"
#include "wvw/WInputHandler.h"

namespace wvw {

class WMenuItem;
class WRootMenu;

class WEditMenu : public WInputHandler, public EditMenuView {
public:
  // Told which entry was chosen: kCopy, kPaste or kSelectAll.
  using Callback = EditMenuCallback;
  static constexpr int kCopy = EditMenuCallback::kCopy;
  static constexpr int kPaste = EditMenuCallback::kPaste;
  static constexpr int kSelectAll = EditMenuCallback::kSelectAll;

  // One entry for each bit set in entries, in the order copy, paste, select
  // all, with their translated captions.
  WEditMenu(Callback* callback, int entries);
  ~WEditMenu() override;

  // The menu of a text widget, as the edit-menu factory makes it.
  static std::unique_ptr<EditMenuView> makeMenu(EditMenuCallback* callback, int entries);
  WEditMenu(const WEditMenu&) = delete;
  WEditMenu& operator=(const WEditMenu&) = delete;

  // With show, opens the menu at pos in owner's coordinates; else closes it.
  void show(bool show, const rfb::Point& pos, Widget* owner) override;
  // An entry was chosen: its action goes to the callback, then the menu
  // closes. Answers false.
  bool activated(Widget* item) override;

  WRootMenu* rootMenu() const { return rootMenu_.get(); }
  WMenuItem* copyItem() const { return copyItem_.get(); }
  WMenuItem* pasteItem() const { return pasteItem_.get(); }
  WMenuItem* selectAllItem() const { return selectAllItem_.get(); }

private:
  Callback* callback_;
  std::unique_ptr<WRootMenu> rootMenu_;
  std::unique_ptr<WMenuItem> copyItem_;
  std::unique_ptr<WMenuItem> pasteItem_;
  std::unique_ptr<WMenuItem> selectAllItem_;
};

}  // namespace wvw
