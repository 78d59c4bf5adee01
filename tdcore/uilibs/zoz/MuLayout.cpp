/*
 * Lays out a box's children along one axis. measureAlong and measureAcross answer the preferred
 * sizes from the shown children, and each keeps its last two answers in a HintCache keyed by its
 * argument. layout() measures the natural children, splits the box's length among all shown
 * children with distribute(), then places each one, aligning it across with alignAcross() when its
 * mode word asks for it. sizeHintsChanged reaches dropSizeCache, which empties both caches and
 * marks the placement stale, so the next question or layout() works everything out again. Each
 * child is owned by its Entry, whose mode and value setChildMode replaces.
 */
#include "zoz/MuLayout.h"

#include <algorithm>
#include <climits>

#include "zoz/Zoz.h"

namespace zoz {

namespace {

// Keeps bits 0-3 of the mode word: 0x32 (centre, stretch) gives ModeStretch, and an unknown mode
// such as 0x5 falls back to natural.
uint32_t sizeMode(uint32_t mode) {
  uint32_t m = mode & MuLayout::SizeModeMask;
  // Unknown size modes count as natural.
  return m <= MuLayout::ModeStretch ? m : MuLayout::ModeNatural;
}

}  // namespace

// ---- Hint cache

const MuLayout::CachedHint* MuLayout::HintCache::find(int argument) const {
  // A linear search over both slots; cleared slots never match, so after clear() every argument
  // misses, 0 included.
  for (const CachedHint& e : entries) {
    if (e.valid && e.argument == argument)
      return &e;
  }
  return nullptr;
}

// Called only after a miss, so the argument is new: the newer answer moves to slot 1 and the
// oldest answer is dropped.
void MuLayout::HintCache::store(int argument, int answer) {
  entries[1] = entries[0];
  entries[0] = {argument, answer, true};
}

void MuLayout::HintCache::clear() {
  entries[0].valid = false;
  entries[1].valid = false;
}

// ---- Construction

MuLayout::MuLayout(MuElement* parent, const char* name, uint32_t orientation)
    : MuContainer(parent, name),
      orientation_(orientation),
      spacing_(Zoz::metric(Zoz::LayoutSpacing)) {}

MuLayout::~MuLayout() { MuLayout::deleteAllChildren(); }

MuLayout* MuLayout::create(MuContainer* parent, const char* name, uint32_t orientation) {
  return adopt(parent, requireHook(muLayoutFactory, "muLayoutFactory")(parent, name, orientation));
}

// ---- Element and container operations

const char* MuLayout::typeName() const { return "layout"; }

std::string MuLayout::dump() {
  std::string out = MuElement::dump();
  dumpf(out, "element Layout\ntype %s\n", isHorizontal() ? "Horizontal" : "Vertical");
  return out;
}

MuElement* MuLayout::getChild(int index) { return entryAt(children_, index); }

int MuLayout::getChildCount() { return static_cast<int>(children_.size()); }

// The entry takes ownership of the element before it is stored, and the size change lets cached
// sizes and the placement be worked out again.
void MuLayout::addChild(MuElement* element) {
  PLAT_ASSERT_THROW(element);
  Entry entry;
  entry.element.reset(element);
  children_.push_back(std::move(entry));
  sizeHintsChanged();
}

void MuLayout::removeChild(MuElement* element) {
  // Only an element that was really erased invalidates the sizes.
  if (eraseEntry(children_, element))
    sizeHintsChanged();
}

void MuLayout::deleteAllChildren() {
  // An empty layout returns early and so announces no size change.
  if (children_.empty())
    return;
  eraseAllEntries(children_);
  sizeHintsChanged();
}

// A horizontal box's width runs along it, so the height is the length across; a vertical box's
// width is its length across.
int MuLayout::preferredWidth(int height) {
  return isHorizontal() ? measureAlong(height) : measureAcross(height);
}

int MuLayout::preferredHeight(int width) {
  return isHorizontal() ? measureAcross(width) : measureAlong(width);
}

int MuLayout::childAlong(MuElement* child, int across) const {
  return isHorizontal() ? child->preferredWidth(across) : child->preferredHeight(across);
}

int MuLayout::childAcross(MuElement* child, int along) const {
  return isHorizontal() ? child->preferredHeight(along) : child->preferredWidth(along);
}

// Stretch children add weight × the largest preferred length per unit of weight, so each of them
// gets at least its preferred share. Example: fixed 10, weight 2 preferring 30 (15 per unit),
// weight 1 preferring 20 (20 per unit), natural 25, spacing 4: 3×20 + 25 + 10 + 3×4 = 107.
int MuLayout::measureAlong(int across) {
  if (const CachedHint* hint = alongCache_.find(across))
    return hint->answer;
  long long fixed = 0, natural = 0, weights = 0, per = 0;
  int n = 0;
  for (Entry& e : children_) {
    // Hidden children add neither length nor spacing.
    if (!e.element->isShown())
      continue;
    n++;
    switch (sizeMode(e.mode)) {
      case ModeFixed:
        fixed += e.value;
        break;
      case ModeStretch:
        // A stretch child with weight 0 or less still counts towards the spacing but adds no
        // length.
        if (e.value > 0) {
          weights += e.value;
          per = std::max<long long>(per, childAlong(e.element.get(), across) / e.value);
        }
        break;
      default:
        natural += childAlong(e.element.get(), across);
        break;
    }
  }
  long long answer = weights * per + natural + fixed + static_cast<long long>(n - 1) * spacing_;
  // The sum is kept in long long and clamped, so large children cannot wrap the int result.
  int result = static_cast<int>(std::clamp<long long>(answer, INT_MIN, INT_MAX));
  alongCache_.store(across, result);
  return result;
}

int MuLayout::measureAcross(int along) {
  if (const CachedHint* hint = acrossCache_.find(along))
    return hint->answer;
  // The lengths the shown children would get along, as layout() gives them
  // (natural ones measured without a limit across), then the most across.
  std::vector<Slot> slots;
  std::vector<MuElement*> shown;
  for (Entry& e : children_) {
    if (!e.element->isShown())
      continue;
    // Natural children are measured with 0 across, unlike layout(), which measures them with the
    // box's real length across.
    int value = sizeMode(e.mode) == ModeNatural ? childAlong(e.element.get(), 0) : e.value;
    slots.push_back({e.mode, value});
    shown.push_back(e.element.get());
  }
  std::vector<int> lengths;
  distribute(slots, along, spacing_, lengths);
  int answer = 0;
  for (size_t i = 0; i < shown.size(); i++)
    answer = std::max(answer, childAcross(shown[i], lengths[i]));
  acrossCache_.store(along, answer);
  return answer;
}

// Example: length 100, spacing 5, slots fixed 20, weight 1, weight 3: room = 100 − 2×5 − 20 = 70,
// so the shares are 70×1/4 = 17 and 70×3/4 = 52, and the pixel lost to truncation stays unused.
void MuLayout::distribute(std::span<const Slot> slots, int length, int spacing,
                          std::vector<int>& out) {
  out.clear();
  long long used = 0, weights = 0;
  for (const Slot& s : slots) {
    if (sizeMode(s.mode) == ModeStretch)
      weights += std::max(0, s.value);
    else
      used += s.value;
  }
  long long n = static_cast<long long>(slots.size());
  // When fixed and natural lengths already exceed the box, room is 0 and every stretch child gets
  // 0.
  long long room = std::max<long long>(0, length - (n - 1) * spacing - used);
  for (const Slot& s : slots) {
    if (sizeMode(s.mode) != ModeStretch)
      out.push_back(s.value);
    else if (weights > 0 && s.value > 0)
      out.push_back(static_cast<int>(s.value * room / weights));
    else
      out.push_back(0);
  }
}

// Example: across 50, preferred 20: centre gives offset 15 and length 20, end gives offset 30,
// start gives offset 0.
void MuLayout::alignAcross(uint32_t mode, int across, int preferred, int* offset, int* length) {
  *offset = 0;
  *length = across;
  uint32_t align = mode & AlignMask;
  // Alignment values from 0x40 to 0xF0 fall through here and fill, like AlignFill.
  if (align != AlignStart && align != AlignEnd && align != AlignCentre)
    return;  // fill, and alignments nobody uses
  if (across <= preferred)
    return;
  *length = preferred;
  if (align == AlignEnd)
    *offset = across - preferred;
  else if (align == AlignCentre)
    *offset = (across - preferred) / 2;
}

void MuLayout::layout() {
  Size size = getSize();
  // A placement is reused only at the exact size it was made for; moveChild and dropSizeCache
  // clear placementValid_ to force a new pass.
  if (placementValid_ && size == laidOutSize_)
    return;
  int along = isHorizontal() ? size.x : size.y;
  int across = isHorizontal() ? size.y : size.x;

  // Measuring pass: the natural children's lengths along.
  slots_.clear();
  for (Entry& e : children_) {
    if (!e.element->isShown())
      continue;
    if (sizeMode(e.mode) == ModeNatural)
      e.value = childAlong(e.element.get(), across);
    slots_.push_back({e.mode, e.value});
  }
  distribute(slots_, along, spacing_, lengths_);

  // Placing pass. Indexes, not iterators: placing runs the children's code.
  int pos = 0;
  size_t shown = 0;
  for (size_t i = 0; i < children_.size() && shown < lengths_.size(); i++) {
    Entry& entry = children_[i];
    MuElement* child = entry.element.get();
    if (!child->isShown())
      continue;
    int length = lengths_[shown++];
    int offset = 0;
    int crossLength = across;
    // Only aligned children are asked for their preferred length across; filling children take the
    // whole of it without being measured.
    if (entry.mode & AlignMask)
      alignAcross(entry.mode, across, childAcross(child, length), &offset, &crossLength);
    Point childPos = isHorizontal() ? Point(pos, offset) : Point(offset, pos);
    // Sizes are clamped at 0, but pos still advances by the unclamped length.
    Size childSize = isHorizontal() ? Size(std::max(0, length), std::max(0, crossLength))
                                    : Size(std::max(0, crossLength), std::max(0, length));
    // setPos is called only on the first placement or when the position moved; setSize is called
    // on every pass.
    if (!entry.placed || entry.placedPos != childPos) {
      child->setPos(childPos);
      entry.placedPos = childPos;
      entry.placed = true;
    }
    child->setSize(childSize);
    pos += length + spacing_;
  }
  // Recorded only after the whole pass, so the early return above never skips a pass that was cut
  // short.
  laidOutSize_ = size;
  placementValid_ = true;
}

// Works from the children's actual sizes, not from lengths_. Example: length 100, spacing 5,
// children 60 and 50: the second ends at 115 and is reported as overflowing by 15, and checking
// continues with the following children.
void MuLayout::checkLayout(MuLayoutReporter& reporter) {
  Size size = getSize();
  int along = isHorizontal() ? size.x : size.y;
  int pos = 0;
  for (size_t i = 0; i < children_.size(); i++) {
    MuElement* child = children_[i].element.get();
    if (!child->isShown())
      continue;
    Size childSize = child->getSize();
    int end = pos + (isHorizontal() ? childSize.x : childSize.y);
    if (end > along) {
      std::string message;
      dumpf(message, "Overflowing %s layout by %d units", isHorizontal() ? "H" : "V", end - along);
      reporter.report(child, message.c_str());
    }
    pos = end + spacing_;
  }
  MuContainer::checkLayout(reporter);
}

// ---- Layout operations

std::vector<MuLayout::Entry>::iterator MuLayout::findEntry(MuElement* element) {
  return findEntryIn(children_, element);
}

std::vector<MuLayout::Entry>::const_iterator MuLayout::findEntry(MuElement* element) const {
  return findEntryIn(children_, element);
}

// The caches are dropped now, but the child is placed again only at the next layout().
void MuLayout::setChildMode(MuElement* child, uint32_t modeWord, int value) {
  auto i = findEntry(child);
  const auto& children = children_;
  if (i == children.end()) [[unlikely]] {
    std::string childPath = child ? child->getPath() : std::string();
    std::string path = getPath();
    throw plat::AssertionFail("i != children.end()", __FILE__, __LINE__)
        .withMsg("Element '%s' is not a child of '%s'", childPath.c_str(), path.c_str());
  }
  i->mode = modeWord;
  i->value = value;
  sizeHintsChanged();
}

void MuLayout::childrenMoved() {}

// The entry is erased before the reference is looked up, so that iterator is valid in the
// shortened vector; a reference equal to the child is no longer found and sends it to the end, as
// MoveToEnd and any unknown position do.
void MuLayout::moveChild(MuElement* child, int where, MuElement* reference) {
  auto i = findEntry(child);
  const auto& children = children_;
  PLAT_ASSERT_THROW(i != children.end());
  Entry moved = std::move(*i);
  children_.erase(i);
  auto at = children_.end();
  if (where == MoveToFront) {
    at = children_.begin();
  } else if (where == MoveBefore || where == MoveAfter) {
    auto r = findEntry(reference);
    if (r != children_.end())
      at = where == MoveBefore ? r : r + 1;
  }
  children_.insert(at, std::move(moved));
  // The caches stay valid because the sums and maxima they hold do not depend on order; only the
  // positions must be recomputed.
  placementValid_ = false;
  childrenMoved();
  layout();
}

void MuLayout::setSpacing(int pixels) {
  // An unchanged spacing keeps the cached sizes.
  if (pixels == spacing_)
    return;
  spacing_ = pixels;
  sizeHintsChanged();
}

uint32_t MuLayout::getChildMode(MuElement* child) const {
  auto i = findEntry(child);
  const auto& children = children_;
  PLAT_ASSERT_THROW(i != children.end());
  return i->mode;
}

int MuLayout::getChildValue(MuElement* child) const {
  auto i = findEntry(child);
  const auto& children = children_;
  PLAT_ASSERT_THROW(i != children.end());
  return i->value;
}

void MuLayout::dropSizeCache() {
  alongCache_.clear();
  acrossCache_.clear();
  placementValid_ = false;
}

}  // namespace zoz
