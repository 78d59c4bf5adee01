// wvw::WMenuBar: the strip of menu titles at the top of a window. Each title
// (WMenuBar::Menu) is a button that owns a drop-down root menu and opens it
// under itself. The bar moves between titles with Left and Right, switches
// the open drop-down when the pointer slides onto another title, and
// resolves Alt+mnemonic and the rows' accelerators for the whole bar.
#pragma once

#include <memory>
#include <vector>

#include "wvw/WButton.h"
#include "wvw/WLabelWithMnemonic.h"
#include "wvw/WRootMenu.h"

namespace wvw {

class WMenuBar : public WLayout {
public:
  // One title: its caption at (3, 3) and its drop-down, open while shown.
  class Menu : public WButton {
  public:
    static constexpr int kMargin = 3;

    Menu(WMenuBar* bar, const char* caption);
    // Destroys the drop-down, which closes it.
    ~Menu() override;

    // Opens the drop-down with its top-left corner at the title's
    // bottom-left corner, or closes it; repaints the title.
    void showDropDown(bool show);
    bool isOpen() const { return dropDown_.isAttached(); }
    // Alt with the caption's mnemonic opens the closed drop-down; any other
    // code goes to the rows' accelerators.
    bool matchShortcut(rfb::u32 code);

    WRootMenu& dropDown() { return dropDown_; }
    WLabelWithMnemonic& caption() { return caption_; }
    WMenuBar* bar() const { return bar_; }

    // A click, Return or space toggles the drop-down.
    bool activated(Widget* target) override;
    // The drop-down closed: repaints.
    bool detached(Widget* target) override;
    bool enabledChanged(Widget* target) override;
    // A bevel while open (pressed: shades swapped), then the caption.
    void paint(rfb::WritablePixelBuffer& pb) override;

  private:
    WMenuBar* bar_;
    WLabelWithMnemonic caption_;
    WRootMenu dropDown_;
  };

  WMenuBar();
  // Deletes every title.
  ~WMenuBar() override;

  // A new title before `before` (null: last); the caller fills its drop-down.
  Menu* addMenu(const char* caption, Widget* before);
  // The keysym with the modifiers the tree reports held, offered to each
  // title in order; true when one took it.
  bool handleAccelerator(rfb::u32 keysym);
  // The titles, left to right.
  std::vector<Menu*> menus() const;
  // The title whose drop-down is open, or null.
  Menu* openMenu() const;

  // Left and Right move between the titles.
  bool keyEvent(rfb::u32 keysym, bool down, Widget* target) override;
  bool sizeChanged(Widget* target) override;
  // The titles' bounding box, 2 pixels higher.
  Size preferredSize() override;
  bool acceptsFocus() override;
  // With a drop-down open, the pointer on another title opens that one.
  bool pointerMove(const Point& pos, Widget* target) override;

private:
  // The titles side by side from the left, in child order.
  void relayout();

  std::vector<std::unique_ptr<Menu>> titles_;
};

}  // namespace wvw
