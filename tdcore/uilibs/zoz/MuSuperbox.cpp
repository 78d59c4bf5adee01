/*
 * Makes each superbox's popup dialog at construction and supplies the dump, the scripted actions
 * and the key rules. The entry itself, the text access and placing the popup are left to the
 * subclass that the factory builds.
 */
#include "zoz/MuSuperbox.h"

#include <cstring>

#include "plat/SettingsMap.h"
#include "rfb/Keysyms.h"
#include "zoz/MuContainer.h"
#include "zoz/Zoz.h"

namespace zoz {

namespace {

// The keysyms of the keys that close the popup.
constexpr uint32_t kKeyTab = 0xFF09;
constexpr uint32_t kKeyReturn = 0xFF0D;
constexpr uint32_t kKeyEscape = 0xFF1B;

// The root dialog above parent ("element" fails for a null parent).
MuDialog* rootDialogOf(MuElement* parent) {
  // The cast gives null when the root element is not a MuDialog, and that null is then passed as
  // the popup's parent dialog.
  return dynamic_cast<MuDialog*>(MuElement::getRoot(parent));
}

}  // namespace

std::string MuSuperbox::makePopupName() {
  // Example: a root named "main" and the path "opts.find" give "main_opts_find_popup"; dots in the
  // root's name are replaced too.
  const char* rootName = getRoot(getParent())->getName();
  std::string out = rootName ? rootName : "";
  out += '_';
  out += getPath();
  out += "_popup";
  for (char& c : out)
    if (c == '.')
      c = '_';
  return out;
}

MuSuperbox::MuSuperbox(MuElement* parent, const char* name, const char* label,
                       KeyCallback* keyCallback, int popupHeight)
    : MuElement(parent, name, label),
      keyCallback_(keyCallback),
      popup_(MuDialog::create(makePopupName().c_str(), "", Size(1, popupHeight),
                              MuDialog::OverrideRedirect, rootDialogOf(parent), nullptr)) {
  popup_->setMargin(0);
}

MuSuperbox::~MuSuperbox() = default;

MuSuperbox* MuSuperbox::create(MuContainer* parent, const char* name, const char* label,
                               KeyCallback* keyCallback, int popupHeight) {
  MuSuperbox* box = requireHook(muSuperboxFactory, "muSuperboxFactory")(parent, name, label,
                                                                        keyCallback, popupHeight);
  return MuContainer::adopt(parent, box);
}

const char* MuSuperbox::typeName() const { return "superbox"; }

std::string MuSuperbox::dump() {
  std::string out = MuElement::dump();
  plat::String value;
  plat::strEscape(value, getText());
  dumpf(out, "element Superbox\nvalue %s\npopup-dialogid %s\n", value.c_str(),
        popup_->getName() ? popup_->getName() : "");
  return out;
}

bool MuSuperbox::action(const char* name, const char* argument) {
  // Any set flag refuses the action, as does a missing name.
  if (getFlags() != 0 || !name)
    return false;
  if (strcmp(name, "settext") == 0 && argument) {
    setText(argument);
    notify(this, kNotifyChanged);
    return true;
  }
  if (strcmp(name, "pressenter") == 0)
    return keyPressed(kKeyReturn);
  return false;
}

MuElement* MuSuperbox::getElement(int index) { return index == 0 ? this : nullptr; }

bool MuSuperbox::keyPressed(uint32_t keysym) {
  // The callback and the switch both see the canonical keysym.
  const uint32_t k = rfb::canonicalKeysym(keysym);
  if (keyCallback_ && keyCallback_->handleKey(this, k))
    return true;
  switch (k) {
    case kKeyTab:
    case kKeyReturn:
    case kKeyEscape: {
      const bool wasShown = isPopupShown();
      setPopupShown(false);
      // Tab and Return always count as unhandled, and so does an Escape when the popup was already
      // closed.
      return k == kKeyEscape && wasShown;
    }
    default:
      return false;
  }
}

}  // namespace zoz
