/*
 * Defaults for the editor's optional hooks: null dialog and configuration, no action when a
 * principal is added.
 */
#include "sui/PermissionsSchemeEditor.h"

namespace sui {

PermissionsSchemeEditor::~PermissionsSchemeEditor() = default;

zoz::MuDialog* PermissionsSchemeEditor::getDialog() {
  return nullptr;
}

plat::Configuration* PermissionsSchemeEditor::getConfiguration() {
  return nullptr;
}

void PermissionsSchemeEditor::principalAdded() {}

}  // namespace sui
