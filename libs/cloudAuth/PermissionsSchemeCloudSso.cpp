/*
 * Edits the CloudSso permissions parameter, a comma-separated list of "uuid:display
 * name:permissions" entries. parse splits the value: display names go into displayNames_, keyed by
 * UUID, and "uuid:perms" entries go into principals_, and both must stay in step. load fills the
 * editor's rows from principals_ in its order and adds the add and remove buttons. The add button
 * opens CloudSsoAddDlg through addDialog_. onEvent receives the closed dialog and calls addGroup.
 * Every change calls save, which rebuilds the whole value from principals_ and shownName.
 */
#include "cloudAuth/PermissionsSchemeCloudSso.h"

#include <cstring>
#include <string_view>

#include "cloudAuth/CloudAuthCatalogue.h"
#include "cloudAuth/CloudSsoAddDlg.h"
#include "loc/Localize.h"
#include "plat/ConfigParameter.h"
#include "plat/Exception.h"
#include "tdauth/Permissions.h"
#include "zoz/MuDialog.h"

namespace cloudAuth {

namespace {

[[maybe_unused]] const bool registered = (registerTranslations(), true);

constexpr const char* kIcon = "group";

}  // namespace

PermissionsSchemeCloudSso::PermissionsSchemeCloudSso(sui::PermissionsSchemeEditor* editor, const char* parameterName)
    : editor_(editor), parameter_(sui::findSchemeParameter(editor, parameterName)), addDialog_(this) {}

PermissionsSchemeCloudSso::~PermissionsSchemeCloudSso() = default;

bool PermissionsSchemeCloudSso::parse(const char* value) {
  // The principals are read through the list's own text form
  // ("uuid:perms,..."), which sorts them in one pass.
  displayNames_.clear();
  std::string principalText;
  bool whole = true;
  // Example: "u1:Sales:f,junk" yields the entry "u1:f" with Sales remembered for u1. It then sets
  // whole to false, because the piece "junk" has no colon.
  for (std::string_view rest = value ? value : ""; !rest.empty();) {
    const size_t comma = rest.find(',');
    const std::string_view piece = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    const size_t first = piece.find(':');
    // A piece without ':' or starting with it has no UUID; only blank pieces leave the value
    // counted as whole.
    if (first == std::string_view::npos || first == 0) {
      // Skipped; a save would drop what it holds.
      if (piece.find_first_not_of(" \t\r\n") != std::string_view::npos)
        whole = false;
      continue;
    }
    const size_t last = piece.rfind(':');
    const std::string_view uuid = piece.substr(0, first);
    // The name lies between the first and last colon, so "u:a:b:f" gives the name "a:b". With a
    // single colon, as in "u:v", the UUID itself becomes the name.
    const std::string_view displayName = first == last ? uuid : piece.substr(first + 1, last - first - 1);
    const std::string_view permissions = piece.substr(last + 1);
    if (!principalText.empty())
      principalText += ',';
    // An empty permissions field is read as "d", the same permissions addGroup gives a new group.
    principalText.append(uuid).append(":").append(permissions.empty() ? std::string_view("d") : permissions);
    // If a UUID repeats, the display name of its last entry is kept.
    displayNames_.insert_or_assign(std::string(uuid), std::string(displayName));
  }
  principals_.fromString(principalText.c_str(), false);
  return whole;
}

void PermissionsSchemeCloudSso::load() {
  // A policy-set value marks the scheme locked; getPermissions and the add/remove button state
  // report this.
  locked_ = sui::isSetByPolicy(*parameter_);
  try {
    readWhole_ = parse(parameter_->getValue());
  } catch (const plat::Exception&) {
    // Permissions that do not parse: show nothing; the value stays as it is
    // until the next save.
    readWhole_ = false;
    principals_.clear();
    displayNames_.clear();
  }
  // Rows follow principals_ order, so row i and principal i always refer to the same entry.
  for (int i = 0; i < principals_.size(); ++i)
    editor_->insertRow(i, shownName(principals_.get(i)).c_str(), kIcon);
  editor_->addButton("add", LOC_TR("cloudauth_cloudsso_add_btn"), LOC_TR("cloudauth_cloudsso_add_btn_tip"));
  editor_->addButton("remove", LOC_TR("cloudauth_cloudsso_remove_btn"),
                     LOC_TR("cloudauth_cloudsso_remove_btn_tip"));
  editor_->selectRow(sui::GlobalIndex);
}

// Returns a pointer into principals_, so the editor changes permissions in place; the caller then
// saves. The third argument is ignored.
tdauth::Permissions* PermissionsSchemeCloudSso::getPermissions(int index, bool* locked, bool*) {
  if (locked)
    *locked = locked_;
  return &principals_.get(index).permissions;
}

// Both arguments are ignored, and the whole value is rebuilt every time. A principal without an id
// is written with an empty UUID, and its name comes from shownName, which falls back to the UUID.
void PermissionsSchemeCloudSso::save(int, char) {
  std::string value;
  for (int i = 0; i < principals_.size(); ++i) {
    const sysauth::SecurityPrincipal& principal = principals_.get(i);
    if (i)
      value += ',';
    value.append(principal.id.value_or(""))
        .append(":")
        .append(shownName(principal))
        .append(":")
        .append(principal.permissions.toString());
  }
  parameter_->setParam(value.c_str(), plat::kPriorityPreference);
}

void PermissionsSchemeCloudSso::updateButtons(int index) { sui::updateAddRemoveButtons(editor_, index, locked_); }

void PermissionsSchemeCloudSso::onButton(const char* id) {
  if (!id)
    return;
  if (std::strcmp(id, "add") == 0) {
    showAddDialog();
  } else if (std::strcmp(id, "remove") == 0) {
    const int index = editor_->getSelectedIndex();
    if (index < 0)
      return;
    // The display name is erased before remove(), while the reference to the principal is still
    // valid.
    const sysauth::SecurityPrincipal& principal = principals_.get(index);
    if (principal.id)
      displayNames_.erase(*principal.id);
    principals_.remove(index);
    editor_->removeRow(index);
    save(index, 0);
  }
}

bool PermissionsSchemeCloudSso::isLocked() { return locked_; }

bool PermissionsSchemeCloudSso::readWholeValue() { return readWhole_; }

void PermissionsSchemeCloudSso::onEvent(zoz::MuElement* source, int code) {
  // The dialog is let go (deleted from the main loop) whatever the outcome.
  CloudSsoAddDlg* dialog = addDialog_.takeClosed(source, code);
  if (!dialog)
    return;
  const bool accepted = dialog->isAccepted();
  const std::string uuid = dialog->getUuid() ? dialog->getUuid() : "";
  const std::string displayName = dialog->getDisplayName() ? dialog->getDisplayName() : "";
  // The dialog refuses what the stored form cannot carry; an entry that got
  // past it anyway would make the stored value unreadable.
  if (!accepted || !CloudSsoAddDlg::isValidUuid(uuid.c_str()) ||
      !CloudSsoAddDlg::isAcceptableDisplayName(displayName.c_str()))
    return;
  addGroup(uuid.c_str(), displayName.c_str());
}

void PermissionsSchemeCloudSso::showAddDialog() { addDialog_.open(editor_->getDialog()); }

void PermissionsSchemeCloudSso::addGroup(const char* uuid, const char* displayName) {
  if (!uuid || !*uuid)
    return;
  // An empty display name shows and saves the UUID instead.
  const std::string shown = displayName && *displayName ? displayName : uuid;
  int index = principals_.find(uuid, false);
  if (index < 0)
    index = principals_.find(uuid, true);
  // An existing group is not changed or saved again; it is only selected.
  if (index < 0) {
    auto principal = std::make_unique<sysauth::SecurityPrincipal>();
    // A new group starts with permissions "d".
    principal->fromString((std::string(uuid) + ":d").c_str());
    index = principals_.insert(std::move(principal));
    displayNames_.insert_or_assign(uuid, shown);
    editor_->insertRow(index, shown.c_str(), kIcon);
    save(index, 0);
  }
  // Runs for both new and existing groups, so the editor always moves to the group's row.
  editor_->selectRow(index);
  editor_->principalAdded();
}

// Returns a reference: a static empty string when there is no id, otherwise the stored name or the
// id itself. The reference is valid only until displayNames_ or the principal changes.
const std::string& PermissionsSchemeCloudSso::shownName(const sysauth::SecurityPrincipal& principal) const {
  static const std::string empty;
  if (!principal.id)
    return empty;
  auto found = displayNames_.find(*principal.id);
  return found != displayNames_.end() ? found->second : *principal.id;
}

}  // namespace cloudAuth
