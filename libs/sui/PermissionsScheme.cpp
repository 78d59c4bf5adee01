/*
 * Defaults for schemes: buttons and activation do nothing, schemes are unlocked, and
 * readWholeValue returns true.
 */
#include "sui/PermissionsScheme.h"

namespace sui {

PermissionsScheme::~PermissionsScheme() = default;

void PermissionsScheme::onButton(const char*) {}

void PermissionsScheme::onActivate() {}

bool PermissionsScheme::isLocked() {
  return false;
}

bool PermissionsScheme::readWholeValue() {
  return true;
}

}  // namespace sui
