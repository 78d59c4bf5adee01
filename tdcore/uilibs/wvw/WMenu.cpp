/*
 * Menus and their rows: a WMenu keeps its rows in items_ in the same order as its layout children,
 * and addItem and removeItem keep both lists in step and relayout. The highlighted row is marked
 * by swapping its style to highlightStyle_, which is rebuilt whenever the menu's style changes. A
 * menu and its rows point at each other: a row removes itself from its menu when destroyed, and a
 * destroyed menu clears its rows' back pointers so they do not call into it. Keys try accelerators
 * and mnemonics first, then navigation.
 */
#include "wvw/WMenu.h"

#include <X11/keysym.h>

#include <algorithm>

#include "rfb/Graphics.h"
#include "rfb/Keysyms.h"
#include "wvw/WCheckBox.h"

namespace wvw {

namespace {

// Only ASCII capitals are folded, so 'Q' and 'q' match the same mnemonic; other keysyms pass
// through unchanged.
rfb::u32 lowerLetter(rfb::u32 c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// Separators and disabled rows are skipped when the highlight moves.
bool selectable(const WMenuItem* row) { return !row->isSeparator() && row->isEnabled(); }

}  // namespace

// ---- WMenu

WMenu::WMenu(bool checkColumn, bool showMnemonics, WMenu* parentMenu)
    : WLayout(true), parentMenu_(parentMenu), checkColumn_(checkColumn), showMnemonics_(showMnemonics) {
  // With rows starting at kMargin and this right and bottom padding, the preferred size leaves a
  // kMargin border on all four sides.
  setPadding(kMargin, kMargin);
  buildHighlightStyle();
}

WMenu::~WMenu() {
  // A row that outlives its menu then neither calls removeItem on it from its destructor nor reads
  // its check-column setting.
  for (WMenuItem* row : items_)
    row->menu_ = nullptr;
}

void WMenu::buildHighlightStyle() {
  // A full copy of the menu's style, so a highlighted row differs only in the three colours set
  // below; it goes stale unless rebuilt when the style changes.
  highlightStyle_ = *getStyle();
  const plat::Color text = highlightStyle_.colours[WidgetStyle::kSelectionText];
  const plat::Color back = highlightStyle_.colours[WidgetStyle::kSelectionBg];
  highlightStyle_.colours[WidgetStyle::kText] = text;
  highlightStyle_.colours[WidgetStyle::kDisabledContentBg] = back;
  highlightStyle_.colours[WidgetStyle::kBackground] = back;
}

void WMenu::addItem(WMenuItem* item, WMenuItem* before) {
  // A row that is already listed is taken out first, so it is never listed twice and addItem can
  // move it.
  const auto old = std::find(items_.begin(), items_.end(), item);
  if (old != items_.end()) {
    items_.erase(old);
    removeChild(item);
  }
  auto at = std::find(items_.begin(), items_.end(), before);
  items_.insert(at, item);
  // When before is not a row, the layout gets null and puts the row on top, matching its place at
  // the end of items_.
  addChild(item, at == items_.end() ? nullptr : before);
  relayout();
}

void WMenu::removeItem(WMenuItem* item) {
  // The highlight pointer is cleared directly so it never names a row that is no longer listed.
  if (current_ == item)
    current_ = nullptr;
  const auto at = std::find(items_.begin(), items_.end(), item);
  if (at != items_.end()) {
    items_.erase(at);
    removeChild(item);
  }
  if (item && item->menu_ == this)
    item->menu_ = nullptr;
  relayout();
}

void WMenu::setCurrent(WMenuItem* item) {
  // The previous row gets its normal style back first; changed() lets each row react, and a row
  // that is no longer current closes its submenu.
  WMenuItem* previous = current_;
  current_ = item;
  if (previous) {
    previous->setStyle(nullptr);
    previous->changed(previous);
  }
  if (item) {
    item->setStyle(&highlightStyle_);
    item->changed(item);
  }
}

bool WMenu::handleAccelerator(rfb::u32 code) {
  for (WMenuItem* row : items_) {
    // The first enabled row in list order wins when several share a code.
    if (row->isEnabled() && row->accelerator_ == code) {
      row->activated(row);
      return true;
    }
  }
  return false;
}

void WMenu::moveSelection(bool forward) {
  const int n = static_cast<int>(items_.size());
  if (n == 0)
    return;
  // Without a current row the search starts just outside the list and looks
  // at every row; from a current row it looks at every other row.
  const auto found = std::find(items_.begin(), items_.end(), current_);
  const bool none = found == items_.end();
  // Example with 4 rows and a row at index 2, moving up: start 2, 3 steps, i = 1, 0, then ((-1 %
  // 4) + 4) % 4 = 3; with no row, moving down, start -1 and 4 steps visit 0 to 3.
  const int start = none ? (forward ? -1 : n) : static_cast<int>(found - items_.begin());
  const int steps = none ? n : n - 1;
  for (int step = 1; step <= steps; step++) {
    const int i = ((forward ? start + step : start - step) % n + n) % n;
    WMenuItem* row = items_[static_cast<size_t>(i)];
    if (selectable(row)) {
      setCurrent(row);
      return;
    }
  }
}

int WMenu::layoutColumns(int columnWidth) {
  int x = kMargin;
  int y = kMargin;
  int columns = 1;
  for (WMenuItem* row : items_) {
    const int h = row->preferredSize().y;
    int rowY = y;
    // A row starts a new column only when a maximum height is set and the row would overflow it;
    // the first row of a column always stays, so a row taller than the limit still gets placed.
    if (maxHeight_ == 0 || y == kMargin || y + h <= maxHeight_) {
      y += h;
    } else {
      columns++;
      x += columnWidth + kMargin;
      rowY = kMargin;
      y = kMargin + h;
    }
    setChildRect(row, Rect(x, rowY, x + columnWidth, rowY + h));
  }
  return columns;
}

void WMenu::relayout() {
  int widest = 0;
  for (WMenuItem* row : items_)
    widest = std::max(widest, row->preferredSize().x);
  // The first pass counts the columns; only the row heights decide the breaks, so the second pass
  // keeps the same count and just narrows the columns to share minWidth, e.g. minWidth 200, 2
  // columns, widest 60: (204 / 2) - 4 = 98.
  const int columns = layoutColumns(std::max(minWidth_, widest));
  if (columns != 1)
    layoutColumns(std::max((minWidth_ + kMargin) / columns - kMargin, widest));
  // The layout's preferred size is the rows' bounding box plus the kMargin padding.
  resize(preferredSize());
}

bool WMenu::keyEvent(rfb::u32 keysym, bool down, Widget* target) {
  if (!down)
    return WLayout::keyEvent(keysym, down, target);
  const rfb::u32 key = lowerLetter(keysym);
  for (WMenuItem* row : items_) {
    if (!row->isEnabled())
      continue;
    const rfb::u32 mnemonic = lowerLetter(row->caption_.mnemonicKey());
    // A row matches when its non-zero accelerator or its mnemonic equals the key after capitals
    // are folded.
    if ((row->accelerator_ != 0 && row->accelerator_ == key) || (mnemonic != 0 && mnemonic == key)) {
      row->activated(row);
      return true;
    }
  }
  if (items_.empty() && keysym >= 'A' && keysym <= 'Z')
    return WLayout::keyEvent(keysym, down, target);
  switch (keysym) {
    case XK_Return:
      if (current_)
        current_->activated(current_);
      // Return is consumed even when no row is highlighted.
      return true;
    case XK_Escape:
      // Escape closes this menu and each ancestor reached through parentMenu_.
      for (WMenu* m = this; m; m = m->parentMenu_)
        m->popup(false, nullptr, nullptr);
      return true;
    case XK_Up:
    case XK_Down:
      moveSelection(keysym == XK_Down);
      return true;
    case XK_Left:
    case XK_Right:
      // Left or Right on a row without a submenu, or one already in that state, falls through to
      // the layout.
      if (current_ && current_->openSubmenu(keysym == XK_Right))
        return true;
      break;
    default:
      break;
  }
  return WLayout::keyEvent(keysym, down, target);
}

bool WMenu::attached(Widget* target) {
  if (target == this) {
    // Attaching to itself means the menu is shown: the first row is highlighted even if it is a
    // separator or disabled, and the rows are placed again.
    setCurrent(items_.empty() ? nullptr : items_.front());
    relayout();
  }
  return WLayout::attached(target);
}

void WMenu::styleChanged() {
  buildHighlightStyle();
  WLayout::styleChanged();
}

void WMenu::paint(rfb::WritablePixelBuffer& pb) {
  const WidgetStyle* style = getStyle();
  // The background is inset by one pixel and the frame covers the outer pixel; the rows are
  // painted on top.
  rfb::fillRect(pb, Rect(1, 1, width_ - 1, height_ - 1), style->pixel(pb, WidgetStyle::kBackground));
  rfb::frameRect(pb, Rect(0, 0, width_, height_), style->pixel(pb, WidgetStyle::kDarkEdge), 1);
  WLayout::paint(pb);
}

// ---- WMenuItem

WMenuItem::WMenuItem(WMenu* menu, const char* caption, WMenuItem* before, bool withSubmenu)
    : menu_(menu), caption_(nullptr, 0), acceleratorLabel_(nullptr, 0), arrow_(WArrow::kRight) {
  caption_.setMargin(2);
  caption_.setWordWrap(false);
  arrow_.resize({kArrowSize, kArrowSize});
  // The submenu must exist before addParts so that rightPart picks the arrow.
  if (withSubmenu)
    submenu_ = menu->createSubmenu();
  // A null caption leaves the row without children, which is what makes it a separator.
  if (caption) {
    caption_.setCaption(caption);
    caption_.resize(caption_.preferredSize());
    addParts();
  }
  menu->addItem(this, before);
  caption_.setShowMnemonic(menu->showsMnemonics());
  if (submenu_) {
    // Keys and pointer moves the submenu does not handle come to this row.
    submenu_->setKeyHandler(this);
    submenu_->setMouseHandler(this);
  }
}

WMenuItem::~WMenuItem() {
  if (menu_)
    menu_->removeItem(this);
  submenu_.reset();
}

Widget* WMenuItem::rightPart() {
  if (submenu_)
    return &arrow_;
  return &acceleratorLabel_;
}

void WMenuItem::addParts() {
  addChild(&caption_, nullptr);
  addChild(rightPart(), nullptr);
  placeParts();
}

void WMenuItem::placeParts() {
  // Separators and rows whose parts were never added have nothing to place.
  if (isSeparator() || caption_.getParentLayout() != this)
    return;
  const bool checkColumn = menu_ && menu_->hasCheckColumn();
  // The caption moves right past the check column when the menu has one.
  moveChild(&caption_, Point(checkColumn ? kCheckColumnWidth : 0, 0));
  if (submenu_)
    moveChild(&arrow_, Point(width_ - arrow_.width(), (height_ - arrow_.height()) / 2));
  else
    moveChild(&acceleratorLabel_, Point(width_ - acceleratorLabel_.width(), 0));
}

void WMenuItem::setCaption(const char* caption) {
  // Only the first caption given to a row that was a separator adds its parts; later captions just
  // place them again.
  const bool hadParts = caption_.getParentLayout() == this;
  caption_.setCaption(caption);
  caption_.resize(caption_.preferredSize());
  if (caption && !hadParts)
    addParts();
  else
    placeParts();
}

void WMenuItem::setAccelerator(rfb::u32 code) {
  accelerator_ = code;
  if (code == 0) {
    acceleratorLabel_.setText(nullptr);
  } else {
    const plat::DString text = rfb::shortcutText(static_cast<int>(code));
    acceleratorLabel_.setText(text.c_str());
  }
  acceleratorLabel_.resize(acceleratorLabel_.preferredSize());
  placeParts();
}

void WMenuItem::setChecked(bool checked) {
  // Setting the same state does not repaint.
  if (checked == checked_)
    return;
  checked_ = checked;
  damageAll();
}

bool WMenuItem::openSubmenu(bool open) {
  if (!submenu_)
    return false;
  if (submenu_->isAttached() == open)
    return false;
  // Relative to this row, so the submenu's top-left corner meets the row's top-right corner.
  const Point pos(width_, 0);
  submenu_->popup(open, &pos, this);
  return true;
}

bool WMenuItem::activated(Widget* target) {
  // Activating a row that has a submenu is consumed here and does not reach WButton.
  if (target == this && submenu_)
    return true;
  return WButton::activated(target);
}

bool WMenuItem::changed(Widget* target) {
  // This is how setCurrent closes the submenu of the row it leaves.
  if (target == this && (!menu_ || menu_->getCurrent() != this))
    openSubmenu(false);
  return WButton::changed(target);
}

bool WMenuItem::detached(Widget* target) {
  if (target == this)
    openSubmenu(false);
  return WButton::detached(target);
}

bool WMenuItem::sizeChanged(Widget* target) {
  if (target == this)
    placeParts();
  return WButton::sizeChanged(target);
}

void WMenuItem::paint(rfb::WritablePixelBuffer& pb) {
  const WidgetStyle* style = getStyle();
  rfb::fillRect(pb, Rect(0, 0, width_, height_), style->pixel(pb, WidgetStyle::kBackground));
  if (isSeparator()) {
    // Two one-pixel lines at rows 2 and 3 of the 5-pixel separator height.
    rfb::drawLine(pb, Point(1, 2), Point(width_ - 1, 2), style->pixel(pb, WidgetStyle::kDarkEdge));
    rfb::drawLine(pb, Point(1, 3), Point(width_ - 1, 3), style->pixel(pb, WidgetStyle::kLightEdge));
    return;
  }
  WButton::paint(pb);
  // An 8 by 8 mark from x 1 to 9, inside the 10-pixel check column, vertically centred.
  if (checked_ && menu_ && menu_->hasCheckColumn())
    rfb::fillMask(pb, Rect(1, (height_ - 8) / 2, 9, (height_ - 8) / 2 + 8), style->pixel(pb, WidgetStyle::kText),
                  WCheckBox::kCheckMark, 0, 0);
}

Size WMenuItem::preferredSize() {
  if (isSeparator())
    return {2, 5};
  Widget* right = rightPart();
  const bool checkColumn = menu_ && menu_->hasCheckColumn();
  // Example: caption 40 by 14, accelerator text 30 by 14, with a check column: 40 + 30 + 13 = 83
  // wide, 14 + 2 = 16 high.
  return {caption_.width() + right->width() + (checkColumn ? 13 : 3), std::max(caption_.height(), right->height()) + 2};
}

bool WMenuItem::acceptsFocus() { return false; }

bool WMenuItem::pointerMove(const Point& pos, Widget* target) {
  // Hovering highlights the row, which closes the previous row's submenu, and opens this row's
  // submenu.
  if (target == this && !isSeparator()) {
    if (menu_ && menu_->getCurrent() != this)
      menu_->setCurrent(this);
    openSubmenu(true);
  }
  return WButton::pointerMove(pos, target);
}

}  // namespace wvw
