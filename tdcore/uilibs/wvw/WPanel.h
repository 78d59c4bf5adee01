// wvw::WPanel: a framed group with a caption. It draws a rounded two-tone
// frame, sets its caption label into the frame's top line and holds the
// grouped widgets in an inner layout inside the frame; the owner adds the
// grouped widgets to inner().
#pragma once

#include "wvw/WLabel.h"
#include "wvw/WLayout.h"

namespace wvw {

class WPanel : public WLayout {
public:
  explicit WPanel(const char* caption);
  ~WPanel() override;

  WLayout& inner() { return inner_; }
  WLabel& caption() { return caption_; }
  rfb::u32 inset() const { return inset_; }
  int frameTop() const { return frameTop_; }

  // Places the caption and the inner layout when the panel itself changed.
  bool sizeChanged(Widget* target) override;
  void paint(rfb::WritablePixelBuffer& pb) override;
  // The inner layout's preferred size (at least the caption's width) plus
  // the insets, and the caption's height.
  Size preferredSize() override;
  // Also greys the caption.
  void setEnabled(bool enabled) override;

private:
  WLayout inner_{true};
  WLabel caption_;
  rfb::u32 inset_ = 6;
  int frameTop_;
};

}  // namespace wvw
