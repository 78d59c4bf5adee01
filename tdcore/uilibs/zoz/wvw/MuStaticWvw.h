// zoz::MuStaticWvw: a static element bound to a rich-text label. The text is
// escaped into one block of markup that carries the alignment and the
// element's text style, so that size, weight, italic, underline and colours
// reach the screen; an eliding text is cut to the label's width first.
#pragma once

#include "wvw/WRichText.h"
#include "zoz/MuStatic.h"

namespace zoz {

class MuStaticWvw : public MuStatic {
public:
  MuStaticWvw(MuElement* parent, const char* id, const char* text, uint32_t type);
  ~MuStaticWvw() override;

  // The creator behind muStaticFactory.
  static MuStatic* factory(MuContainer* parent, const char* id, const char* text, uint32_t type);

  // The element's setSize, then the markup again (an elided text follows the width).
  void setSize(const Size& size) override;
  // The whole label's width on one line in the element's style.
  int preferredWidth(int height) override;
  // Builds the markup again.
  void applyFont() override;
  // A null text shows as "": stores, turns word wrap off for an eliding
  // text, builds the markup again.
  void setText(const char* text, bool bold, bool elide) override;

  wvw::WRichText& widget() { return label_; }
  // The markup the label shows.
  const char* markup() const { return label_.getText(); }

private:
  void rebuild();

  wvw::WRichText label_;
};

}  // namespace zoz
