// wvw::WBgLayout: a container widget that paints an optional background
// colour under its children and, on request, a separator line along its
// bottom edge (header), along its top edge (footer) or a two-tone rectangle
// around it (bordered). The widget of the element layer's frames.
#pragma once

#include "plat/Color.h"
#include "wvw/WLayout.h"

namespace wvw {

class WBgLayout : public WLayout {
public:
  // Routes pointer input to the children; no background until one is set.
  WBgLayout(bool bordered, bool footer, bool header);
  ~WBgLayout() override;

  // The background from now on; repaints.
  void setBackground(const plat::Color& colour);

  bool isBordered() const { return bordered_; }
  bool isFooter() const { return footer_; }
  bool isHeader() const { return header_; }
  bool hasBackground() const { return backgroundSet_; }
  const plat::Color& background() const { return background_; }

  // The background (inside the border when bordered), the children, then the
  // footer line (colour 8), the header line (colour 11) and the border
  // (colour 8 outside, colour 7 inside).
  void paint(rfb::WritablePixelBuffer& pb) override;

private:
  bool bordered_;
  bool footer_;
  bool header_;
  bool backgroundSet_ = false;
  plat::Color background_{};
};

}  // namespace wvw
