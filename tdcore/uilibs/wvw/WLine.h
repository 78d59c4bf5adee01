// Separator lines. wvw::WLine is a horizontal or vertical line of a given
// thickness that never takes the focus; wvw::WLineEtched paints it as two
// one-pixel strokes in the style's dark and light edge colours, and
// wvw::WLineColor fills it with one named colour that its owner chooses.
#pragma once

#include "wvw/Widget.h"

namespace wvw {

class WLine : public Widget {
public:
  WLine(bool horizontal, int thickness);
  ~WLine() override;

  bool isHorizontal() const { return horizontal_; }
  int thickness() const { return thickness_; }
  // Negative thicknesses are taken as 0; repaints.
  void setThickness(int thickness);

  // (0, thickness) when horizontal, (thickness, 0) when vertical: the
  // enclosing layout gives the length.
  Size preferredSize() override;
  bool acceptsFocus() override;

private:
  bool horizontal_;
  int thickness_;
};

class WLineEtched : public WLine {
public:
  // The thickness of an etched line is always 2.
  explicit WLineEtched(bool horizontal);
  ~WLineEtched() override;

  // Horizontal: the top row in the dark edge colour, the next in the light
  // edge colour; vertical: the left column dark, the next light.
  void paint(rfb::WritablePixelBuffer& pb) override;
};

class WLineColor : public WLine {
public:
  // Answers the name of the colour to paint with (null: "contentText"),
  // asked at every paint.
  class ColorSource {
  public:
    virtual ~ColorSource() = default;
    virtual const char* lineColorName() = 0;
  };

  // source is not owned and may be null.
  WLineColor(bool horizontal, int thickness, ColorSource* source);
  ~WLineColor() override;

  // The whole widget in the source's colour, "contentText" when it names
  // none or one that is unknown.
  void paint(rfb::WritablePixelBuffer& pb) override;

private:
  ColorSource* source_;
};

}  // namespace wvw
