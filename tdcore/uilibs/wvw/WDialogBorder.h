// wvw::WDialogBorder: the root widget of a framed dialog window. It holds the
// dialog's content layout as its only child, keeps it over its whole area (the
// content is not inset) and draws a frame of `borderWidth` pixels around its
// rectangle over the content, in the style's frame colour.
#pragma once

#include "wvw/WLayout.h"

namespace wvw {

class WDialogBorder : public WLayout {
public:
  // Adds content at (0, 0); the content is not owned and must outlive the
  // border or be removed from it first.
  explicit WDialogBorder(WLayout* content, rfb::u32 borderWidth = 1);
  ~WDialogBorder() override;

  // The children, then the frame (colour kFrame).
  void paint(rfb::WritablePixelBuffer& pb) override;
  // A change of the border's own size moves the content to (0, 0) and gives
  // it the same size.
  bool sizeChanged(Widget* target) override;

  WLayout* content() const { return content_; }
  rfb::u32 borderWidth() const { return borderWidth_; }

private:
  WLayout* content_;
  rfb::u32 borderWidth_;
};

}  // namespace wvw
