/*
 * Sizes a scroll area from its child: the preferred sizes add the frame (border and scroll bars)
 * to the child's wish, leave the child unbounded along each scrolling axis, and cap the result at
 * maxSize_. fitContent decides which bars a given room needs and how large the child is laid out.
 * The geometry queries return zero here, so a back-end overriding them changes every result.
 */
#include "zoz/MuScroll.h"

#include <algorithm>

#include "zoz/Zoz.h"

namespace zoz {

MuScroll::MuScroll(MuElement* parent, const char* name, uint32_t style)
    : MuContainerSingle(parent, name), style_(style) {}

MuScroll::~MuScroll() = default;

MuScroll* MuScroll::create(MuContainer* parent, const char* name, uint32_t style) {
  return adopt(parent, requireHook(muScrollFactory, "muScrollFactory")(parent, name, style));
}

int MuScroll::preferredWidth(int height) {
  const Size frame = frameSize();
  // Along a scrolling axis the child is asked with the unbounded length. Otherwise it gets the
  // given length less the frame: a height of 100 with a 10-high horizontal bar leaves 90.
  const int childHeight = (style_ & ScrollVertical) ? kUnbounded : height;
  int width = frame.x;
  if (MuElement* c = child())
    width += c->preferredWidth(childHeight - frame.y);
  // For example, a vertical bar 12 wide and a child wanting 200 give 212, lowered to maxSize_.x
  // when that is smaller.
  return std::min(width, maxSize_.x);
}

int MuScroll::preferredHeight(int width) {
  const Size frame = frameSize();
  const int childWidth = (style_ & ScrollHorizontal) ? kUnbounded : width;
  int height = frame.y;
  if (MuElement* c = child())
    height += c->preferredHeight(childWidth - frame.x);
  return std::min(height, maxSize_.y);
}

const char* MuScroll::typeName() const { return "scroll"; }

std::string MuScroll::dump() {
  std::string out = MuElement::dump();
  dumpf(out, "element Scroll\nstyle %d\n", static_cast<int>(style_));
  return out;
}

Point MuScroll::getScrollPosition() { return {}; }

void MuScroll::setScrollPosition(const Point&) {}

void MuScroll::setMaxSize(const Size& size) {
  maxSize_ = size;
  sizeHintsChanged();
}

Size MuScroll::borderSize() { return {}; }

int MuScroll::horizontalScrollbarHeight() { return 0; }

int MuScroll::verticalScrollbarWidth() { return 0; }

Size MuScroll::frameSize() {
  Size frame;
  if (style_ & Bordered) {
    const Size border = borderSize();
    // A border of (2,3) gives a frame of (4,6) before the bars are added.
    frame = Size(2 * border.x, 2 * border.y);
  }
  if (style_ & ScrollVertical)
    frame.x += verticalScrollbarWidth();
  if (style_ & ScrollHorizontal)
    frame.y += horizontalScrollbarHeight();
  return frame;
}

void MuScroll::fitContent(Size& available, Size& content, bool* horizontalShown, bool* verticalShown) {
  MuElement* c = child();
  auto childHeight = [c](int width) { return c ? c->preferredHeight(width) : 0; };
  auto childWidth = [c](int height) { return c ? c->preferredWidth(height) : 0; };
  bool hShown = false;
  bool vShown = false;
  content = available;

  auto verticalCheck = [&] {
    if (!(style_ & ScrollVertical) || vShown)
      return;
    if (available.y >= childHeight(content.x))
      return;
    vShown = true;
    available.x -= verticalScrollbarWidth();
    if (!hShown)
      content.x = available.x;
    // The content is never smaller than the viewport along either axis.
    content.y = std::max(content.y, childHeight(content.x));
  };
  auto horizontalCheck = [&] {
    if (!(style_ & ScrollHorizontal) || hShown)
      return;
    if (available.x >= childWidth(content.y))
      return;
    hShown = true;
    available.y -= horizontalScrollbarHeight();
    if (!vShown)
      content.y = available.y;
    content.x = std::max(content.x, childWidth(content.y));
  };

  verticalCheck();
  // Tracing room (300,200), a child 150 high at width 300 and 400 wide at height 200, with a
  // 10-high horizontal bar: the first vertical check passes, so the horizontal bar shows. Room
  // becomes (300,190) and content (400,190). The second vertical check then shows a vertical bar
  // only if the child is taller than 190 at width 400.
  horizontalCheck();
  verticalCheck();
  if (horizontalShown)
    *horizontalShown = hShown;
  if (verticalShown)
    *verticalShown = vShown;
}

}  // namespace zoz
