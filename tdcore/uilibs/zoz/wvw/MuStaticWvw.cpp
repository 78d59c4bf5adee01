/*
 * Shows a static element's text in a rich-text label as one div of markup. The markup is rebuilt
 * whenever the text, the font or the size changes. rebuild picks the alignment from the element
 * type and can elide the text to the label's current width. It then escapes the text with the
 * element's style. preferredWidth measures the same styled text in a temporary label with no
 * margin.
 */
#include "zoz/wvw/MuStaticWvw.h"

#include <memory>

#include "plat/DString.h"
#include "plat/Markup.h"
#include "tdutil/Font.h"
#include "zoz/Zoz.h"
#include "zoz/wvw/MuCommonWvw.h"

namespace zoz {

MuStaticWvw::MuStaticWvw(MuElement* parent, const char* id, const char* text, uint32_t type)
    : MuStatic(parent, id, type), label_(nullptr, nullptr) {
  fontRecord();
  label_.setAlignment(0, 0);
  // Only the Selectable type lets the user select the label's text.
  if (type == Selectable)
    label_.setSelectable(true);
  // Set before the first rebuild, so a heading's very first markup is already bold.
  if (type == Heading)
    fontRecord().weight = 700;
  // The base setText, not this class's override, so construction neither changes word wrap nor
  // calls sizeHintsChanged; rebuild follows explicitly.
  MuStatic::setText(text ? text : "", false, false);
  rebuild();
  label_.setMargin(0);
  // In the debug layout mode the label keeps its own background, which shows its bounds.
  if (!debugLayout.getValue())
    label_.setTransparent(true);
  setCommon(std::make_unique<MuCommonWvw>(this, &label_));
}

MuStaticWvw::~MuStaticWvw() = default;

MuStatic* MuStaticWvw::factory(MuContainer* parent, const char* id, const char* text,
                               uint32_t type) {
  return std::make_unique<MuStaticWvw>(parent, id, text, type).release();
}

void MuStaticWvw::setSize(const Size& size) {
  MuStatic::setSize(size);
  rebuild();
}

int MuStaticWvw::preferredWidth(int) {
  plat::DString markup;
  plat::Markup::appendStyledText(markup, getLabel(), getFont());
  // A zero margin, as label_ has, so the measured width matches what the label shows.
  wvw::WRichText measure(nullptr, markup.c_str());
  measure.setMargin(0);
  return measure.preferredWidth();
}

void MuStaticWvw::applyFont() {
  MuStatic::applyFont();
  rebuild();
}

void MuStaticWvw::setText(const char* text, bool bold, bool elide) {
  MuStatic::setText(text ? text : "", bold, elide);
  if (elide)
    label_.setWordWrap(false);
  rebuild();
  sizeHintsChanged();
}

void MuStaticWvw::rebuild() {
  uint32_t align = 0;
  // Alignment codes: 0 for left, 1 for CenteredText, 2 for RightText.
  if (type_ == CenteredText)
    align = 1;
  else if (type_ == RightText)
    align = 2;
  const plat::Markup::Style& style = getFont();
  const char* text = getLabel() ? getLabel() : "";
  plat::String elided;
  if (elide_) {
    int width = label_.width();
    // If no font is found for the style, or elide returns an empty string, the full text is shown.
    if (tdutil::Font* font = tdutil::getFont(style)) {
      elided = font->elide(&width, text);
      if (elided)
        text = elided.get();
    }
  }
  plat::DString markup;
  plat::Markup::appendDiv(markup, align, nullptr);
  plat::Markup::appendStyledText(markup, text, style);
  markup.append("</div>");
  label_.setText(markup.c_str());
}

}  // namespace zoz
