/*
 * Holds child widgets in an ordered list of (widget, position) entries and, once the layout itself
 * has a parent, acts as their parent, key handler and mouse handler. Later entries lie on top: hit
 * tests and drag-and-drop search from the end, while painting runs from the start. Damage,
 * clipboard, bell and visibility requests from children are moved into the layout's coordinates
 * and forwarded to its parent. Keys go to focusChild_, and pointer events go to the child under
 * the pointer, or to grabChild_ while buttons are held. registered_ records which children were
 * given this layout as parent, so that removal and clearParent undo exactly those.
 */
#include "wvw/WLayout.h"

#include <algorithm>

#include "plat/Exception.h"
#include "rfb/FullFramePixelBuffer.h"
#include "rfb/Region.h"

namespace wvw {

WLayout::WLayout(bool dispatchInput) : dispatchInput_(dispatchInput) {}

WLayout::~WLayout() = default;

int WLayout::indexOf(const Widget* child) const {
  if (!child)
    return -1;
  for (size_t i = 0; i < children_.size(); i++) {
    if (children_[i].child == child)
      return static_cast<int>(i);
  }
  return -1;
}

Widget* WLayout::childAtPoint(const Point& p, bool enabledOnly) const {
  // The search starts at the last entry, the one painted on top; invisible children, and disabled
  // ones when enabledOnly is set, are passed over.
  for (size_t i = children_.size(); i-- > 0;) {
    const Entry& e = children_[i];
    if (!e.child->isVisible() || (enabledOnly && !e.child->isEnabled()))
      continue;
    if (e.rect().contains(p))
      return e.child;
  }
  return nullptr;
}

void WLayout::damageRect(const Rect& r) {
  if (!r.isEmpty())
    damage(rfb::Region(r));
}

// ---- Children

void WLayout::addChild(Widget* child, Widget* before) { addChildAt(child, Point(0, 0), before); }

void WLayout::addChildAt(Widget* child, const Point& pos, Widget* before) {
  const int at = indexOf(before);
  const Entry entry{child, pos};
  // A null before, or one that is not a child, appends the entry; registration waits for setParent
  // while this layout has no parent.
  if (at < 0)
    children_.push_back(entry);
  else
    children_.insert(children_.begin() + at, entry);
  child->parentLayout_ = this;
  if (parent_) {
    registered_.insert(child);
    child->setParent(this, this, this);
  }
}

void WLayout::addChildRect(Widget* child, const Rect& r, Widget* before) {
  addChildAt(child, r.tl(), before);
  child->resize(r.size());
}

void WLayout::setChildRect(Widget* child, const Rect& r) {
  moveChild(child, r.tl());
  child->resize(r.size());
}

void WLayout::removeChild(Widget* child) {
  // The focus first moves to a neighbour; if it cannot move, or stays on this child, it is
  // cleared, so focusChild_ never names a removed widget.
  if (child && child == focusChild_) {
    if (!focusNext())
      setFocusChild(nullptr, 1);
    if (focusChild_ == child)
      focusChild_ = nullptr;
  }
  if (child == grabChild_)
    grabChild_ = nullptr;
  child->parentLayout_ = nullptr;
  Rect old;
  const int at = indexOf(child);
  if (at >= 0) {
    old = children_[static_cast<size_t>(at)].rect();
    children_.erase(children_.begin() + at);
  }
  // Damage and clearParent apply only to a child registered under a parent; an unattached one is
  // just dropped from the list.
  if (registered_.erase(child)) {
    child->clearParent();
    damageRect(old);
  }
}

WLayout::Entry& WLayout::entryOf(const Widget* child) {
  const int at = indexOf(child);
  // The failed check reads as the lookup in the child list that found nothing.
  if (at < 0)
    throw plat::AssertionFail("i != ws.end()", __FILE__, __LINE__);
  return children_[static_cast<size_t>(at)];
}

void WLayout::moveChild(Widget* child, const Point& pos) {
  Entry& e = entryOf(child);
  if (e.pos == pos)
    return;
  rfb::Region area(e.rect());
  e.pos = pos;
  area.unite(e.rect());
  damage(area);
}

Point WLayout::childPosition(Widget* child) { return entryOf(child).pos; }

Rect WLayout::childRect(Widget* child) { return entryOf(child).rect(); }

// ---- WParent operations

void WLayout::damageChild(Widget* child, const rfb::Region& region) {
  // The child's region is moved by the child's position into the layout's coordinates; without a
  // parent, or for a widget not in the list, nothing is forwarded.
  if (!parent_)
    return;
  const int at = indexOf(child);
  if (at < 0)
    return;
  rfb::Region moved(region);
  moved.translate(children_[static_cast<size_t>(at)].pos);
  damage(moved);
}

void WLayout::setFocus(Widget* child) { setFocusChild(child, 0); }

bool WLayout::isFocused(Widget* child) { return child == focusChild_ && hasFocus(); }

std::string_view WLayout::getClipboard() { return parent_ ? parent_->getClipboard() : std::string_view(); }

void WLayout::setClipboard(const char* text) {
  if (parent_)
    parent_->setClipboard(text);
}

void WLayout::makeVisible(Widget* child, const Rect& r) {
  const int at = indexOf(child);
  if (!parent_ || at < 0)
    return;
  parent_->makeVisible(this, r.translated(children_[static_cast<size_t>(at)].pos));
}

void WLayout::bell() {
  if (parent_)
    parent_->bell();
}

bool WLayout::isKeyDown(rfb::u32 keysym) { return parent_ && parent_->isKeyDown(keysym); }

// ---- Focus

void WLayout::setFocusChild(Widget* child, rfb::u8 direction) {
  // Focusing the current child again while the layout has focus changes nothing, and a child that
  // refuses focus is ignored.
  if (child && child == focusChild_ && hasFocus())
    return;
  if (child) {
    if (!child->acceptsFocus())
      return;
    // The layout claims the focus from its parent first; focusChild_ changes before the old child
    // and then the new one are told, so their handlers see the new state.
    if (parent_)
      parent_->setFocus(this);
    Widget* old = focusChild_;
    focusChild_ = child;
    if (old && old != child)
      old->focusChanged(direction, old);
    child->focusChanged(direction, child);
  } else {
    Widget* old = focusChild_;
    focusChild_ = nullptr;
    if (old)
      old->focusChanged(direction, old);
  }
}

bool WLayout::focusNext() { return focusStep(true); }

bool WLayout::focusPrev() { return focusStep(false); }

bool WLayout::focusStep(bool forward) {
  // Nothing moves unless a child of this layout holds the focus; direction 0 is forward and 1
  // backward.
  if (children_.empty() || indexOf(focusChild_) < 0)
    return false;
  Widget* const current = focusChild_;
  const rfb::u8 direction = forward ? 0 : 1;
  long i = indexOf(current) + (forward ? 1 : -1);
  // Every entry once, the wrap included; the bound only guards against
  // handlers that reshape the list during the walk.
  for (size_t steps = 0; steps <= 2 * children_.size() + 1; steps++) {
    if (i < 0 || i >= static_cast<long>(children_.size())) {
      // At the end of the list the focus may leave this layout.
      if (parent_ && (forward ? parent_->focusNext() : parent_->focusPrev()))
        return true;
      if (children_.empty())
        return false;
      i = forward ? 0 : static_cast<long>(children_.size()) - 1;
    }
    Widget* c = children_[static_cast<size_t>(i)].child;
    // Coming back to the current child means no other child accepts: it keeps the focus if it
    // still can, and otherwise the focus is cleared.
    if (c == current) {
      if (c->acceptsFocus())
        return false;
      setFocusChild(nullptr, direction);
      return true;
    }
    if (c->acceptsFocus()) {
      setFocusChild(c, direction);
      return true;
    }
    i += forward ? 1 : -1;
  }
  return false;
}

void WLayout::focusFirst(rfb::u8 direction) {
  if (direction == 0) {
    for (const Entry& e : children_) {
      if (e.child->acceptsFocus()) {
        setFocusChild(e.child, direction);
        return;
      }
    }
  } else {
    for (size_t i = children_.size(); i-- > 0;) {
      if (children_[i].child->acceptsFocus()) {
        setFocusChild(children_[i].child, direction);
        return;
      }
    }
  }
}

bool WLayout::focusChanged(rfb::u8 direction, Widget* target) {
  if (target == this) {
    // On gaining focus without a usable focus child, focusNext tries to move on from it and
    // focusFirst covers the case of none; on losing focus, the child's focus is cleared.
    if (hasFocus()) {
      if (!focusChild_ || !focusChild_->acceptsFocus()) {
        focusNext();
        if (!focusChild_)
          focusFirst(direction);
      }
    } else if (focusChild_) {
      setFocusChild(nullptr, direction);
    }
  }
  return Widget::focusChanged(direction, target);
}

// ---- Widget operations

void WLayout::styleChanged() {
  for (size_t i = 0; i < children_.size(); i++)
    children_[i].child->styleChanged();
  damageAll();
}

void WLayout::setParent(WParent* parent, WInputHandler* keys, WMouseInputHandler* mouse) {
  // Every child, including those added before the layout had a parent, gets this layout as parent
  // and input handler; the set keeps repeated calls from adding duplicate records.
  Widget::setParent(parent, keys, mouse);
  for (size_t i = 0; i < children_.size(); i++) {
    Widget* child = children_[i].child;
    registered_.insert(child);
    child->setParent(this, this, this);
  }
}

void WLayout::clearParent() {
  std::set<Widget*> registered;
  // The set is emptied before the children are detached, so removeChild calls made meanwhile find
  // nothing to undo.
  registered.swap(registered_);
  for (Widget* child : registered)
    child->clearParent();
  Widget::clearParent();
}

void WLayout::pointerEvent(const Point& pos, rfb::u32 buttonMask) {
  if (!dispatchInput_) {
    Widget::pointerEvent(pos, buttonMask);
    return;
  }
  // While a button is held, disabled children are not hit, so the event falls to the layout or to
  // the grabbing child.
  const bool held = buttonMask != 0;
  Widget* old = childAtPoint(pointerPos_, held);
  Widget* target = childAtPoint(pos, held);
  if (!old)
    old = this;
  if (!target)
    target = this;

  // Leaving is reported when the pointer moves to another widget, unless a different child holds
  // the grab.
  if (old != target && (!grabChild_ || old == grabChild_))
    old->pointerLeave();

  // A handler may have reshaped the list meanwhile: deliver only to a child
  // that is still there.
  Widget* receiver = grabChild_ ? grabChild_ : target;
  if (receiver == this) {
    Widget::pointerEvent(pos, buttonMask);
  } else {
    const int at = indexOf(receiver);
    if (at >= 0)
      receiver->pointerEvent(pos - children_[static_cast<size_t>(at)].pos, buttonMask);
    else
      receiver = nullptr;
  }

  // The first event with a button held fixes the grab child, and every later event goes to it
  // until all buttons are released. Example: press on A, then drag over B, and B receives nothing
  // until the release.
  if (buttonMask == 0)
    grabChild_ = nullptr;
  else if (!grabChild_ && receiver && (receiver == this || indexOf(receiver) >= 0))
    grabChild_ = receiver;
  pointerPos_ = pos;
  buttonMask_ = static_cast<rfb::u8>(buttonMask & 0xff);
}

void WLayout::pointerLeave() {
  if (dispatchInput_) {
    if (Widget* child = childAtPoint(pointerPos_, true))
      child->pointerLeave();
  }
  Widget::pointerLeave();
}

bool WLayout::canAcceptDrop(const std::vector<char*>& types) {
  if (acceptsDrop(types))
    return true;
  for (size_t i = children_.size(); i-- > 0;) {
    // The index is checked again because a child's callback may shrink the list.
    if (i < children_.size() && children_[i].child->canAcceptDrop(types))
      return true;
  }
  return false;
}

bool WLayout::dragOver(tdutil::DragDropData* data, const Point& pos) {
  // The first child, topmost first, that takes the drag ends the search; positions are passed in
  // child coordinates.
  if (!Rect(0, 0, width_, height_).contains(pos))
    return false;
  for (size_t i = children_.size(); i-- > 0;) {
    if (i < children_.size() && children_[i].child->dragOver(data, pos - children_[i].pos))
      return true;
  }
  return false;
}

void WLayout::dragEnded() {
  for (size_t i = children_.size(); i-- > 0;) {
    if (i < children_.size())
      children_[i].child->dragEnded();
  }
}

void WLayout::drop(tdutil::DragDropData* data, const Point& pos) {
  for (size_t i = children_.size(); i-- > 0;) {
    // Each child whose rectangle holds the point receives the drop, topmost first.
    if (i < children_.size() && children_[i].rect().contains(pos))
      children_[i].child->drop(data, pos - children_[i].pos);
  }
}

void WLayout::handleKey(rfb::u32 keysym, bool down) {
  if (focusChild_)
    focusChild_->handleKey(keysym, down);
  else
    Widget::handleKey(keysym, down);
}

void WLayout::paint(rfb::WritablePixelBuffer& pb) {
  const Rect bounds = pb.getRect();
  for (size_t i = 0; i < children_.size(); i++) {
    // The entry is copied, so it stays valid if the child's paint changes the list; children
    // outside the buffer are skipped.
    const Entry e = children_[i];
    if (!e.child->isVisible())
      continue;
    const Rect r = e.rect();
    if (r.intersected(bounds).isEmpty())
      continue;
    rfb::FullFramePixelBuffer view(pb, r);
    e.child->paint(view);
  }
}

Size WLayout::preferredSize() {
  int right = 0;
  int bottom = 0;
  for (const Entry& e : children_) {
    const Rect r = e.rect();
    if (r.isEmpty())
      continue;
    right = std::max(right, r.x2);
    bottom = std::max(bottom, r.y2);
  }
  return {right + padRight_, bottom + padBottom_};
}

bool WLayout::acceptsFocus() {
  // A layout takes focus only when it is enabled, visible and holds a child that takes focus.
  if (!enabled_ || !visible_)
    return false;
  for (const Entry& e : children_) {
    if (e.child->acceptsFocus())
      return true;
  }
  return false;
}

void WLayout::setEnabled(bool enabled) {
  // Children follow only when propagateEnabled_ is set; the layout itself always repaints and
  // changes its own state.
  if (propagateEnabled_) {
    for (size_t i = 0; i < children_.size(); i++)
      children_[i].child->setEnabled(enabled);
  }
  damageAll();
  Widget::setEnabled(enabled);
}

}  // namespace wvw
