/*
 * Binds the edit element to a labelled edit widget. The binding is both the widget's key handler,
 * receiving its change reports, and the edit's filter, forwarding to the element's own filter. The
 * edit draws with a style member copied from its own style at construction, so applyFont can
 * change this edit's background alone. While setText runs, the setting_ flag keeps change reports
 * from becoming notifications.
 */
#include "zoz/wvw/MuEditWvw.h"

#include <memory>

#include "plat/Color.h"
#include "zoz/MuContainer.h"
#include "zoz/Zoz.h"
#include "zoz/wvw/MuCommonWvw.h"
#include "zoz/wvw/MuSettingScope.h"

namespace zoz {

MuEditWvw::MuEditWvw(MuElement* parent, const char* name, const char* label, uint32_t type,
                     uint32_t flags)
    : MuEdit(parent, name, label, type, flags), widget_(label, kDefaultMaxLength) {
  // The copy starts identical to the edit's style; the edit is pointed at it below.
  style_ = *edit().getStyle();
  // Change reports from the widget reach changed().
  widget_.setKeyHandler(this);
  widget_.setSpacing(static_cast<rfb::u32>(Zoz::metric(Zoz::LabelGap)));
  if (type == kPassword)
    edit().setMasked(true);
  edit().setStyle(&style_);
  setCommon(std::make_unique<MuCommonWvw>(this, &widget_));
}

MuEditWvw::~MuEditWvw() = default;

MuEdit* MuEditWvw::factory(MuContainer* parent, const char* name, const char* label, uint32_t type,
                           uint32_t flags) {
  return std::make_unique<MuEditWvw>(parent, name, label, type, flags).release();
}

void MuEditWvw::setFocus() {
  MuEdit::setFocus();
  // Length -1 selects through to the end.
  setSelection(0, -1);
}

void MuEditWvw::applyFont() {
  // Without any text style up the tree there is nothing to apply.
  const plat::Markup::Style* style = findFont();
  if (!style)
    return;
  style_.colours[wvw::WidgetStyle::kContentBg] =
      plat::getColor(style->background.get(), plat::Color{255, 255, 255});
  edit().damageAll();
}

void MuEditWvw::setLabelWidths(int captionWidth, int controlWidth) {
  widget_.setWidths(captionWidth, controlWidth);
}

int MuEditWvw::captionWidth() { return widget_.caption().preferredWidth(); }

void MuEditWvw::setText(const char* text) {
  // setting_ is held by the scope across the edit's setText, and changed() notifies nothing while
  // setting_ is set.
  MuSettingScope scope(setting_);
  edit().setText(text, true);
}

const char* MuEditWvw::getText() { return edit().getText(); }

void MuEditWvw::setPlaceholder(const char* text) { edit().setPlaceholder(text); }

void MuEditWvw::setSelection(int start, int length) {
  // A negative start moves the cursor to where it already is, with false as the second argument,
  // and repaints; length is ignored.
  if (start < 0) {
    edit().moveCursorTo(edit().getCursor(), false);
    edit().damageAll();
    return;
  }
  // The second argument is an end, not a length: (2, 3) selects 2 to 5, and a negative length
  // passes -1.
  edit().setSelection(start, length < 0 ? -1 : start + length);
}

int MuEditWvw::getSelection(int* length) {
  // The length is end minus start.
  if (length)
    *length = edit().selectionEnd() - edit().selectionStart();
  return edit().selectionStart();
}

void MuEditWvw::setFilter(MuEdit::Filter* filter) {
  filter_ = filter;
  // The edit's filter is always this binding; a null element filter makes accept pass everything.
  edit().setFilter(this);
}

void MuEditWvw::setAlignment(int horizontal, int vertical) {
  edit().setAlignment(horizontal, vertical);
  edit().damageAll();
}

void MuEditWvw::setMaxLength(int bytes) { edit().setMaxLength(bytes); }

void MuEditWvw::setReadOnly(bool readOnly) {
  MuEdit::setReadOnly(readOnly);
  edit().setReadOnly(readOnly);
}

bool MuEditWvw::changed(wvw::Widget* widget) {
  if (widget == &edit() && !setting_)
    notify(this, kNotifyChanged);
  // Every report is treated as handled, whether or not it notified.
  return true;
}

bool MuEditWvw::accept(wvw::WEdit*, const char* candidate, unsigned) {
  return !filter_ || filter_->accept(this, candidate);
}

}  // namespace zoz
