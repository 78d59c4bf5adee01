/*
 * Helpers the schemes share: look up their string parameter in the editor's configuration, detect
 * a value set by policy, and set the add and remove buttons after a selection change.
 */
#include "sui/SchemeSupport.h"

#include "plat/ConfigParameter.h"
#include "plat/Configuration.h"
#include "plat/Exception.h"

namespace sui {

plat::StringParameter* findSchemeParameter(PermissionsSchemeEditor* editor, const char* name) {
  PLAT_ASSERT(editor);
  plat::Configuration* configuration = editor->getConfiguration();
  PLAT_ASSERT(configuration);
  return configuration->getStringParam(name);
}

bool isSetByPolicy(const plat::ConfigParameter& parameter) {
  return parameter.getPriority() >= plat::kPriorityPolicy;
}

void updateAddRemoveButtons(PermissionsSchemeEditor* editor, int index, bool locked) {
  editor->setDetailText(nullptr);
  editor->setControlEnabled("add", !locked);
  // Both GlobalIndex and GuestIndex are negative, so neither enables removal.
  editor->setControlEnabled("remove", index >= 0 && !locked);
}

}  // namespace sui
