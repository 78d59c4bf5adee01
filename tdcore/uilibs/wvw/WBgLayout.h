// wvw::WBgLayout: a container widget that can paint a background colour
// behind its children and, over them, a line along its top (footer) or its
// bottom (header) edge, or a two-tone rectangle around it (bordered). Frames
// and scroll areas of the element layer use it.
#pragma once

#include "plat/Color.h"
#include "wvw/WLayout.h"

namespace wvw {

class WBgLayout : public WLayout {
public:
  // A layout that passes pointer input to its children; no background, no
  // lines.
  WBgLayout();
  ~WBgLayout() override;

  // Each stores its flag and repaints.
  void setBordered(bool bordered);
  void setFooter(bool footer);
  void setHeader(bool header);
  // The background is painted from now on, in this colour; repaints.
  void setBackground(const plat::Color& colour);

  bool isBordered() const { return bordered_; }
  bool isFooter() const { return footer_; }
  bool isHeader() const { return header_; }
  bool hasBackground() const { return backgroundSet_; }
  const plat::Color& background() const { return background_; }

  // The background (inside the border when bordered), the children, then
  // the footer line (colour 8) along the top, the header line (colour 11)
  // along the bottom, and the border: colour 8 outside, colour 7 inside.
  void paint(rfb::WritablePixelBuffer& pb) override;

private:
  bool bordered_ = false;
  bool footer_ = false;
  bool header_ = false;
  bool backgroundSet_ = false;
  plat::Color background_{0, 0, 0};
};

}  // namespace wvw
