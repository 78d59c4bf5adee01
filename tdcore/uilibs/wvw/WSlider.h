// Sliders. wvw::WSlider2D moves a rectangular thumb over a two-dimensional
// integer range; its thumb size follows a page size, as in a scroll bar, and
// only the thumb is painted. wvw::WSlider keeps to one axis and adds the
// value at the start of the track (the moving part of every scroll bar).
// wvw::WDiscreteSlider is a slider drawn as a groove with a tick per value,
// moved one step at a time by the arrow keys.
#pragma once

#include "wvw/Widget.h"

namespace wvw {

class WSlider2D : public Widget {
public:
  WSlider2D();
  ~WSlider2D() override;

  // The visible part on each axis (at least 1); sizes the thumb.
  void setPage(const Point& page);
  // The largest value on each axis (not below 0); the value is pulled in.
  void setRange(const Point& range);
  // Clamped to 0..range; reports "changed" when it moves.
  void setValue(const Point& value);
  const Point& range() const { return range_; }
  const Point& value() const { return value_; }
  const Point& page() const { return page_; }
  const Size& thumbSize() const { return thumbSize_; }
  bool isDragging() const { return dragging_; }
  // The thumb's rectangle in widget coordinates.
  Rect thumbRect() const;

  bool changed(Widget* target) override;
  bool sizeChanged(Widget* target) override;
  void paint(rfb::WritablePixelBuffer& pb) override;
  Size preferredSize() override;
  bool acceptsFocus() override;
  bool pointerMove(const Point& pos, Widget* target) override;
  bool buttonDown(rfb::u8 button, Widget* target) override;
  bool buttonUp(rfb::u8 button, Widget* target) override;

protected:
  // The thumb's size for the page, range and widget size: setPage stores it.
  virtual Size computeThumbSize() const;
  // Paints the thumb's gradient face (flat grey when disabled, if asked) and
  // its bevel.
  void paintThumb(rfb::WritablePixelBuffer& pb, const Rect& thumb, bool swapBevel, bool flatWhenDisabled) const;

  Point range_;
  Point value_;
  Point page_;
  Size thumbSize_;
  Point grab_;
  bool dragging_ = false;
};

class WSlider : public WSlider2D {
public:
  explicit WSlider(bool horizontal);
  ~WSlider() override;

  // The owner's value for the start of the track.
  int offset() const { return offset_; }
  void setOffset(int offset) { offset_ = offset; }
  bool isHorizontal() const { return horizontal_; }

protected:
  int offset_ = 0;
  bool horizontal_;
};

class WDiscreteSlider : public WSlider {
public:
  explicit WDiscreteSlider(bool horizontal);
  ~WDiscreteSlider() override;

  // Left and Right (Up and Down when vertical) move one step.
  bool keyEvent(rfb::u32 keysym, bool down, Widget* target) override;
  bool focusChanged(rfb::u8 direction, Widget* target) override;
  bool enabledChanged(Widget* target) override;
  void paint(rfb::WritablePixelBuffer& pb) override;
  Size preferredSize() override;
  bool acceptsFocus() override;

protected:
  // A fixed length along the axis, the height of the thumb band across it.
  Size computeThumbSize() const override;
};

// a / d rounded to the nearest integer, halves away from zero; 0 for d = 0.
int divRound(long long a, long long d);

}  // namespace wvw
