#include "smisc/PermissionsSchemeSystemAuth.h"

#include <cstring>
#include <string>
#include <string_view>

#include "loc/Localize.h"
#include "plat/ConfigParameter.h"
#include "plat/Exception.h"
#include "smisc/SmiscCatalogue.h"
#include "smisc/SystemAuthAddDlg.h"
#include "tdauth/Permissions.h"
#include "zoz/MuDialog.h"

namespace smisc {

namespace {

[[maybe_unused]] const bool registered = (registerTranslations(), true);

const char* iconFor(const sysauth::SecurityPrincipal& principal) { return principal.isGroup ? "group" : "user"; }

// The name a new principal is stored under: the account's own name when the
// process-wide resolver knows one the list can carry, else the name as typed.
std::string canonicalName(const char* name, bool isGroup) {
  sysauth::SecurityPrincipal::NameResolver* resolver = sysauth::SecurityPrincipal::nameResolver();
  if (!resolver)
    return name;
  std::string canonical = resolver->canonicalName(name, isGroup);
  return SystemAuthAddDlg::isAcceptableName(canonical.c_str()) ? canonical : std::string(name);
}

}  // namespace

PermissionsSchemeSystemAuth::PermissionsSchemeSystemAuth(sui::PermissionsSchemeEditor* editor)
    : editor_(editor), parameter_(sui::findSchemeParameter(editor, "Permissions")), addDialog_(this) {}

PermissionsSchemeSystemAuth::~PermissionsSchemeSystemAuth() = default;

void PermissionsSchemeSystemAuth::load() {
  locked_ = sui::isSetByPolicy(*parameter_);
  readWhole_ = false;
  try {
    // A malformed string is found before any name is looked up, however
    // many principals come before the bad piece.
    const char* value = parameter_->getValue();
    if (sysauth::SecurityPrincipalList::firstUnreadable(value ? value : "") != std::string_view::npos) {
      principals_.clear();
    } else {
      principals_.fromString(value, false);
      readWhole_ = true;
    }
  } catch (const plat::Exception&) {
    // A malformed permission string: show nothing; the value stays as it is
    // until the next save.
    principals_.clear();
  }
  // The display names were resolved (once each) while the list was sorted.
  for (int i = 0; i < principals_.size(); ++i) {
    sysauth::SecurityPrincipal& principal = principals_.get(i);
    editor_->insertRow(i, principal.getDisplayName().c_str(), iconFor(principal));
  }
  editor_->addButton("add", LOC_TR("smisc_permissionssystemauth_add_btn"),
                     LOC_TR("smisc_permissionssystemauth_add_btn_tip"));
  editor_->addButton("remove", LOC_TR("smisc_permissionssystemauth_remove_btn"),
                     LOC_TR("smisc_permissionssystemauth_remove_btn_tip"));
  editor_->selectRow(sui::GlobalIndex);
}

tdauth::Permissions* PermissionsSchemeSystemAuth::getPermissions(int index, bool* locked, bool*) {
  if (locked)
    *locked = locked_;
  return &principals_.get(index).permissions;
}

void PermissionsSchemeSystemAuth::save(int, char) {
  parameter_->setParam(principals_.toString().c_str(), plat::kPriorityPreference);
}

void PermissionsSchemeSystemAuth::updateButtons(int index) { sui::updateAddRemoveButtons(editor_, index, locked_); }

void PermissionsSchemeSystemAuth::onButton(const char* id) {
  if (!id)
    return;
  if (std::strcmp(id, "add") == 0) {
    showAddDialog();
  } else if (std::strcmp(id, "remove") == 0) {
    const int index = editor_->getSelectedIndex();
    if (index < 0)
      return;
    principals_.remove(index);
    editor_->removeRow(index);
    save(index, 0);
  }
}

bool PermissionsSchemeSystemAuth::isLocked() { return locked_; }

bool PermissionsSchemeSystemAuth::readWholeValue() { return readWhole_; }

void PermissionsSchemeSystemAuth::onEvent(zoz::MuElement* source, int code) {
  // The dialog is let go (deleted from the main loop) whatever the outcome.
  SystemAuthAddDlg* dialog = addDialog_.takeClosed(source, code);
  if (!dialog)
    return;
  const bool accepted = dialog->isAccepted();
  const bool isGroup = dialog->getKind() == SystemAuthAddDlg::kGroup;
  const std::string name = dialog->getName() ? dialog->getName() : "";
  // The dialog refuses names a principal list cannot carry; a name that got
  // past it anyway would make the stored value unreadable.
  if (!accepted || !SystemAuthAddDlg::isAcceptableName(name.c_str()))
    return;
  addPrincipal(std::make_unique<sysauth::SecurityPrincipal>(canonicalName(name.c_str(), isGroup).c_str(),
                                                            tdauth::Permissions("d"), isGroup, nullptr));
  editor_->principalAdded();
}

void PermissionsSchemeSystemAuth::showAddDialog() { addDialog_.open(editor_->getDialog()); }

void PermissionsSchemeSystemAuth::addPrincipal(std::unique_ptr<sysauth::SecurityPrincipal> principal) {
  PLAT_ASSERT(principal);
  int index = principals_.find(principal->id ? principal->id->c_str() : nullptr, principal->isGroup);
  if (index < 0) {
    sysauth::SecurityPrincipal& added = *principal;
    index = principals_.insert(std::move(principal));
    editor_->insertRow(index, added.getDisplayName().c_str(), iconFor(added));
    save(index, 0);
  }
  editor_->selectRow(index);
}

}  // namespace smisc
