/*
 * Implements a choice element on a labelled choice widget that it holds by value. The setters that
 * select run inside a setting_ scope, so changed, which turns the choice's reports into code 0
 * notifications, stays silent for them. Each change to the item list re-applies the autocomplete
 * flag.
 */
#include "zoz/wvw/MuChoiceWvw.h"

#include <memory>
#include <string>
#include <vector>

#include "zoz/MuContainer.h"
#include "zoz/Zoz.h"
#include "zoz/wvw/MuCommonWvw.h"
#include "zoz/wvw/MuSettingScope.h"

namespace zoz {

MuChoiceWvw::MuChoiceWvw(MuElement* parent, const char* name, const char* label, uint32_t flags)
    : MuChoice(parent, name, label),
      widget_(label, (flags & kEditable) != 0, kTextLimit),
      autocomplete_((flags & kAutocomplete) != 0) {
  widget_.setKeyHandler(this);
  widget_.setSpacing(static_cast<rfb::u32>(Zoz::metric(Zoz::LabelGap)));
  refreshCompletions();
  setCommon(std::make_unique<MuCommonWvw>(this, &widget_));
}

MuChoiceWvw::~MuChoiceWvw() = default;

MuChoice* MuChoiceWvw::factory(MuContainer* parent, const char* name, const char* label,
                               uint32_t flags) {
  return std::make_unique<MuChoiceWvw>(parent, name, label, flags).release();
}

void MuChoiceWvw::setLabelWidths(int captionWidth, int controlWidth) {
  widget_.setWidths(captionWidth, controlWidth);
}

int MuChoiceWvw::captionWidth() { return widget_.caption().preferredWidth(); }

// One line per item in the order getItems returns them, each ending in a newline; no items give an
// empty string.
std::string MuChoiceWvw::dumpItems() {
  std::vector<std::string> items;
  widget_.choice().getItems(items);
  std::string out;
  for (const std::string& item : items) {
    out += item;
    out += '\n';
  }
  return out;
}

// The scope closes before the text is selected, so selecting all runs with setting_ already
// cleared.
void MuChoiceWvw::setSelected(int id) {
  {
    MuSettingScope scope(setting_);
    widget_.choice().setSelectedId(id);
  }
  selectAllWhenEditable();
}

int MuChoiceWvw::getSelected() { return widget_.choice().getSelectedId(); }

int MuChoiceWvw::itemCount() { return widget_.choice().itemCount(); }

void MuChoiceWvw::setSelectedText(const char* text) {
  {
    MuSettingScope scope(setting_);
    widget_.choice().setText(text);
  }
  selectAllWhenEditable();
  refreshCompletions();
}

const char* MuChoiceWvw::getSelectedText() { return widget_.choice().getText(); }

// Example: "R&D" goes in as "R&&D". A null caption adds an item with empty text.
void MuChoiceWvw::addItem(int id, const char* caption) {
  // The menu takes '&' as a mnemonic marker: doubled, it shows literally.
  std::string literal;
  for (const char* p = caption ? caption : ""; *p; p++) {
    if (*p == '&')
      literal += '&';
    literal += *p;
  }
  widget_.choice().addItem(id, literal.c_str());
  refreshCompletions();
}

void MuChoiceWvw::removeItem(int id) {
  widget_.choice().removeItem(id);
  refreshCompletions();
}

void MuChoiceWvw::clearItems() {
  widget_.choice().clearItems();
  refreshCompletions();
}

// Reports from any widget are claimed, but only the choice's own reports, outside a silent setter,
// notify.
bool MuChoiceWvw::changed(wvw::Widget* widget) {
  if (widget == &widget_.choice() && !setting_)
    notify(this, kNotifyChanged);
  return true;
}

// Called after every change to the list and after text is set, so the flag is applied against the
// current items.
void MuChoiceWvw::refreshCompletions() { widget_.choice().setAutocomplete(autocomplete_); }

void MuChoiceWvw::selectAllWhenEditable() {
  if (widget_.choice().isEditable())
    widget_.choice().selectAllText();
}

}  // namespace zoz
