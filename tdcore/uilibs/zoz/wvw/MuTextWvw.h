// zoz::MuTextWvw: a text element bound to a rich-text label with its own
// copy of the widget style, so that the element's text style (size, weight,
// colours) styles the whole text. Links the user follows in the label reach
// the element's link callback.
#pragma once

#include "wvw/WRichText.h"
#include "wvw/WidgetStyle.h"
#include "zoz/MuText.h"

namespace zoz {

class MuTextWvw : public MuText, public plat::Markup::LinkCallback {
public:
  MuTextWvw(MuElement* parent, const char* id, const char* text,
            plat::Markup::LinkCallback* callback, bool selectable);
  ~MuTextWvw() override;

  // The creator behind muTextFactory.
  static MuText* factory(MuContainer* parent, const char* id, const char* text,
                         plat::Markup::LinkCallback* callback, bool selectable);

  // The label is transparent unless the effective style names a background;
  // the label's style is rebuilt from the record and the label repaints.
  void applyFont() override;
  // Stores and collects links, then the label shows the markup.
  void setText(const char* markup) override;
  // A link followed in the label goes to the element's callback (nothing
  // without one).
  void linkClicked(const char* href) override;
  // The label's answer for its last layout.
  int widestBrokenWord() override;

  wvw::WRichText& widget() { return label_; }
  const wvw::WidgetStyle& style() const { return style_; }

private:
  wvw::WRichText label_;
  wvw::WidgetStyle style_;
};

}  // namespace zoz
