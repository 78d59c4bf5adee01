#include "wvw/WPanel.h"

#include <algorithm>

namespace wvw {

namespace {

// Where the caption sits on the frame's top line.
constexpr int kCaptionX = 10;

}  // namespace

WPanel::WPanel(const char* caption) : WLayout(true), caption_(caption, 0) {
  caption_.resize(caption_.preferredSize());
  frameTop_ = caption_.height() / 2;
  addChild(&caption_, nullptr);
  addChild(&inner_, nullptr);
}

WPanel::~WPanel() {
  removeChild(&inner_);
  removeChild(&caption_);
}

bool WPanel::sizeChanged(Widget* target) {
  if (target == this) {
    const int inset = static_cast<int>(inset_);
    moveChild(&caption_, Point(kCaptionX, 0));
    // As wide as the inside of the frame, so that it never reaches past it.
    inner_.resize(Size(width_ - 2 * inset, inner_.preferredSize().y));
    moveChild(&inner_, Point(inset, caption_.height() + inset));
  }
  return WLayout::sizeChanged(target);
}

void WPanel::paint(rfb::WritablePixelBuffer& pb) {
  paintBevel(pb, Rect(0, frameTop_, width_, height_), true, false);
  WLayout::paint(pb);
}

Size WPanel::preferredSize() {
  const Size in = inner_.preferredSize();
  const int inset = static_cast<int>(inset_);
  return {std::max(in.x, caption_.width()) + 2 * inset, in.y + 2 * inset + caption_.height()};
}

void WPanel::setEnabled(bool enabled) {
  caption_.setEnabled(enabled);
  WLayout::setEnabled(enabled);
}

}  // namespace wvw
