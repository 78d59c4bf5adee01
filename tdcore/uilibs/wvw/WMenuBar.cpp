/*
 * The menu bar and its titles: each title is a button that holds a caption and its own drop-down
 * root menu, and the bar owns the titles in titles_ while their left-to-right order comes from the
 * layout's child order. Key codes get the held modifier bits in handleAccelerator and are offered
 * to each title, which tries Alt with its mnemonic and then its rows' accelerators. Left and Right
 * cycle the open drop-down, and pointer moves switch it once one is open.
 */
#include "wvw/WMenuBar.h"

#include <X11/keysym.h>

#include <algorithm>

#include "rfb/Keysyms.h"

namespace wvw {

namespace {

rfb::u32 lowerLetter(rfb::u32 c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

}  // namespace

// ---- Titles

WMenuBar::Menu::Menu(WMenuBar* bar, const char* caption)
    : bar_(bar), caption_(caption, 0), dropDown_(true, nullptr, true, nullptr) {
  // With the caption at (kMargin, kMargin) and this padding, the title's size is the caption plus
  // kMargin on each side.
  setPadding(kMargin, kMargin);
  caption_.resize(caption_.preferredSize());
  addChildAt(&caption_, Point(kMargin, kMargin), nullptr);
  // Keys the drop-down leaves (Left, Right) and its pointer moves come to the
  // title and so to the bar.
  dropDown_.setKeyHandler(this);
  dropDown_.setMouseHandler(this);
}

WMenuBar::Menu::~Menu() { dropDown_.popup(false, nullptr, nullptr); }

void WMenuBar::Menu::showDropDown(bool show) {
  const Point below(0, height_);
  dropDown_.popup(show, &below, this);
  damageAll();
}

bool WMenuBar::Menu::matchShortcut(rfb::u32 code) {
  constexpr rfb::u32 kKeysymPart = rfb::kShortcutKeysymMask;
  // The keysym part is turned into a character and folded; the remaining bits must be exactly Alt,
  // so Alt+F matches a mnemonic 'f' but Ctrl+Alt+F does not.
  const rfb::u32 c = lowerLetter(rfb::keysymToUnicode(code & kKeysymPart));
  const rfb::u32 mnemonic = lowerLetter(caption_.mnemonicKey());
  if (!isOpen() && (code & ~kKeysymPart) == rfb::u32(rfb::kShortcutAlt) && mnemonic != 0 && c == mnemonic) {
    showDropDown(true);
    return true;
  }
  // Every other code, and Alt+mnemonic while the drop-down is already open, goes to the rows'
  // accelerators.
  return dropDown_.handleAccelerator(code);
}

bool WMenuBar::Menu::activated(Widget* target) {
  if (target == this) {
    showDropDown(!isOpen());
    return true;
  }
  return WButton::activated(target);
}

bool WMenuBar::Menu::detached(Widget* target) {
  // The drop-down has closed, so the bevel must go.
  if (target == &dropDown_)
    damageAll();
  return WButton::detached(target);
}

bool WMenuBar::Menu::enabledChanged(Widget* target) {
  if (target == this)
    caption_.setEnabled(isEnabled());
  return WButton::enabledChanged(target);
}

void WMenuBar::Menu::paint(rfb::WritablePixelBuffer& pb) {
  if (isOpen())
    paintBevel(pb, Rect(0, 0, width_, height_), pressed_, false);
  WButton::paint(pb);
}

// ---- The bar

WMenuBar::WMenuBar() : WLayout(true) {}

WMenuBar::~WMenuBar() {
  // The titles leave the layout before the unique pointers free them, so the layout holds no
  // pointer to a freed title.
  for (const auto& title : titles_)
    removeChild(title.get());
  titles_.clear();
}

WMenuBar::Menu* WMenuBar::addMenu(const char* caption, Widget* before) {
  auto title = std::make_unique<Menu>(this, caption);
  Menu* added = title.get();
  titles_.push_back(std::move(title));
  // Sized before it is placed so relayout can use its width.
  added->resize(added->preferredSize());
  addChild(added, before);
  relayout();
  return added;
}

std::vector<WMenuBar::Menu*> WMenuBar::menus() const {
  std::vector<Menu*> out;
  // Walking the children and keeping the ones in titles_ gives the on-screen order even when a
  // title was inserted before another.
  for (int i = 0; i < childCount(); i++) {
    Widget* child = childAt(i);
    for (const auto& title : titles_) {
      if (title.get() == child)
        out.push_back(title.get());
    }
  }
  return out;
}

WMenuBar::Menu* WMenuBar::openMenu() const {
  for (Menu* title : menus()) {
    if (title->isOpen())
      return title;
  }
  return nullptr;
}

void WMenuBar::relayout() {
  int x = 0;
  for (int i = 0; i < childCount(); i++) {
    Widget* child = childAt(i);
    moveChild(child, Point(x, 0));
    // Each title starts where the previous one ends; all sit at the top edge.
    x += child->width();
  }
}

bool WMenuBar::handleAccelerator(rfb::u32 keysym) {
  rfb::u32 code = keysym;
  if (isShiftDown())
    code |= rfb::kShortcutShift;
  if (isCtrlDown())
    code |= rfb::kShortcutCtrl;
  if (isAltDown())
    code |= rfb::kShortcutAlt;
  for (Menu* title : menus()) {
    if (title->matchShortcut(code))
      return true;
  }
  return false;
}

bool WMenuBar::keyEvent(rfb::u32 keysym, bool down, Widget* target) {
  const std::vector<Menu*> titles = menus();
  // Key releases, zero keysyms, a bar without titles and every key but Left and Right go to the
  // layout.
  if (!down || keysym == 0 || titles.empty() || (keysym != XK_Left && keysym != XK_Right))
    return WLayout::keyEvent(keysym, down, target);
  const int n = static_cast<int>(titles.size());
  const auto open = std::find_if(titles.begin(), titles.end(), [](Menu* title) { return title->isOpen(); });
  int next;
  if (open == titles.end()) {
    // With nothing open, Left starts at the last title and Right at the first.
    next = keysym == XK_Left ? n - 1 : 0;
  } else {
    const int at = static_cast<int>(open - titles.begin());
    (*open)->showDropDown(false);
    // The double modulo wraps: with 3 titles and the first open, Left gives ((-1 % 3) + 3) % 3 =
    // 2.
    next = ((keysym == XK_Left ? at - 1 : at + 1) % n + n) % n;
  }
  Menu* title = titles[static_cast<size_t>(next)];
  // The chosen title is closed at this point, so activating it opens it; with a single title the
  // same drop-down is closed and reopened.
  title->activated(title);
  return true;
}

bool WMenuBar::sizeChanged(Widget* target) {
  if (target == this)
    relayout();
  return WLayout::sizeChanged(target);
}

Size WMenuBar::preferredSize() {
  const Size box = WLayout::preferredSize();
  return {box.x, box.y + 2};
}

bool WMenuBar::acceptsFocus() { return false; }

bool WMenuBar::pointerMove(const Point& pos, Widget* target) {
  // Moves that come from a descendant are brought into the bar's coordinates first.
  const Point p = target == this ? pos : target->translateTo(pos, this);
  Menu* pointed = nullptr;
  Menu* open = nullptr;
  for (Menu* title : menus()) {
    if (childRect(title).contains(p))
      pointed = title;
    if (!open && title->isOpen())
      open = title;
  }
  // Only switches while a drop-down is open; the pointer alone never opens one.
  if (pointed && open && pointed != open) {
    open->showDropDown(false);
    pointed->showDropDown(true);
    return true;
  }
  return WLayout::pointerMove(pos, target);
}

}  // namespace wvw
