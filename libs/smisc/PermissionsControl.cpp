#include "smisc/PermissionsControl.h"

#include <algorithm>

#include "smisc/SmiscCatalogue.h"

namespace smisc {

plat::StringParameter& permissionsParam() {
  registerTranslations();
  static plat::StringParameter param("Permissions", plat::LocDesc("smisc_permissionscontrol_param_permissions"), "");
  return param;
}

namespace {

// Declared before main, like every parameter, so that configuration files
// and the command line can set it.
[[maybe_unused]] plat::StringParameter& declared = permissionsParam();

}  // namespace

PermissionsControl::PermissionsControl() { permissionsParam().callbacks.push_back(this); }

PermissionsControl::~PermissionsControl() {
  auto& list = permissionsParam().callbacks;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void PermissionsControl::paramChanged(plat::ConfigParameter*, int) {
  if (listener)
    listener->permissionsChanged();
}

plat::String PermissionsControl::getValue() const {
  plat::String value = permissionsParam().getString();
  return value ? std::move(value) : plat::String::copy("");
}

}  // namespace smisc
