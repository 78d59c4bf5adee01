/*
 * Implements the splitter on top of panes_, where each entry owns one child and keeps its minimum
 * and current size along the axis. Size changes, addPane and removePane update those numbers, then
 * signal new size hints, notify code 0 and call layout. layout turns the numbers into child
 * positions and sizes. mouseEvent and dragTo share the drag fields: a press on a sash records
 * where the drag started and the pane's size then, and each move sets that pane's current size
 * from the distance moved.
 */
#include "zoz/MuSplitter.h"

#include <algorithm>

#include "plat/Exception.h"
#include "wvw/WidgetEvent.h"
#include "zoz/Zoz.h"

namespace zoz {

MuSplitter::MuSplitter(MuElement* parent, const char* name, bool vertical, int sashStyle,
                       bool sizeFromCurrent)
    : MuContainer(parent, name),
      vertical_(vertical),
      sashStyle_(sashStyle),
      sizeFromCurrent_(sizeFromCurrent) {}

// The qualified call names this class's version, which clears panes_ through eraseAllEntries and
// resets the drag state.
MuSplitter::~MuSplitter() { MuSplitter::deleteAllChildren(); }

MuSplitter* MuSplitter::create(MuContainer* parent, const char* name, bool vertical, int sashStyle,
                               bool sizeFromCurrent) {
  // requireHook hands back the installed factory, which builds the concrete splitter; adopt then
  // adds it to the parent and returns it.
  MuSplitter* splitter = requireHook(muSplitterFactory, "muSplitterFactory")(
      parent, name, vertical, sashStyle, sizeFromCurrent);
  return MuContainer::adopt(parent, splitter);
}

// ---- Panes

const MuSplitter::Pane& MuSplitter::pane(int index) const {
  // The local alias gives the second assertion its "index < (int)panes.size()" text.
  const auto& panes = panes_;
  PLAT_ASSERT_THROW(index >= 0);
  PLAT_ASSERT_THROW(index < (int)panes.size());
  return panes_[static_cast<size_t>(index)];
}

MuSplitter::Pane& MuSplitter::pane(int index) {
  // Forwards to the const version so both overloads share one set of bounds checks; the const_cast
  // is sound because this object is not const here.
  return const_cast<Pane&>(static_cast<const MuSplitter*>(this)->pane(index));
}

// There is one sash fewer than there are panes: with count 3 only indexes 0 and 1 pass. Each
// caller passes its own failure text.
void MuSplitter::checkSashIndex(int index, int count, const char* upperText) {
  PLAT_ASSERT_THROW(index >= 0);
  if (!(index < count - 1)) [[unlikely]]
    throw plat::AssertionFail(upperText, __FILE__, __LINE__);
}

void MuSplitter::setPaneSizes(int index, int minimum, int current) {
  Pane& p = pane(index);
  p.minimum = minimum;
  // The current size never drops below the new minimum: minimum 50 with current 30 stores 50.
  p.current = std::max(current, minimum);
  sizeHintsChanged();
  notify(this, 0);
  layout();
}

void MuSplitter::setPaneSize(int current, int index) {
  Pane& p = pane(index);
  p.current = std::max(current, p.minimum);
  sizeHintsChanged();
  layout();
  notify(this, 0);
}

// A hidden pane keeps its stored current size, so it gets the same size back when shown again.
std::vector<int> MuSplitter::currentSizes() {
  std::vector<int> sizes;
  sizes.reserve(panes_.size());
  for (Pane& p : panes_)
    sizes.push_back(p.element->isShown() ? p.current : 0);
  return sizes;
}

// Example with shown panes of 100, 200 and 50 and solid 5-pixel sashes: offsets 105 and 310. A
// hidden first pane adds neither size nor sash, so the first offset is then 0.
std::vector<int> MuSplitter::sashOffsets() {
  std::vector<int> offsets;
  int total = 0;
  for (int i = 0; i + 1 < getChildCount(); i++) {
    Pane& p = panes_[static_cast<size_t>(i)];
    total += (p.element->isShown() ? p.current : 0) + sashWidth(i);
    offsets.push_back(total);
  }
  return offsets;
}

// Reads the child's placed geometry rather than its stored current size, so the result reflects
// the last layout, including squeezing and the remainder given to the last pane.
int MuSplitter::sashPosition(int index) {
  checkSashIndex(index, getChildCount(), "index < (int)children.size() -1");
  MuElement* child = panes_[static_cast<size_t>(index)].element.get();
  int pos = along(child->getPos());
  if (child->isShown())
    pos += along(child->getSize());
  return pos;
}

int MuSplitter::sashWidth(int index) {
  checkSashIndex(index, getChildCount(), "index < (int)children.size() - 1");
  return panes_[static_cast<size_t>(index)].element->isShown() ? sashThickness() : 0;
}

int MuSplitter::sizeAfter(int index) {
  int size = 0;
  // max(index + 1, 0) lets -1 stand for all panes. With shown minimums 40 and 60 after index and
  // 5-pixel sashes the result is 40+5+60+5 = 110; the last pane counts a sash too.
  for (size_t i = static_cast<size_t>(std::max(index + 1, 0)); i < panes_.size(); i++) {
    if (panes_[i].element->isShown())
      size += panes_[i].minimum + sashThickness();
  }
  return size;
}

int MuSplitter::sashAt(int coordinate) {
  // The band after each shown pane; a hidden pane has none (and its element
  // keeps a stale place that must not count).
  for (int i = 0; i + 1 < getChildCount(); i++) {
    const int w = sashWidth(i);
    if (w == 0)
      continue;
    // The band is half-open: with start 100 and width 5, coordinates 100 to 104 hit and 105 does
    // not.
    const int start = sashPosition(i);
    if (start <= coordinate && coordinate < start + w)
      return i;
  }
  return -1;
}

int MuSplitter::lastShownBefore(int index) {
  // min() clamps index to the pane count, so layout can pass getChildCount() to find the last
  // shown pane of all.
  for (int i = std::min(index, getChildCount()) - 1; i >= 0; i--) {
    if (panes_[static_cast<size_t>(i)].element->isShown())
      return i;
  }
  return -1;
}

int MuSplitter::measure(MuElement* child) {
  const Size size = getSize();
  // A vertical splitter asks each child for its height at the splitter's width; a horizontal one
  // asks for its width at the splitter's height.
  return vertical_ ? child->preferredHeight(size.x) : child->preferredWidth(size.y);
}

void MuSplitter::addPane(MuElement* child) {
  PLAT_ASSERT_THROW(child);
  Pane p;
  // The splitter owns the child from here on.
  p.element.reset(child);
  panes_.push_back(std::move(p));
  // The pane is appended first and then measured against the splitter's present size. A negative
  // measure stays as the minimum but makes the current size -1.
  const int m = measure(child);
  panes_.back().minimum = m;
  panes_.back().current = m < 0 ? -1 : m;
  sizeHintsChanged();
  // notify and layout run twice in a row.
  for (int round = 0; round < 2; round++) {
    notify(this, 0);
    layout();
  }
}

std::vector<MuSplitter::Pane>::iterator MuSplitter::findPane(MuElement* child) {
  // The const alias gives the assertion its "i != panes.end()" text.
  auto i = findEntryIn(panes_, child);
  const auto& panes = panes_;
  PLAT_ASSERT_THROW(i != panes.end());
  return i;
}

void MuSplitter::removePane(MuElement* child) {
  auto i = findPane(child);
  const int index = static_cast<int>(i - panes_.begin());
  // A drag on this pane or a later one would point at a shifted or missing pane, so it is dropped.
  if (dragging_ && dragIndex_ >= index) {
    dragging_ = false;
    dragIndex_ = -1;
  }
  // The element is moved out and the pane erased before the element is destroyed, so panes_ no
  // longer refers to it while it goes away.
  std::unique_ptr<MuElement> gone = std::move(i->element);
  panes_.erase(i);
  gone.reset();
  sizeHintsChanged();
  notify(this, 0);
  layout();
}

// ---- Element and container operations

const char* MuSplitter::typeName() const { return "splitter"; }

std::string MuSplitter::dump() { return MuElement::dump() + "element Splitter\n\n"; }

int MuSplitter::naturalAlong() {
  // Summed in long long and clamped to 0 .. 2^30, so -1 sizes from addPane or very large sizes
  // cannot overflow or make the total negative.
  long long sum = 0;
  for (const Pane& p : panes_)
    sum += sizeFromCurrent_ ? p.current : p.minimum;
  return static_cast<int>(std::clamp<long long>(sum, 0, 1 << 30));
}

int MuSplitter::naturalAcross() {
  int most = 0;
  for (const Pane& p : panes_) {
    MuElement* child = p.element.get();
    most = std::max(most, vertical_ ? child->preferredWidth(-1) : child->preferredHeight(-1));
  }
  return most;
}

int MuSplitter::preferredWidth(int) {
  if (panes_.empty())
    return 0;
  // Example for a horizontal splitter with minimums 100 and 150 and solid sashes: 250 + 5 = 255,
  // whatever the height argument.
  return (vertical_ ? naturalAcross() : naturalAlong()) + sashThickness() * (getChildCount() - 1);
}

int MuSplitter::preferredHeight(int) {
  if (panes_.empty())
    return 0;
  return (vertical_ ? naturalAlong() : naturalAcross()) + sashThickness() * (getChildCount() - 1);
}

bool MuSplitter::mouseEvent(const wvw::WidgetEvent* event) {
  const int c = vertical_ ? event->y : event->x;
  // During a drag a click ends it and a move resizes the pane. Any other event, or a move without
  // a valid index, is left unhandled.
  if (dragging_) {
    if (event->kind == wvw::WidgetEvent::kClick) {
      dragEnded();
      dragIndex_ = -1;
      dragging_ = false;
      return true;
    }
    if (event->kind == wvw::WidgetEvent::kPointerMoved && dragIndex_ >= 0)
      return dragTo(c);
    return false;
  }
  if (event->kind == wvw::WidgetEvent::kPointerLeft)
    return false;
  // Outside a drag the hovered sash is looked up again on every event except a pointer leaving, so
  // dragIndex_ follows the pointer.
  dragIndex_ = sashAt(c);
  switch (event->kind) {
    case wvw::WidgetEvent::kClick:
      // A click outside a drag is always taken, whether or not it is on a sash.
      return true;
    case wvw::WidgetEvent::kPress:
      if (dragIndex_ < 0)
        return false;
      dragging_ = true;
      dragStartCoordinate_ = c;
      dragStartSize_ = panes_[static_cast<size_t>(dragIndex_)].current;
      dragStarted();
      return true;
    case wvw::WidgetEvent::kPointerMoved:
      if (dragIndex_ < 0)
        return false;
      pointerOverSash(Point(event->x, event->y));
      return true;
    default:
      return false;
  }
}

bool MuSplitter::dragTo(int coordinate) {
  // The index is checked against the current pane count, since panes may have changed since the
  // press.
  if (dragIndex_ >= getChildCount() - 1)
    return false;
  Pane& p = panes_[static_cast<size_t>(dragIndex_)];
  // Start size plus distance moved: starting at 300 with size 200, the pointer at 340 gives 240.
  // At 100 it gives 0, which is raised to the pane's minimum.
  const long long wanted =
      static_cast<long long>(coordinate) - dragStartCoordinate_ + dragStartSize_;
  const int next = static_cast<int>(std::clamp<long long>(wanted, -(1 << 30), 1 << 30));
  // An unchanged size returns false without layout or repaint. The comparison uses the value
  // before the minimum is applied.
  if (next == p.current)
    return false;
  p.current = std::max(p.minimum, next);
  layout();
  notify(this, 0);
  const Size size = getSize();
  // The whole splitter is repainted, since every pane after the sash moves.
  damage(Rect(0, 0, size.x, size.y));
  return true;
}

MuElement* MuSplitter::getChild(int index) { return entryAt(panes_, index); }

int MuSplitter::getChildCount() { return static_cast<int>(panes_.size()); }

void MuSplitter::relayoutUp() {
  for (Pane& p : panes_) {
    const int m = measure(p.element.get());
    p.minimum = m;
    // Remeasuring can only grow a pane's current size, never shrink it.
    p.current = std::max(m, p.current);
    notify(this, 0);
    layout();
  }
  layout();
  sizeHintsChanged();
  if (MuContainer* parent = getParentContainer())
    parent->relayoutUp();
}

void MuSplitter::layout() {
  const Size own = getSize();
  const int total = along(own);
  const bool visible = isVisible();
  const int last = lastShownBefore(getChildCount());
  // Squeezing applies only when the splitter is visible, sizes come from minimums rather than
  // current sizes, and the whole length holds every shown minimum plus its sash.
  const bool squeeze = visible && !sizeFromCurrent_ && total >= sizeAfter(-1);
  int pos = 0;
  for (int i = 0; i < getChildCount(); i++) {
    Pane& p = panes_[static_cast<size_t>(i)];
    if (!p.element->isShown())
      continue;
    // The last shown pane gets whatever length remains instead of its current size.
    int size = i == last ? total - pos : p.current;
    if (squeeze) {
      // Keeps room for the minimums after this pane. Example: length 300, 5-pixel sashes, A
      // current 250 min 50, B min 80 last; sizeAfter(-1) = 140 fits, so for A the room is 300 - 85
      // = 215 and A's current becomes 215. B then starts at 220 and gets 80.
      const int avail = total - (sizeAfter(i) + pos);
      if (avail < size) {
        p.current = std::max(p.minimum, avail);
        size = p.current;
        notify(this, 0);
      }
    }
    // Nothing negative reaches the panes: a pane pushed past the end gets 0.
    const int given = std::max(0, size);
    if (vertical_) {
      p.element->setSize(Size(std::max(0, own.x), given));
      p.element->setPos(Point(0, pos));
    } else {
      p.element->setSize(Size(given, std::max(0, own.y)));
      p.element->setPos(Point(pos, 0));
    }
    // Only shown panes advance the position, so a hidden pane takes no space and adds no sash.
    pos += size + sashThickness();
  }
}

void MuSplitter::deleteAllChildren() {
  eraseAllEntries(panes_);
  // The drag state is reset so no drag index refers to a pane that is gone.
  dragging_ = false;
  dragIndex_ = -1;
}

// ---- Own operations

int MuSplitter::sashThickness() { return sashStyle_ != SashSolid ? 3 : 5; }

void MuSplitter::setPaneShown(bool shown, int index) {
  // Only the layout is redone; unlike the size setters, no notification follows.
  pane(index).element->setShown(shown);
  layout();
}

// Empty on purpose: subclasses override these three drag hooks.
void MuSplitter::dragStarted() {}

void MuSplitter::dragEnded() {}

void MuSplitter::pointerOverSash(Point) {}

}  // namespace zoz
