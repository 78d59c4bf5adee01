/*
 * Implements the abstract text entry. It provides the numeric filter that vets a whole proposed
 * text, creation through the registered factory with adoption by the parent, the dump, and the
 * "settext" action. readOnly_ and the element flags gate only the action path.
 */
#include "zoz/MuEdit.h"

#include <climits>
#include <cstring>

#include "plat/NumParse.h"
#include "zoz/MuContainer.h"
#include "zoz/Zoz.h"

namespace zoz {

MuEdit::Filter::~Filter() = default;

bool MuEdit::NumericFilter::accept(MuEdit*, const char* newText) {
  if (!newText || !*newText)
    return true;
  // A lone "-" cannot parse, but it must pass as an in-between text while the user types a
  // negative number.
  if (minimum_ < 0 && strcmp(newText, "-") == 0)
    return true;
  int value = 0;
  const char* cursor = newText;
  // The parse must succeed and consume the whole text, so "12a" fails.
  if (!plat::parseInt(value, cursor, 10) || *cursor != '\0')
    return false;
  // Together with the leading-zero test below, this gives each accepted value one spelling: "007",
  // "+05" and "-0" fail, while "0" and "-5" (minimum -10) pass.
  if (strcmp(newText, "-0") == 0)
    return false;
  const char* digits = (newText[0] == '+' || newText[0] == '-') ? newText + 1 : newText;
  if (digits[0] == '0' && digits[1] != '\0')
    return false;
  return minimum_ <= value && value <= maximum_;
}

MuEdit::NumericFilter& MuEdit::NumericFilter::defaultFilter() {
  static NumericFilter filter(INT32_MIN, INT32_MAX);
  return filter;
}

MuEdit* MuEdit::create(MuContainer* parent, const char* name, const char* label, uint32_t type,
                       uint32_t flags) {
  MuEditFactory hook = requireHook(muEditFactory, "muEditFactory");
  return MuContainer::adopt(parent, hook(parent, name, label, type, flags));
}

MuEdit::MuEdit(MuElement* parent, const char* name, const char* label, uint32_t type,
               uint32_t flags)
    : MuElement(parent, name, label), type_(type), editFlags_(flags) {}

MuEdit::~MuEdit() = default;

const char* MuEdit::typeName() const { return "edit"; }

std::string MuEdit::dump() {
  std::string out = MuElement::dump();
  out += "element Edit\n";
  // A password edit returns before the value and readonly lines, so its text never reaches the
  // dump.
  if (type_ == kPassword) {
    out += "type Password\nvalue <hidden>\n";
    return out;
  }
  out += "type ";
  out += type_ == kMultiline ? "Multiline" : "Text";
  out += "\nvalue ";
  const char* text = getText();
  out += text ? text : "";
  out += '\n';
  if (readOnly_)
    out += "readonly 1\n";
  return out;
}

bool MuEdit::action(const char* name, const char* argument) {
  // Any set flag (disabled or locked), read-only state, an unknown word or a missing argument
  // refuses the action. Unlike a plain setText, a successful action raises kNotifyChanged.
  if (getFlags() != 0 || readOnly_ || !name || strcmp(name, "settext") != 0 || !argument)
    return false;
  setText(argument);
  notify(this, kNotifyChanged);
  return true;
}

void MuEdit::setPlaceholder(const char*) {}

void MuEdit::setAlignment(int, int) {}

void MuEdit::setMaxLength(int) {}

void MuEdit::setNumeric() { setFilter(&NumericFilter::defaultFilter()); }

void MuEdit::setReadOnly(bool readOnly) { readOnly_ = readOnly; }

}  // namespace zoz
