/*
 * Implements the shared part of the drop-down choice: creation through the registered factory
 * hook, the dump text and the scripted actions. Item storage and selection stay with the subclass.
 */
#include "zoz/MuChoice.h"

#include <cstdlib>
#include <cstring>

#include "zoz/MuContainer.h"
#include "zoz/Zoz.h"

namespace zoz {

MuChoice* MuChoice::create(MuContainer* parent, const char* name, const char* label,
                           uint32_t flags) {
  MuChoiceFactory hook = requireHook(muChoiceFactory, "muChoiceFactory");
  return MuContainer::adopt(parent, hook(parent, name, label, flags));
}

MuChoice::MuChoice(MuElement* parent, const char* name, const char* label)
    : MuElement(parent, name, label) {}

MuChoice::~MuChoice() = default;

const char* MuChoice::typeName() const { return "choice"; }

std::string MuChoice::dump() {
  std::string out = MuElement::dump();
  dumpf(out, "element Choice\nvalue %d\nvaluestr ", getSelected());
  const char* text = getSelectedText();
  out += text ? text : "";
  out += '\n';
  return out;
}

bool MuChoice::action(const char* name, const char* argument) {
  // Any nonzero element flag refuses every action, before the name is even compared.
  if (getFlags() != 0 || !name)
    return false;
  if (strcmp(name, "click") == 0) {
    if (!isVisible())
      return false;
    notify(this, kNotifyClicked);
    return true;
  }
  // "click" needs no argument, but "select" and "settext" do, so a null argument refuses them.
  if (!argument)
    return false;
  if (strcmp(name, "select") == 0) {
    // strtol with base 10 reads the leading decimal id: "7x" gives 7, and text without digits
    // gives 0.
    setSelected(static_cast<int>(strtol(argument, nullptr, 10)));
  } else if (strcmp(name, "settext") == 0) {
    setSelectedText(argument);
  } else {
    return false;
  }
  // Reached only after a successful set, so an unknown name never notifies.
  notify(this, kNotifyChanged);
  return true;
}

}  // namespace zoz
