/*
 * Implements a toggle with two ways of drawing. The built-in set names select an 8 x 8 mask drawn
 * in a bevelled box. Any other name loads three named images, and the off image fixes the size.
 * setState is the only place state_ changes: it repaints and reports changed. activated toggles
 * through setState before passing the event on.
 */
#include "wvw/WCheckBox.h"

#include <algorithm>

#include "plat/StrUtil.h"
#include "rfb/Graphics.h"
#include "rfb/RectOps.h"
#include "wvw/WidgetStyle.h"

namespace wvw {

const rfb::u8 WCheckBox::kCheckMark[8] = {0x02, 0x06, 0x8E, 0xDC, 0xF8, 0x70, 0x20, 0x00};
const rfb::u8 WCheckBox::kDotMark[8] = {0x00, 0x00, 0x18, 0x3C, 0x3C, 0x18, 0x00, 0x00};

namespace {

// The box of the built-in marks, and the mark inside it.
constexpr int kBoxSize = 10;
constexpr int kMarkSize = 8;

}  // namespace

WCheckBox::WCheckBox(const char* imageSet, rfb::u32 state) : state_(state) {
  // The built-in names are checked first, so either one never triggers an image lookup.
  if (plat::strCompare(imageSet, kCheckSet) == 0) {
    mark_ = kCheckMark;
  } else if (plat::strCompare(imageSet, kDotSet) == 0) {
    radio_ = true;
    mark_ = kDotMark;
  } else {
    // A null set name gives the image names "off-", "on-" and "ind-".
    const char* set = imageSet ? imageSet : "";
    offImage_ = tdutil::getNamedImage(plat::String::format("off-%s", set).get(), {0, 0});
    onImage_ = tdutil::getNamedImage(plat::String::format("on-%s", set).get(), {0, 0});
    indImage_ = tdutil::getNamedImage(plat::String::format("ind-%s", set).get(), {0, 0});
    size_ = {offImage_->width(), offImage_->height()};
  }
  // Built-in sets keep the default 16 x 16.
  resize(size_);
}

WCheckBox::~WCheckBox() = default;

void WCheckBox::setState(rfb::u8 state) {
  // Setting the same state again neither repaints nor reports changed.
  if (state == state_)
    return;
  state_ = state;
  damageAll();
  changed(this);
}

bool WCheckBox::focusChanged(rfb::u8 direction, Widget* target) {
  if (target == this)
    damageAll();
  return WButton::focusChanged(direction, target);
}

bool WCheckBox::activated(Widget* target) {
  if (target == this)
    setState(state_ != kOn ? kOn : kOff);
  return WButton::activated(target);
}

void WCheckBox::paint(rfb::WritablePixelBuffer& pb) {
  WButton::paint(pb);
  if (mark_) {
    const WidgetStyle* style = getStyle();
    // The box is centred. A 16 x 16 widget gets the box at (3, 3) to (13, 13) and the mark at (4,
    // 4) to (12, 12).
    const int x = (width_ - kBoxSize) / 2, y = (height_ - kBoxSize) / 2;
    const Rect box(x, y, x + kBoxSize, y + kBoxSize);
    rfb::fillRect(pb, box, style->pixel(pb, enabled_ ? WidgetStyle::kContentBg : WidgetStyle::kDisabledContentBg));
    const Rect outer = insetRect(box, 2);
    paintBevel(pb, outer, true, radio_);
    if (hasFocus())
      rfb::drawRoundRect(pb, outer, radio_ ? 8 : 3, style->pixel(pb, WidgetStyle::kFrame));
    // Indeterminate always shows the dot mask, even in the check set.
    const rfb::u8* bits = state_ == kOn ? mark_ : state_ == kIndeterminate ? kDotMark : nullptr;
    if (bits) {
      const Rect markRect(x + 1, y + 1, x + 1 + kMarkSize, y + 1 + kMarkSize);
      rfb::fillMask(pb, markRect, textPixel(pb), bits, 0, 0);
    }
    return;
  }
  const tdutil::NamedImage* image = state_ == kOff ? &offImage_ : state_ == kOn ? &onImage_
                                    : state_ == kIndeterminate ? &indImage_ : nullptr;
  // A missing or empty image draws nothing beyond what WButton painted.
  if (!image || !*image || (*image)->width() == 0 || (*image)->height() == 0)
    return;
  // Never past the image: the three files need not be of one size.
  const Rect r(0, 0, std::min(size_.x, (*image)->width()), std::min(size_.y, (*image)->height()));
  // blendOver composites the image onto what is already painted.
  rfb::copyRect(**image, {0, 0}, pb, r, rfb::blendOver);
}

Size WCheckBox::preferredSize() { return size_; }

}  // namespace wvw
