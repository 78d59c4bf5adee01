// zoz::MuScrollWvw: a scroll area bound to the widget set. Its widget is a
// background layout (wvw::WBgLayout) that draws the border and background and
// holds a wvw::WScrollView whose content is the child's widget. Every size
// change of the background lays the child out again, so the bars follow the
// dialog's size.
#pragma once

#include "wvw/WBgLayout.h"
#include "wvw/WScrollbar.h"
#include "zoz/MuScroll.h"
#include "zoz/wvw/MuCommonWvw.h"

namespace zoz {

class MuScrollWvw : public MuScroll, private wvw::WInputHandler {
public:
  // The line step of both scroll bars.
  static constexpr int kLineStep = 15;

  MuScrollWvw(MuElement* parent, const char* name, uint32_t style);
  // Deletes the child while the scroll view still exists.
  ~MuScrollWvw() override;

  // The creator behind muScrollFactory.
  static MuScroll* factory(MuContainer* parent, const char* name, uint32_t style);

  // Each child's font, then the background: the style's background colour,
  // light grey (216, 216, 216) when it has none or it names no colour.
  void applyFont() override;
  // The single-child rule, then the child's widget becomes the scroll view's
  // content and the child is laid out. A child without a widget fails
  // "!assertCommon || c" (it stays the scroll area's child).
  void addChild(MuElement* element) override;
  // Empties the scroll view first.
  void removeChild(MuElement* element) override;
  void deleteAllChildren() override;
  // The scroll view takes the size less the border; the child gets the
  // content size that fitContent chooses for it.
  void layout() override;
  // The scroll bars' values plus their minimums.
  Point getScrollPosition() override;
  // Clamped to the ranges of the bars.
  void setScrollPosition(const Point& pos) override;
  // (2, 2).
  Size borderSize() override;
  // The thickness of the bars (16).
  int horizontalScrollbarHeight() override;
  int verticalScrollbarWidth() override;

  wvw::WBgLayout& widget() { return background_; }
  wvw::WScrollView& scrollView() { return scrollView_; }

private:
  // The background was resized: layout. Never consumed.
  bool sizeChanged(wvw::Widget* widget) override;

  wvw::WBgLayout background_;
  wvw::WScrollView scrollView_;
};

}  // namespace zoz
