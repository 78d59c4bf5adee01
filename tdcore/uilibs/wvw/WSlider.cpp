/*
 * Implements the slider widgets on the shared rounding helper divRound. WSlider2D maps a value in
 * 0..range on each axis to a thumb position over the free travel (widget size minus thumb size),
 * and pointerMove runs that mapping backwards while dragging. setRange calls setPage, which stores
 * the virtual computeThumbSize result, and then setValue, which clamps and reports "changed"; the
 * slider's own "changed" damages it. WDiscreteSlider swaps in a fixed thumb length, arrow-key
 * stepping and a painted groove with ticks.
 */
#include "wvw/WSlider.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>

#include "rfb/Graphics.h"
#include "wvw/WidgetStyle.h"

namespace wvw {

namespace {

// Smallest thumb length along an axis, so a huge range still leaves a thumb to grab.
constexpr int kMinThumb = 8;

// The discrete slider's thumb length, groove depth and tick length.
constexpr int kDiscreteThumb = 11;
constexpr int kGroove = 6;

// The band of the discrete slider's thumb and groove: taken from the height
// whatever the axis.
int thumbBand(int height) { return std::min(height, 20); }

// Saturates 64-bit results to the int range, so adding a page or a step next to INT32_MAX pins
// there instead of wrapping.
int clampInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); }

// The thumb takes the page's share of page + range, e.g. page 10, range 30, track 200 gives 10 *
// 200 / 40 = 50; range 0 gives the whole track, and page 1, range 1000, track 100 rounds to 0 and
// is raised to kMinThumb. The minimum is applied last, so it holds even on a track shorter than 8.
int thumbLength(int page, int range, int length) {
  const int fitted = std::min(length, divRound(static_cast<long long>(page) * length, static_cast<long long>(range) + page));
  return std::max(kMinThumb, fitted);
}

}  // namespace

// Adds half the divisor before C++'s truncating division when the signs agree, and subtracts it
// otherwise, which turns truncation into rounding away from zero: 7 / 2 gives (7 + 1) / 2 = 4, and
// -7 / 2 gives (-7 - 1) / 2 = -4.
int divRound(long long a, long long d) {
  if (d == 0)
    return 0;
  const long long half = d / 2;
  const bool sameSign = (a >= 0) == (d > 0);
  return clampInt(sameSign ? (a + half) / d : (a - half) / d);
}

// ---- WSlider2D

WSlider2D::WSlider2D() { setPage(Point(1, 1)); }

WSlider2D::~WSlider2D() = default;

// Raising each axis to at least 1 keeps thumbLength's divisor range + page positive. It also
// applies to the unused axis of a one-axis slider. The thumb size depends on page, range and
// widget size, so both setRange and sizeChanged come back through here.
void WSlider2D::setPage(const Point& page) {
  page_ = Point(std::max(page.x, 1), std::max(page.y, 1));
  thumbSize_ = computeThumbSize();
  damageAll();
}

Size WSlider2D::computeThumbSize() const {
  return {thumbLength(page_.x, range_.x, width_), thumbLength(page_.y, range_.y, height_)};
}

// Re-sizing the thumb comes before re-clamping the value. Because setValue compares after
// clamping, "changed" fires only when the new range actually pulled the value in.
void WSlider2D::setRange(const Point& range) {
  range_ = Point(std::max(range.x, 0), std::max(range.y, 0));
  setPage(page_);
  setValue(value_);
}

void WSlider2D::setValue(const Point& value) {
  const Point v(std::clamp(value.x, 0, range_.x), std::clamp(value.y, 0, range_.y));
  if (v == value_)
    return;
  value_ = v;
  changed(this);
}

Rect WSlider2D::thumbRect() const {
  // Scales the value over the free travel: width 200, thumb 50, range 30, value 15 gives 150 * 15
  // / 30 = 75. A zero range pins the thumb at 0.
  const int x = range_.x ? divRound(static_cast<long long>(width_ - thumbSize_.x) * value_.x, range_.x) : 0;
  const int y = range_.y ? divRound(static_cast<long long>(height_ - thumbSize_.y) * value_.y, range_.y) : 0;
  return {x, y, x + thumbSize_.x, y + thumbSize_.y};
}

