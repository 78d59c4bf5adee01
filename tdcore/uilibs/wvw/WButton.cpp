/*
 * Implements the button family. WButton tracks pressed_ from the left button and raises activated
 * on Return, on space, or on a release inside its bounds. WBevelButton repaints itself when it
 * changes or gains focus, and keeps its content inset by kContentInset. WArrow fills a centred
 * triangle one line at a time. WArrowButton is a bevel button whose content is its own member
 * arrow.
 */
#include "wvw/WButton.h"

#include <X11/keysym.h>

#include <algorithm>

#include "rfb/Graphics.h"
#include "wvw/WidgetStyle.h"

namespace wvw {

namespace {

// The X keysym of the space bar.
constexpr rfb::u32 kSpace = 0x20;

}  // namespace

// ---- WButton

WButton::WButton() : WLayout(false) { setPropagateEnabled(true); }

WButton::~WButton() = default;

bool WButton::setPressed(bool pressed) {
  // Returning false when nothing changed lets buttonUp activate only a button that was really
  // pressed.
  if (pressed == pressed_)
    return false;
  pressed_ = pressed;
  changed(this);
  return true;
}

bool WButton::keyEvent(rfb::u32 keysym, bool down, Widget* target) {
  // Only presses aimed at the button itself count; if activated declines, the key goes on to
  // WLayout.
  if (target == this && down && (keysym == XK_Return || keysym == kSpace) && activated(this))
    return true;
  return WLayout::keyEvent(keysym, down, target);
}

bool WButton::acceptsFocus() { return enabled_ && visible_; }

bool WButton::pointerMove(const Point& pos, Widget* target) {
  // Only the left button presses a button: a drag with another button held
  // would leave it pressed, as no release of that button clears it.
  if (target == this && (buttonMask_ & 1))
    setPressed(true);
  return WLayout::pointerMove(pos, target);
}

bool WButton::buttonDown(rfb::u8 button, Widget* target) {
  if (button == 0 && target == this)
    setPressed(true);
  return WLayout::buttonDown(button, target);
}

bool WButton::buttonUp(rfb::u8 button, Widget* target) {
  // setPressed(false) runs before the bounds test, so the state clears even when the release lands
  // outside. Activation needs both an earlier press and a release inside the button.
  if (button == 0 && target == this && setPressed(false) && Rect(0, 0, width_, height_).contains(pointerPos_) &&
      activated(this))
    return true;
  return WLayout::buttonUp(button, target);
}

// ---- WBevelButton

WBevelButton::WBevelButton() = default;

WBevelButton::~WBevelButton() = default;

void WBevelButton::setContent(Widget* w) {
  // The old content is only detached; it is not owned.
  if (content_)
    removeChild(content_);
  content_ = w;
  if (w)
    addChildRect(w, Rect(kContentInset, kContentInset, width_ - kContentInset, height_ - kContentInset), nullptr);
}

bool WBevelButton::focusChanged(rfb::u8 direction, Widget* target) {
  if (target == this)
    damageAll();
  return WButton::focusChanged(direction, target);
}

bool WBevelButton::changed(Widget* target) {
  if (target == this)
    damageAll();
  return WButton::changed(target);
}

bool WBevelButton::sizeChanged(Widget* target) {
  // Keeps the content inset after the button is resized.
  if (target == this && content_)
    setChildRect(content_, Rect(kContentInset, kContentInset, width_ - kContentInset, height_ - kContentInset));
  return WButton::sizeChanged(target);
}

void WBevelButton::paint(rfb::WritablePixelBuffer& pb) {
  const WidgetStyle* style = getStyle();
  int top = WidgetStyle::kLightEdge, bottom = WidgetStyle::kLightEdge;
  // A disabled button gets a flat face. An enabled one gets a vertical gradient whose pair of
  // stops changes while it is pressed.
  if (enabled_) {
    top = pressed_ ? WidgetStyle::kFaceShade : WidgetStyle::kLightEdge;
    bottom = pressed_ ? WidgetStyle::kPressedFace : WidgetStyle::kFaceShade;
  }
  rfb::fillGradient(pb, Rect(2, 2, width_ - 2, height_ - 2), colourRGB(style->colours[top]), colourRGB(style->colours[bottom]));
  WButton::paint(pb);
  const Rect all(0, 0, width_, height_);
  // The bevel is drawn after the children so it frames the content; it is raised unless the button
  // is pressed.
  paintBevel(pb, all, !pressed_, false);
  if (hasFocus())
    paintFrame(pb, all, true);
}

Size WBevelButton::preferredSize() {
  if (!content_)
    return {2 * kContentInset, 2 * kContentInset};
  const Size s = content_->preferredSize();
  return {s.x + 2 * kContentInset, s.y + 2 * kContentInset};
}

// ---- WArrow

WArrow::WArrow(rfb::u32 direction) : direction_(direction) {}

WArrow::~WArrow() = default;

void WArrow::setInset(rfb::u32 inset) {
  if (inset == inset_)
    return;
  inset_ = inset;
  damageAll();
}

bool WArrow::enabledChanged(Widget* target) {
  if (target == this)
    damageAll();
  return Widget::enabledChanged(target);
}

void WArrow::paint(rfb::WritablePixelBuffer& pb) {
  const int side = std::min(width_, height_);
  const int sx = (width_ - side) / 2, sy = (height_ - side) / 2;
  const int inset = static_cast<int>(inset_);
  const int x1 = sx + inset, y1 = sy + inset, x2 = sx + side - inset, y2 = sy + side - inset;
  // n is the side of the inset square, rows = ceil(n / 2) lines that shrink by one pixel at each
  // end, and q centres the triangle's height. For 16 x 16 with inset 2: x1 = 2, x2 = 14, n = 12,
  // rows = 6, q = 3. A down arrow then fills y = 5 to 10 with widths 12, 10, ..., 2.
  const int n = x2 - x1;
  const int rows = (n + 1) / 2;
  const int q = n / 4;
  if (rows <= 0)
    return;
  const rfb::Pixel p = textPixel(pb);
  for (int k = 0; k < rows; k++) {
    switch (direction_) {
      case kUp: {
        const int y = y2 - q - 1 - k;
        rfb::fillRect(pb, Rect(x1 + k, y, x2 - k, y + 1), p);
        break;
      }
      case kDown: {
        const int y = y1 + q + k;
        rfb::fillRect(pb, Rect(x1 + k, y, x2 - k, y + 1), p);
        break;
      }
      case kRight: {
        const int x = x1 + q + k;
        rfb::fillRect(pb, Rect(x, y1 + k, x + 1, y2 - k), p);
        break;
      }
      case kLeft: {
        const int x = x2 - q - 1 - k;
        rfb::fillRect(pb, Rect(x, y1 + k, x + 1, y2 - k), p);
        break;
      }
      default:
        // An unknown direction draws nothing.
        return;
    }
  }
}

Size WArrow::preferredSize() { return {4, 4}; }

bool WArrow::acceptsFocus() { return false; }

// ---- WArrowButton

WArrowButton::WArrowButton(rfb::u32 direction) : arrow_(direction) { setContent(&arrow_); }

// arrow_ is destroyed before the base parts, so it is removed from the child list first.
WArrowButton::~WArrowButton() { setContent(nullptr); }

}  // namespace wvw
