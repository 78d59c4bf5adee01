// wvw::WMenu: a vertical list of rows that pops up over a window, wrapping
// into columns when it is taller than the screen; wvw::WMenuItem: one row,
// with a caption and its mnemonic, an accelerator text or a submenu arrow, an
// optional check mark, or a separator. How a menu is shown and how a submenu
// is made is left to a subclass (WRootMenu).
#pragma once

#include <memory>
#include <vector>

#include "wvw/WButton.h"
#include "wvw/WLabel.h"
#include "wvw/WLabelWithMnemonic.h"
#include "wvw/WidgetStyle.h"

namespace wvw {

class WMenuItem;

class WMenu : public WLayout {
public:
  // Rows start this far from the menu's edges, and columns are this far apart.
  static constexpr int kMargin = 4;

  // checkColumn: rows keep a column for a check mark at their left.
  // showMnemonics: captions underline their mnemonic letter.
  WMenu(bool checkColumn, bool showMnemonics, WMenu* parentMenu);
  ~WMenu() override;

  // Shows the menu at pos (relative to relativeTo when given) or hides it.
  virtual void popup(bool show, const Point* pos, Widget* relativeTo) = 0;
  // A new, empty submenu of this menu.
  virtual std::unique_ptr<WMenu> createSubmenu() = 0;

  // Inserts the row before `before` (at the end when before is null or not a
  // row) and relayouts.
  void addItem(WMenuItem* item, WMenuItem* before);
  void removeItem(WMenuItem* item);
  // Highlights the row (null: none).
  void setCurrent(WMenuItem* item);
  WMenuItem* getCurrent() const { return current_; }
  // Activates the first enabled row whose accelerator is code; false when
  // there is none.
  bool handleAccelerator(rfb::u32 code);
  // Moves the highlight to the next (or previous) row that has a caption and
  // is enabled, wrapping around.
  void moveSelection(bool forward);
  // Places the rows in columns and takes the size they need.
  void relayout();

  void setMaxHeight(int h) { maxHeight_ = h; }
  int getMaxHeight() const { return maxHeight_; }
  void setMinWidth(int w) { minWidth_ = w; }
  int getMinWidth() const { return minWidth_; }
  bool hasCheckColumn() const { return checkColumn_; }
  bool showsMnemonics() const { return showMnemonics_; }
  WMenu* getParentMenu() const { return parentMenu_; }
  const std::vector<WMenuItem*>& items() const { return items_; }
  // The style of the highlighted row.
  WidgetStyle* highlightStyle() { return &highlightStyle_; }

  // ---- Widget operations

  // Accelerators and mnemonics, Return, Escape, Up, Down, Left and Right.
  bool keyEvent(rfb::u32 keysym, bool down, Widget* target) override;
  // Shown: the first row is highlighted and the rows are laid out.
  bool attached(Widget* target) override;
  void styleChanged() override;
  void paint(rfb::WritablePixelBuffer& pb) override;

private:
  // Places the rows with the given column width; returns the column count.
  int layoutColumns(int columnWidth);
  void buildHighlightStyle();

  WMenu* parentMenu_;
  std::vector<WMenuItem*> items_;
  WMenuItem* current_ = nullptr;
  int maxHeight_ = 0;
  int minWidth_ = 0;
  WidgetStyle highlightStyle_;
  bool checkColumn_;
  bool showMnemonics_;
};

class WMenuItem : public WButton {
public:
  // Width of the check-mark column, and the size of the submenu arrow.
  static constexpr int kCheckColumnWidth = 10;
  static constexpr int kArrowSize = 11;

  // A row of menu inserted before `before`; a null caption makes a separator.
  // withSubmenu asks the menu for a submenu, which the row owns.
  WMenuItem(WMenu* menu, const char* caption, WMenuItem* before, bool withSubmenu);
  ~WMenuItem() override;

  // New caption text ('&' marks the mnemonic).
  void setCaption(const char* caption);
  // A key code with modifier bits (0: none); shown as its shortcut text.
  void setAccelerator(rfb::u32 code);
  rfb::u32 getAccelerator() const { return accelerator_; }
  void setChecked(bool checked);
  bool isChecked() const { return checked_; }
  // Opens or closes the submenu at the row's right edge; false when there is
  // none or it already was in that state.
  bool openSubmenu(bool open);

  bool isSeparator() const { return caption_.getText() == nullptr; }
  WMenu* getMenu() const { return menu_; }
  WMenu* getSubmenu() const { return submenu_.get(); }
  WLabelWithMnemonic& caption() { return caption_; }
  WLabel& acceleratorLabel() { return acceleratorLabel_; }
  WArrow& arrow() { return arrow_; }

  // ---- Widget operations

  bool activated(Widget* target) override;
  bool changed(Widget* target) override;
  bool detached(Widget* target) override;
  bool sizeChanged(Widget* target) override;
  void paint(rfb::WritablePixelBuffer& pb) override;
  Size preferredSize() override;
  // Rows never take the focus.
  bool acceptsFocus() override;
  bool pointerMove(const Point& pos, Widget* target) override;

private:
  friend class WMenu;

  // The caption and the right-hand part as children (rows with a caption).
  void addParts();
  void placeParts();
  Widget* rightPart();

  WMenu* menu_;
  WLabelWithMnemonic caption_;
  WLabel acceleratorLabel_;
  WArrow arrow_;
  std::unique_ptr<WMenu> submenu_;
  rfb::u32 accelerator_ = 0;
  bool checked_ = false;
};

}  // namespace wvw
