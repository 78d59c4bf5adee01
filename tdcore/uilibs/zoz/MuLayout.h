// zoz::MuLayout: a box that arranges its children in one row (horizontal) or
// one column (vertical). Each child has a size mode: its natural size, a
// fixed length, or a stretch weight sharing the space left over; children may
// be aligned across the box. The box answers its preferred size from its
// children, places them whenever its size changes, and reports children that
// overflow it. Natural sizes are measured once and kept until something they
// depend on changes (sizeHintsChanged); a layout with an unchanged size and
// unchanged children places nothing again.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "zoz/MuContainer.h"

namespace zoz {

class MuLayout : public MuContainer {
public:
  // ---- Orientation
  static constexpr uint32_t Vertical = 0;
  static constexpr uint32_t Horizontal = 1;

  // ---- Mode word: bits 0-3 the size mode, bits 4-7 the cross alignment
  static constexpr uint32_t ModeNatural = 0x0;
  static constexpr uint32_t ModeFixed = 0x1;
  static constexpr uint32_t ModeStretch = 0x2;
  static constexpr uint32_t SizeModeMask = 0x0F;
  static constexpr uint32_t AlignFill = 0x00;
  static constexpr uint32_t AlignStart = 0x10;
  static constexpr uint32_t AlignEnd = 0x20;
  static constexpr uint32_t AlignCentre = 0x30;
  static constexpr uint32_t AlignMask = 0xF0;

  // ---- moveChild positions
  static constexpr int MoveToFront = 0;
  static constexpr int MoveToEnd = 1;
  static constexpr int MoveBefore = 2;
  static constexpr int MoveAfter = 3;

  // The spacing is the scaled LayoutSpacing metric.
  MuLayout(MuElement* parent, const char* name, uint32_t orientation);
  // Deletes the children, last first.
  ~MuLayout() override;

  // Through muLayoutFactory; added to the parent.
  static MuLayout* create(MuContainer* parent, const char* name, uint32_t orientation);

  // ---- Element and container operations

  const char* typeName() const override;
  // The element dump, then "element Layout\ntype %s\n" (Vertical, Horizontal).
  std::string dump() override;
  MuElement* getChild(int index) override;
  int getChildCount() override;
  // Appends the child with mode word 0 (natural) and value 1; "element"
  // fails for null.
  void addChild(MuElement* element) override;
  // Takes the child out and deletes it; an element that is not a child
  // changes nothing.
  void removeChild(MuElement* element) override;
  void deleteAllChildren() override;
  int preferredWidth(int height) override;
  int preferredHeight(int width) override;
  void layout() override;
  // "Overflowing H layout by %d units" / "Overflowing V layout by %d units"
  // for every shown child whose end passes the box's length, then each shown
  // child's own check.
  void checkLayout(MuLayoutReporter& reporter) override;

  // ---- Layout operations

  // Replaces the child's mode word and value; does not lay out. A non-child
  // fails "i != children.end()" with "Element '%s' is not a child of '%s'".
  virtual void setChildMode(MuElement* child, uint32_t modeWord, int value);
  // Called after moveChild; nothing here.
  virtual void childrenMoved();

  // Takes the child's entry out and inserts it again: at the front (0), at
  // the end (1), before (2) or after (3) the reference child (at the end when
  // the reference is not a child); then childrenMoved and layout. A non-child
  // fails "i != children.end()".
  void moveChild(MuElement* child, int where, MuElement* reference);
  void setSpacing(int pixels);
  int getSpacing() const { return spacing_; }
  uint32_t getOrientation() const { return orientation_; }
  bool isHorizontal() const { return orientation_ == Horizontal; }
  // The child's mode word and value; "i != children.end()" fails for a non-child.
  uint32_t getChildMode(MuElement* child) const;
  int getChildValue(MuElement* child) const;

  // ---- The arithmetic of the box, for one axis

  // A shown child as the placing pass sees it: its mode word and value (for
  // a natural child, its measured natural length).
  struct Slot {
    uint32_t mode = ModeNatural;
    int value = 1;
  };
  // The lengths along of the slots in a box `length` long with `spacing`
  // between neighbours: values for natural and fixed slots, shares of what
  // is left (never below 0) for stretching ones, by weight and truncating; a
  // weight of 0, or a total weight of 0, gets 0.
  static void distribute(std::span<const Slot> slots, int length, int spacing,
                         std::vector<int>& out);
  // The offset and length across of a child aligned within `across` whose
  // preferred length across is `preferred` (fill, or preferred not below
  // across: the whole of it).
  static void alignAcross(uint32_t mode, int across, int preferred, int* offset, int* length);

protected:
  struct Entry {
    std::unique_ptr<MuElement> element;
    uint32_t mode = ModeNatural;
    int value = 1;
    // Where the last layout put the child (setPos is skipped when unchanged).
    Point placedPos;
    bool placed = false;
  };

  // The entry of element, or children_.end().
  std::vector<Entry>::iterator findEntry(MuElement* element);
  std::vector<Entry>::const_iterator findEntry(MuElement* element) const;
  // The child's preferred length along for the length across, and across
  // for the length along.
  int childAlong(MuElement* child, int across) const;
  int childAcross(MuElement* child, int along) const;
  // Preferred length along for the length across, and across for along.
  int measureAlong(int across);
  int measureAcross(int along);
  void dropSizeCache() override;

  uint32_t orientation_;
  int spacing_;
  std::vector<Entry> children_;

private:
  // One remembered answer of a preferred-size question.
  struct CachedHint {
    int argument = 0;
    int answer = 0;
    bool valid = false;
  };
  // Two answers per question, the newer first.
  struct HintCache {
    CachedHint entries[2];
    const CachedHint* find(int argument) const;
    void store(int argument, int answer);
    void clear();
  };

  HintCache alongCache_;
  HintCache acrossCache_;
  // The size of the last completed layout, while its placement still holds.
  Size laidOutSize_;
  bool placementValid_ = false;
  // Scratch of layout(), kept to avoid allocating on every pass.
  std::vector<Slot> slots_;
  std::vector<int> lengths_;
};

}  // namespace zoz