bool WSlider2D::changed(Widget* target) {
  if (target == this)
    damageAll();
  return Widget::changed(target);
}

bool WSlider2D::sizeChanged(Widget* target) {
  if (target == this)
    setPage(page_);
  return Widget::sizeChanged(target);
}

void WSlider2D::paintThumb(rfb::WritablePixelBuffer& pb, const Rect& thumb, bool swapBevel, bool flatWhenDisabled) const {
  // The face takes the style's button colours, so that it follows the dark
  // mode: at rest like a released button's face, while dragged like a
  // pressed one's, flat in the disabled fill when disabled.
  int top = dragging_ ? WidgetStyle::kFaceShade : WidgetStyle::kLightEdge;
  int bottom = dragging_ ? WidgetStyle::kPressedFace : WidgetStyle::kFaceShade;
  if (flatWhenDisabled && !enabled_)
    top = bottom = WidgetStyle::kDisabledContentBg;
  const WidgetStyle* style = getStyle();
  rfb::fillGradient(pb, insetRect(thumb, -2), colourRGB(style->colours[top]), colourRGB(style->colours[bottom]));
  paintBevel(pb, thumb, swapBevel, false);
}

void WSlider2D::paint(rfb::WritablePixelBuffer& pb) { paintThumb(pb, thumbRect(), dragging_, false); }

Size WSlider2D::preferredSize() { return {1, 1}; }

bool WSlider2D::acceptsFocus() { return false; }

// The inverse of thumbRect. grab_, the pointer's offset inside the thumb when it was caught, keeps
// the thumb from jumping under the pointer. With width 200, thumb 50 and range 30, a pointer at
// 100 with grab 25 gives 75 * 30 / 150 = 15. setValue clamps positions outside the track.
bool WSlider2D::pointerMove(const Point& pos, Widget* target) {
  if (target == this && dragging_) {
    const int x = width_ == thumbSize_.x ? 0
                                         : divRound(static_cast<long long>(pos.x - grab_.x) * range_.x,
                                                    width_ - thumbSize_.x);
    const int y = height_ == thumbSize_.y ? 0
                                          : divRound(static_cast<long long>(pos.y - grab_.y) * range_.y,
                                                     height_ - thumbSize_.y);
    setValue(Point(x, y));
  }
  return Widget::pointerMove(pos, target);
}

// Only button 0 on the slider itself acts, at the pointer position the widget already holds. A
// press on the thumb starts a drag.
bool WSlider2D::buttonDown(rfb::u8 button, Widget* target) {
  if (target == this && button == 0) {
    const Rect thumb = thumbRect();
    const Point p = pointerPos_;
    if (thumb.contains(p)) {
      grab_ = p - thumb.tl();
      dragging_ = true;
      damageAll();
    } else {
      // A press beside the thumb moves one page toward the pointer on each axis where it lies
      // outside the thumb: value 10, page 5, click right of the thumb gives 15.
      const int dx = p.x >= thumb.x2 ? 1 : p.x < thumb.x1 ? -1 : 0;
      const int dy = p.y >= thumb.y2 ? 1 : p.y < thumb.y1 ? -1 : 0;
      setValue(Point(clampInt(value_.x + static_cast<long long>(dx) * page_.x),
                     clampInt(value_.y + static_cast<long long>(dy) * page_.y)));
    }
  }
  return Widget::buttonDown(button, target);
}

// The thumb's face colours depend on dragging_, so releasing repaints.
bool WSlider2D::buttonUp(rfb::u8 button, Widget* target) {
  if (target == this && button == 0) {
    dragging_ = false;
    damageAll();
  }
  return Widget::buttonUp(button, target);
}

// ---- WSlider

WSlider::WSlider(bool horizontal) : horizontal_(horizontal) {
  // The page on the cross axis is given as 0 but is raised to 1 by setPage.
  setPage(horizontal ? Point(1, 0) : Point(0, 1));
}

WSlider::~WSlider() = default;

// ---- WDiscreteSlider

WDiscreteSlider::WDiscreteSlider(bool horizontal) : WSlider(horizontal) {
  // The base constructors sized the thumb before this class's own sizing
  // was reachable.
  setPage(page_);
}

