/*
 * Shows a caption without its '&' markers, remembers the marked letter's code point and byte
 * offset, and draws a one-pixel underline under that letter over the label's normal painting while
 * showMnemonic is set.
 */
#include "wvw/WLabelWithMnemonic.h"

#include <cstring>

#include "plat/StrUtil.h"
#include "plat/Utf8.h"
#include "rfb/Graphics.h"
#include "tdutil/Font.h"

namespace wvw {

WLabelWithMnemonic::WLabelWithMnemonic(const char* caption, rfb::u32 hAlign) : WLabel(nullptr, hAlign) {
  setCaption(caption);
}

WLabelWithMnemonic::~WLabelWithMnemonic() = default;

void WLabelWithMnemonic::setCaption(const char* caption) {
  // The markers are removed from this copy, so the offset found in it holds for the text setText
  // stores.
  plat::String shown = plat::String::copy(caption);
  mnemonicKey_ = 0;
  mnemonicPos_ = kNoMnemonic;
  if (shown) {
    char* pos = nullptr;
    mnemonicKey_ = plat::extractMnemonic(shown.data(), &pos);
    if (pos)
      mnemonicPos_ = static_cast<rfb::u32>(pos - shown.get());
  }
  setText(shown.get());
}

void WLabelWithMnemonic::setShowMnemonic(bool show) {
  if (show == showMnemonic_)
    return;
  showMnemonic_ = show;
  damageAll();
}

void WLabelWithMnemonic::paint(rfb::WritablePixelBuffer& pb) {
  WLabel::paint(pb);
  // The offset is checked against the current text, since setText can change the text without
  // setCaption.
  if (!showMnemonic_ || mnemonicPos_ == kNoMnemonic || !text_ || mnemonicPos_ >= strlen(text_.get()))
    return;
  tdutil::Font* f = font();
  const char* text = text_.get();
  const char* start = text + mnemonicPos_;
  const char* end = start;
  plat::utf8Next(end, nullptr);
  const int x0 = f->textWidth(text, start);
  const int x1 = f->textWidth(text, end);
  const Point line = linePosition(0);
  const int fh = f->lineHeight();
  rfb::fillRect(pb, Rect(line.x + x0, line.y + fh - 2, line.x + x1, line.y + fh - 1), textPixel(pb));
}

}  // namespace wvw
