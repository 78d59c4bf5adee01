// wvw::WTooltip: the small popup that explains a widget. A layout holding one
// rich text on the help background, sized to its text wrapped at maxWidth
// and shown through the screen root next to its owner, on the owner's other
// side when it would leave the screen. Host windows get theirs through the
// tooltip factory, whose first value is makeHostTooltip.
#pragma once

#include <memory>

#include "plat/Markup.h"
#include "wvw/TooltipView.h"
#include "wvw/WLayout.h"
#include "wvw/WRichText.h"
#include "wvw/WidgetStyle.h"

namespace wvw {

class WTooltip : public WLayout, public TooltipView {
public:
  // The text wraps at maxWidth; linkCallback (may be null) follows links.
  WTooltip(rfb::u32 maxWidth, plat::Markup::LinkCallback* linkCallback);
  ~WTooltip() override;

  // The tooltip of one host window: wrapping at maxWidth, no link callback.
  static std::unique_ptr<TooltipView> makeHostTooltip(unsigned maxWidth);

  // Plain text, shown literally.
  void setText(const char* text) override;
  // Marked-up text.
  void setMarkup(const char* markup);
  void setMaxWidth(rfb::u32 maxWidth);
  // Sizes the rich text to its text wrapped at maxWidth, and the tooltip to
  // the rich text plus a 2-pixel border.
  virtual void fit();
  // Opens the popup at pos (owner's coordinates), kept on the screen by
  // moving it to the owner's other side.
  void show(const Point& pos, Widget* owner) override;
  void hide() override;

  rfb::u32 maxWidth() const { return maxWidth_; }
  WRichText& richText() { return richText_; }
  const WidgetStyle& tooltipStyle() const { return tooltipStyle_; }

  void paint(rfb::WritablePixelBuffer& pb) override;

private:
  rfb::u32 maxWidth_;
  WRichText richText_;
  WidgetStyle tooltipStyle_;
  WRoot* root_ = nullptr;
};

}  // namespace wvw
