/*
 * Builds a scrollbar from two arrow buttons around a slider. Clicks step the slider, and holding a
 * button repeats the step on a timer that speeds up. WScrollView puts its content in a viewport,
 * shows each bar only when the content overflows, and moves the content to the negative of the
 * sliders' position whenever a slider changes.
 */
#include "wvw/WScrollbar.h"

#include <algorithm>

#include "rfb/Graphics.h"
#include "wvw/WidgetStyle.h"

namespace wvw {

// Arrow images for the buttons, with the size kArrowSize.
const rfb::u8 WScrollbar::kLeftArrow[8] = {0x04, 0x0c, 0x1c, 0x3c, 0x3c, 0x1c, 0x0c, 0x04};
const rfb::u8 WScrollbar::kRightArrow[8] = {0x20, 0x30, 0x38, 0x3c, 0x3c, 0x38, 0x30, 0x20};
const rfb::u8 WScrollbar::kUpArrow[8] = {0x00, 0x00, 0x18, 0x3c, 0x7e, 0xff, 0x00, 0x00};
const rfb::u8 WScrollbar::kDownArrow[8] = {0x00, 0x00, 0xff, 0x7e, 0x3c, 0x18, 0x00, 0x00};

namespace {

constexpr Size kArrowSize{8, 8};

}  // namespace

// ---- WScrollbar

WScrollbar::WScrollbar(bool horizontal, int step)
    : WLayout(true),
      slider_(horizontal),
      step_(step),
      decButton_(horizontal ? kLeftArrow : kUpArrow, kArrowSize),
      incButton_(horizontal ? kRightArrow : kDownArrow, kArrowSize) {
  // The children are added in order along the bar: decrease button, slider, increase button.
  addChild(&decButton_, nullptr);
  addChild(&slider_, nullptr);
  addChild(&incButton_, nullptr);
}

WScrollbar::~WScrollbar() {
  // The timer is stopped before the buttons it polls are removed.
  repeatTimer_.stop();
  removeChild(&incButton_);
  removeChild(&slider_);
  removeChild(&decButton_);
}

void WScrollbar::stepBy(int delta) {
  // Only the bar's own axis moves; the other coordinate stays 0.
  const Point v = slider_.value();
  if (slider_.isHorizontal())
    slider_.setValue(Point(v.x + delta, 0));
  else
    slider_.setValue(Point(0, v.y + delta));
}

bool WScrollbar::activated(Widget* target) {
  if (target == &incButton_)
    stepBy(step_);
  else if (target == &decButton_)
    stepBy(-step_);
  return WLayout::activated(target);
}

bool WScrollbar::changed(Widget* target) {
  // A change of either button (its pressed state) starts the first, longer repeat delay.
  if (target == &incButton_ || target == &decButton_)
    repeatTimer_.start(kRepeatDelayMs);
  return WLayout::changed(target);
}

bool WScrollbar::timerExpired(plat::Timer* timer) {
  if (timer != &repeatTimer_)
    return WLayout::timerExpired(timer);
  // While a button is held, each expiry steps once and restarts with four fifths of the interval,
  // never below kMinRepeatMs: 500 ms becomes 400, then 320.
  if (incButton_.isPressed())
    stepBy(step_);
  if (decButton_.isPressed())
    stepBy(-step_);
  if (incButton_.isPressed() || decButton_.isPressed())
    repeatTimer_.start(std::max(kMinRepeatMs, repeatTimer_.getInterval() * 4 / 5));
  // The timer stops once no button is pressed.
  return false;
}

bool WScrollbar::sizeChanged(Widget* target) {
  if (target == this) {
    // The buttons are squares as thick as the bar: a vertical bar 16 wide and 100 high gets
    // buttons at 0 to 16 and 84 to 100.
    const int s = slider_.isHorizontal() ? height_ : width_;
    setChildRect(&decButton_, Rect(0, 0, s, s));
    if (slider_.isHorizontal())
      setChildRect(&slider_, Rect(s, 0, width_ - s, s));
    else
      setChildRect(&slider_, Rect(0, s, s, height_ - s));
    // One rectangle serves both orientations, because the bar's thickness equals the other side.
    setChildRect(&incButton_, Rect(width_ - s, height_ - s, width_, height_));
  }
  return WLayout::sizeChanged(target);
}

void WScrollbar::paint(rfb::WritablePixelBuffer& pb) {
  // The track in the shade of a button face, light or dark with the style.
  rfb::fillRect(pb, Rect(0, 0, width_, height_), getStyle()->pixel(pb, WidgetStyle::kFaceShade));
  WLayout::paint(pb);
}

bool WScrollbar::acceptsFocus() { return false; }

// ---- WScrollView

WScrollView::WScrollView(int step) : WLayout(true), hbar_(true, step), vbar_(false, step) {
  // The bars get their thickness now; their length comes in updateScrollbars.
  hbar_.resize(Size(0, kBarThickness));
  vbar_.resize(Size(kBarThickness, 0));
  hbar_.setVisible(false);
  vbar_.setVisible(false);
  addChild(&viewport_, nullptr);
  addChild(&hbar_, nullptr);
  addChild(&vbar_, nullptr);
}

WScrollView::~WScrollView() {
  // The content is the owner's and may be gone already: like any layout, the
  // viewport lets go of its list without touching it.
  removeChild(&vbar_);
  removeChild(&hbar_);
  removeChild(&viewport_);
}

void WScrollView::setContent(Widget* w) {
  if (content_)
    viewport_.removeChild(content_);
  content_ = w;
  if (w)
    viewport_.addChild(w, nullptr);
  // Always redoes the bars, so a new content is placed at the sliders' current position.
  updateScrollbars();
}

Point WScrollView::scrollPosition() const {
  const WSlider& h = hbar_.slider();
  const WSlider& v = vbar_.slider();
  // The scroll position is each slider's value plus its offset.
  return {h.value().x + h.offset(), v.value().y + v.offset()};
}

void WScrollView::placeContent() {
  if (content_)
    viewport_.moveChild(content_, -scrollPosition());
}

void WScrollView::updateScrollbars() {
  // With no content, the bars and viewport stay as they were.
  if (!content_)
    return;
  const int cw = content_->width(), ch = content_->height();
  const int w = width_, h = height_;
  bool hShown = cw > w;
  bool vShown = ch > h;
  // Each bar's thickness can make the other one needed, so both are checked again: content 300x190
  // in 200x200 first needs only the horizontal bar, and then 190 > 184 needs the vertical one too.
  hShown = cw > w - (vShown ? vbar_.width() : 0);
  vShown = ch > h - (hShown ? hbar_.height() : 0);
  const int vw = w - (vShown ? vbar_.width() : 0);
  const int vh = h - (hShown ? hbar_.height() : 0);
  if (hShown)
    setChildRect(&hbar_, Rect(0, h - hbar_.height(), vw, h));
  if (vShown)
    setChildRect(&vbar_, Rect(w - vbar_.width(), 0, w, vh));
  hbar_.setVisible(hShown);
  vbar_.setVisible(vShown);
  viewport_.resize(Size(vw, vh));

  WSlider& vs = vbar_.slider();
  vs.setOffset(0);
  vs.setPage(Point(0, vh));
  // The slider's range is the overflow: content 300 wide in a 184-wide view scrolls by 116.
  vs.setRange(Point(0, ch - vh));
  WSlider& hs = hbar_.slider();
  hs.setOffset(0);
  hs.setPage(Point(vw, 0));
  hs.setRange(Point(cw - vw, 0));
  placeContent();
}

bool WScrollView::changed(Widget* target) {
  if (target == &hbar_.slider() || target == &vbar_.slider())
    placeContent();
  return WLayout::changed(target);
}

bool WScrollView::attached(Widget* target) {
  if (target == this)
    updateScrollbars();
  return WLayout::attached(target);
}

bool WScrollView::sizeChanged(Widget* target) {
  if (target == this || (target && target == content_))
    updateScrollbars();
  return WLayout::sizeChanged(target);
}

bool WScrollView::buttonDown(rfb::u8 button, Widget* target) {
  // Buttons 3 and 4 scroll up and down by kWheelLines steps.
  if (button == 3 || button == 4) {
    WSlider& vs = vbar_.slider();
    const int lines = kWheelLines * vbar_.step();
    const int y = scrollPosition().y + (button == 3 ? -lines : lines);
    vs.setValue(Point(0, y - vs.offset()));
    hbar_.slider().setValue(hbar_.slider().value());
  }
  return WLayout::buttonDown(button, target);
}

void WScrollView::makeVisible(Widget* child, const Rect& r) {
  // Only the viewport's requests are handled; r is in viewport coordinates.
  if (child != &viewport_)
    return;
  const Point pos = scrollPosition();
  const int vw = viewport_.width(), vh = viewport_.height();
  // Already fully in view: no scrolling.
  if (Rect(0, 0, vw, vh).encloses(r))
    return;
  WSlider& hs = hbar_.slider();
  WSlider& vs = vbar_.slider();
  const int x = std::min(std::max(r.x2 + pos.x - vw, pos.x), r.x1 + pos.x) - hs.offset();
  // Scrolls as little as possible: with vh 100, pos.y 0 and r from 150 to 170, y = min(max(70, 0),
  // 150) = 70, so the bottom of r meets the bottom of the view.
  const int y = std::min(std::max(r.y2 + pos.y - vh, pos.y), r.y1 + pos.y) - vs.offset();
  hs.setValue(Point(x, 0));
  vs.setValue(Point(0, y));
}

}  // namespace wvw
