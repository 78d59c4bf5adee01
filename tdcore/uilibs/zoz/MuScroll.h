// zoz::MuScroll: a single-child container that shows its child in a viewport
// with scroll bars, so that a child larger than the room the dialog gives it
// stays reachable. The style chooses the scrolling directions and a border.
// The element decides how large the child is laid out and which bars are
// needed (fitContent); the scrolling itself belongs to the back-end.
#pragma once

#include <climits>
#include <cstdint>

#include "zoz/MuContainer.h"

namespace zoz {

class MuScroll : public MuContainerSingle {
public:
  // ---- Style bits, fixed at construction
  static constexpr uint32_t ScrollVertical = 0x1;
  static constexpr uint32_t ScrollHorizontal = 0x2;
  static constexpr uint32_t Bordered = 0x4;

  // The length passed to the child along a scrolling axis.
  static constexpr int kUnbounded = 1073741823;

  // No maximum size (both INT_MAX).
  MuScroll(MuElement* parent, const char* name, uint32_t style);
  ~MuScroll() override;

  // Through muScrollFactory; added to the parent. The child is then created
  // with the scroll area as its parent.
  static MuScroll* create(MuContainer* parent, const char* name, uint32_t style);

  // The frame's width plus the child's preferred width for the height (the
  // unbounded height when scrolling vertically) less the frame's height;
  // never above the maximum width.
  int preferredWidth(int height) override;
  // Likewise across: unbounded width when scrolling horizontally, never
  // above the maximum height.
  int preferredHeight(int width) override;
  const char* typeName() const override;
  // The element dump, then "element Scroll\nstyle %d\n".
  std::string dump() override;

  // ---- Scroll area operations

  // The content's offset at the viewport's origin; (0,0) here.
  virtual Point getScrollPosition();
  // Nothing here; the back-end scrolls (clamped to its ranges).
  virtual void setScrollPosition(const Point& pos);
  // Upper bounds of the natural size.
  virtual void setMaxSize(const Size& size);
  // (0,0) here.
  virtual Size borderSize();
  // 0 here.
  virtual int horizontalScrollbarHeight();
  virtual int verticalScrollbarWidth();
  // Twice the border when bordered, plus the bar of each scrolling axis.
  virtual Size frameSize();

  // Chooses the bars and the child's size for the room `available`:
  // `content` starts as `available`; a bar is shown when the child needs more
  // than the room along its axis (vertical first, then horizontal, then the
  // vertical once more, since a horizontal bar takes height). `available`
  // comes back less the bars chosen; either flag pointer may be null.
  void fitContent(Size& available, Size& content, bool* horizontalShown, bool* verticalShown);

  uint32_t getStyle() const { return style_; }
  Size getMaxSize() const { return maxSize_; }

private:
  uint32_t style_;
  Size maxSize_{INT_MAX, INT_MAX};
};

}  // namespace zoz