WDiscreteSlider::~WDiscreteSlider() = default;

// Only presses aimed at this slider act. The cross-axis value stays 0, and setValue clamps to the
// range. The key is consumed even when the value is already at an end.
bool WDiscreteSlider::keyEvent(rfb::u32 keysym, bool down, Widget* target) {
  if (target == this && down) {
    if (horizontal_ && (keysym == XK_Left || keysym == XK_Right)) {
      setValue(Point(clampInt(value_.x + (keysym == XK_Left ? -1LL : 1LL)), 0));
      return true;
    }
    if (!horizontal_ && (keysym == XK_Up || keysym == XK_Down)) {
      setValue(Point(0, clampInt(value_.y + (keysym == XK_Up ? -1LL : 1LL))));
      return true;
    }
  }
  return WSlider::keyEvent(keysym, down, target);
}

// The thumb's focus frame and the groove's fill depend on focus and enabled state, so both changes
// repaint the whole slider.
bool WDiscreteSlider::focusChanged(rfb::u8 direction, Widget* target) {
  if (target == this)
    damageAll();
  return WSlider::focusChanged(direction, target);
}

bool WDiscreteSlider::enabledChanged(Widget* target) {
  if (target == this)
    damageAll();
  return WSlider::enabledChanged(target);
}

Size WDiscreteSlider::computeThumbSize() const {
  return horizontal_ ? Size(kDiscreteThumb, thumbBand(height_)) : Size(thumbBand(height_), kDiscreteThumb);
}

Size WDiscreteSlider::preferredSize() { return horizontal_ ? Size(10, 26) : Size(26, 10); }

bool WDiscreteSlider::acceptsFocus() { return enabled_ && visible_; }

void WDiscreteSlider::paint(rfb::WritablePixelBuffer& pb) {
  const WidgetStyle* style = getStyle();
  // The groove is centred in the thumb band: a band of 20 and groove of 6 give rows 7 to 13.
  const int a = (thumbBand(height_) - kGroove) / 2, b = a + kGroove;
  const Rect groove = horizontal_ ? Rect(0, a, width_, b) : Rect(a, 0, b, height_);
  if (enabled_)
    rfb::fillRect(pb, insetRect(groove, -1), style->pixel(pb, WidgetStyle::kContentBg));
  paintBevel(pb, groove, true, false);

  const Rect thumb = thumbRect();
  paintThumb(pb, thumb, !dragging_, true);
  if (hasFocus())
    paintFrame(pb, thumb, true);

  const rfb::Pixel tick = style->pixel(pb, WidgetStyle::kDarkEdge);
  const int range = horizontal_ ? range_.x : range_.y;
  const int length = horizontal_ ? width_ : height_;
  const int thumbLen = horizontal_ ? thumbSize_.x : thumbSize_.y;
  const int span = length - thumbLen;
  // Each tick sits under the thumb's centre for thumb position p, in a 1-pixel line from 2 to 8
  // pixels past the thumb band.
  auto drawTick = [&](int p) {
    if (horizontal_) {
      const int x = p + thumbSize_.x / 2;
      rfb::fillRect(pb, Rect(x, thumbSize_.y + 2, x + 1, thumbSize_.y + 8), tick);
    } else {
      const int y = p + thumbSize_.y / 2;
      rfb::fillRect(pb, Rect(thumbSize_.x + 2, y, thumbSize_.x + 8, y + 1), tick);
    }
  };
  if (range > 0 && range >= std::abs(span)) {
    // Neighbouring values lie at most a pixel apart, so the ticks of all
    // range + 1 values cover every position from 0 to span: drawing those
    // gives the same picture without a walk over a range of millions.
    for (int p = std::min(0, span); p <= std::max(0, span); p++)
      drawTick(p);
    return;
  }
  // One tick per value at its rounded thumb position: range 4 over a span of 189 puts ticks at 0,
  // 47, 95, 142 and 189. A zero range draws one tick at 0.
  for (long long k = 0; k <= range; k++)
    drawTick(range ? divRound(k * span, range) : 0);
}

}  // namespace wvw
