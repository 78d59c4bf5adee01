// wvw::WLayout: the container widget. It holds child widgets at explicit
// positions in a z-ordered list (the first child is the bottom one), is their
// WParent (damage, focus, bell, clipboard, key state), routes pointer input to
// the topmost child under the pointer (keeping it with the pressed child while
// buttons are held), passes keys down the focus chain and paints its
// children bottom first. It does not own its children and places nothing by
// itself: positions come from its owner.
#pragma once

#include <set>
#include <vector>

#include "wvw/Widget.h"

namespace wvw {

class WLayout : public Widget, public WParent {
public:
  // dispatchInput false: the layout takes pointer events itself like a plain
  // widget.
  explicit WLayout(bool dispatchInput);
  ~WLayout() override;

  // ---- WParent operations

  void damageChild(Widget* child, const rfb::Region& region) override;
  // direction-less focus request of a child: setFocusChild(child, 0).
  void setFocus(Widget* child) override;
  // The layout has the focus and child is its focus child.
  bool isFocused(Widget* child) override;
  bool focusNext() override;
  bool focusPrev() override;
  std::string_view getClipboard() override;
  void setClipboard(const char* text) override;
  void makeVisible(Widget* child, const Rect& r) override;

  // ---- Children

  // At (0, 0).
  virtual void addChild(Widget* child, Widget* before);
  // Just below `before`, or on top when before is null or not a child.
  virtual void addChildAt(Widget* child, const Point& pos, Widget* before);
  virtual void addChildRect(Widget* child, const Rect& r, Widget* before);
  virtual void removeChild(Widget* child);
  virtual void moveChild(Widget* child, const Point& pos);
  virtual void setChildRect(Widget* child, const Rect& r);
  virtual Point childPosition(Widget* child);
  virtual Rect childRect(Widget* child);

  // ---- Widget operations the layout changes

  bool focusChanged(rfb::u8 direction, Widget* target) override;
  void styleChanged() override;
  void setParent(WParent* parent, WInputHandler* keys, WMouseInputHandler* mouse) override;
  void clearParent() override;
  void pointerEvent(const Point& pos, rfb::u32 buttonMask) override;
  void pointerLeave() override;
  bool canAcceptDrop(const std::vector<char*>& types) override;
  bool dragOver(tdutil::DragDropData* data, const Point& pos) override;
  void dragEnded() override;
  void drop(tdutil::DragDropData* data, const Point& pos) override;
  void handleKey(rfb::u32 keysym, bool down) override;
  // The visible children that meet pb's bounds, bottom first, each into a
  // view of its own rectangle.
  void paint(rfb::WritablePixelBuffer& pb) override;
  // Passed up to the host window (also serves the WParent request).
  void bell() override;
  // The bounding box of the non-empty children plus the padding.
  Size preferredSize() override;
  bool acceptsFocus() override;
  void setEnabled(bool enabled) override;
  bool isKeyDown(rfb::u32 keysym) override;

  using Widget::getRoot;

  // ---- Focus

  // direction 0 forward, 1 backward; claims the focus upward first.
  void setFocusChild(Widget* child, rfb::u8 direction);
  // The first (direction 0) or last (1) child that accepts the focus.
  void focusFirst(rfb::u8 direction);
  Widget* getFocusChild() const { return focusChild_; }
  Widget* getGrabChild() const { return grabChild_; }

  // ---- Settings

  void setPadding(int right, int bottom) {
    padRight_ = right;
    padBottom_ = bottom;
  }
  int padRight() const { return padRight_; }
  int padBottom() const { return padBottom_; }
  bool dispatchesInput() const { return dispatchInput_; }
  // Whether setEnabled is passed on to every child.
  void setPropagateEnabled(bool propagate) { propagateEnabled_ = propagate; }

  // The children, bottom first.
  int childCount() const { return static_cast<int>(children_.size()); }
  Widget* childAt(int index) const { return children_[static_cast<size_t>(index)].child; }
  bool isRegistered(Widget* child) const { return registered_.count(child) != 0; }

protected:
  struct Entry {
    Widget* child;
    Point pos;
    Rect rect() const { return {pos.x, pos.y, pos.x + child->width(), pos.y + child->height()}; }
  };

  // The index of child in children_, or -1.
  int indexOf(const Widget* child) const;
  // child's entry; asserts it is a child.
  Entry& entryOf(const Widget* child);
  // The topmost visible child (also enabled when enabledOnly) whose rectangle
  // holds p, or null.
  Widget* childAtPoint(const Point& p, bool enabledOnly) const;
  // focusNext (forward) or focusPrev: walks from the focus child to the next
  // child that accepts the focus, asking the parent at the end of the list
  // before wrapping.
  bool focusStep(bool forward);
  // Damages r on the layout, its coordinates clamped to the region range.
  void damageRect(const Rect& r);

  Widget* focusChild_ = nullptr;
  Widget* grabChild_ = nullptr;
  std::vector<Entry> children_;
  std::set<Widget*> registered_;
  int padRight_ = 0;
  int padBottom_ = 0;
  bool dispatchInput_;
  bool propagateEnabled_ = false;
};

}  // namespace wvw
