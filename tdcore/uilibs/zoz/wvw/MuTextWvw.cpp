/*
 * Shows a text element's markup in a rich-text label that owns its own style copy, taken from the
 * back-end's current style. The constructor escapes the plain text into markup and passes it
 * through setText. applyFont rebuilds the style copy from the element's text style and makes the
 * label lay out again. Links the label reports are sent on to the element's callback.
 */
#include "zoz/wvw/MuTextWvw.h"

#include <memory>

#include "plat/DString.h"
#include "zoz/wvw/MuCommonWvw.h"
#include "zoz/wvw/ZozWvw.h"

namespace zoz {

MuTextWvw::MuTextWvw(MuElement* parent, const char* id, const char* text,
                     plat::Markup::LinkCallback* callback, bool selectable)
    : MuText(parent, id, callback, selectable), label_(this, nullptr) {
  style_ = ZozWvw::currentStyle();
  label_.setAlignment(0, 0);
  label_.setSelectable(selectable);
  label_.setMargin(0);
  label_.setStyle(&style_);
  label_.setTransparent(true);
  plat::DString markup;
  // The initial text is plain, so it is escaped and markup characters show as written.
  plat::Markup::appendText(markup, text);
  setText(markup.c_str());
  setCommon(std::make_unique<MuCommonWvw>(this, &label_));
}

MuTextWvw::~MuTextWvw() = default;

MuText* MuTextWvw::factory(MuContainer* parent, const char* id, const char* text,
                           plat::Markup::LinkCallback* callback, bool selectable) {
  return std::make_unique<MuTextWvw>(parent, id, text, callback, selectable).release();
}

void MuTextWvw::applyFont() {
  MuText::applyFont();
  const plat::Markup::Style& record = getFont();
  // With no background in the style record, the label is transparent.
  label_.setTransparent(!record.background);
  wvw::WidgetStyle::fromDescriptor(&style_, &record);
  // The font may have changed: the lines are laid out again and shown.
  label_.styleChanged();
  sizeHintsChanged();
}

void MuTextWvw::setText(const char* markup) {
  MuText::setText(markup);
  // A null label shows as empty text.
  label_.setText(getLabel() ? getLabel() : "");
  sizeHintsChanged();
}

void MuTextWvw::linkClicked(const char* href) {
  if (plat::Markup::LinkCallback* callback = getLinkCallback())
    callback->linkClicked(href);
}

int MuTextWvw::widestBrokenWord() { return label_.widestBrokenWord(); }

}  // namespace zoz
