/*
 * Builds the tooltip popup. The constructor gives its single rich-text child a copy of the default
 * style with the help background. Every text or width change runs fit, which sizes the text first
 * and then the tooltip around it. show places the popup through the owner's screen root and keeps
 * that root, so hide and the destructor can close it. paint fills the background, paints the
 * child, then draws a square frame over the edge.
 */
#include "wvw/WTooltip.h"

#include "plat/Color.h"
#include "plat/DString.h"
#include "rfb/Graphics.h"

namespace wvw {

namespace {

// The rich text's distance from the tooltip's edges.
constexpr int kBorder = 2;
// The gap kept from the owner's origin when the tooltip flips to its other side.
constexpr int kFlipGap = 2;

plat::Color helpBackground() { return plat::getColor("helpBg", plat::Color()); }

}  // namespace

WTooltip::WTooltip(rfb::u32 maxWidth, plat::Markup::LinkCallback* linkCallback)
    : WLayout(true), maxWidth_(maxWidth), richText_(linkCallback, nullptr), tooltipStyle_(*getDefaultStyle()) {
  tooltipStyle_.colours[WidgetStyle::kBackground] = helpBackground();
  richText_.setStyle(&tooltipStyle_);
  addChild(&richText_, nullptr);
  richText_.setWordWrap(true);
}

std::unique_ptr<TooltipView> WTooltip::makeHostTooltip(unsigned maxWidth) {
  return std::make_unique<WTooltip>(maxWidth, nullptr);
}

WTooltip::~WTooltip() {
  // hide needs root_, so the popup is taken down before the child goes.
  hide();
  removeChild(&richText_);
}

void WTooltip::setText(const char* text) {
  plat::DString escaped;
  plat::Markup::appendText(escaped, text);
  richText_.setText(escaped.c_str());
  fit();
}

void WTooltip::setMarkup(const char* markup) {
  richText_.setText(markup);
  fit();
}

void WTooltip::setMaxWidth(rfb::u32 maxWidth) {
  maxWidth_ = maxWidth;
  fit();
}

void WTooltip::fit() {
  // The first resize fixes the width at maxWidth, so the text's preferred size is taken at that
  // width; the second resize takes the preferred size itself.
  richText_.resize(Size(static_cast<int>(maxWidth_), richText_.preferredSize().y));
  richText_.resize(richText_.preferredSize());
  moveChild(&richText_, Point(kBorder, kBorder));
  // A 120 x 40 text gives a 124 x 44 tooltip, with the text at (2, 2).
  resize(Size(richText_.width() + 2 * kBorder, richText_.height() + 2 * kBorder));
}

void WTooltip::show(const Point& pos, Widget* owner) {
  Point origin;
  WRoot* root = owner->getRoot(&origin);
  if (!root)
    return;
  root_ = root;
  Point at = pos + origin;
  const Rect screen = root->getScreenRect();
  // The flip ignores pos. On an 800-wide screen with origin.x 700, pos.x 50 and width 150: 750 +
  // 150 > 800, so at.x becomes 700 - 150 - 2 = 548.
  if (at.x + width_ > screen.width())
    at.x = origin.x - width_ - kFlipGap;
  if (at.y + height_ > screen.height())
    at.y = origin.y - height_ - kFlipGap;
  root->showPopup(this, true, false, at);
}

void WTooltip::hide() {
  // root_ is set only by a show that found a root, so hide before any show does nothing.
  if (root_)
    root_->showPopup(this, false, false, Point(0, 0));
}

void WTooltip::paint(rfb::WritablePixelBuffer& pb) {
  rfb::fillRect(pb, Rect(0, 0, width_, height_), colourPixel(pb, helpBackground()));
  WLayout::paint(pb);
  paintFrame(pb, Rect(0, 0, width_, height_), false);
}

}  // namespace wvw
