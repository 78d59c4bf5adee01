// cloudAuth::PermissionsSchemeCloudSso: the principal scheme "CloudSso". Its
// principals are groups of an organisation's identity provider, named by
// UUID, each with a display name chosen by the administrator and a permission
// set. They are kept in a string parameter as entries "uuid:display:perms"
// joined by ","; on reading, "uuid:perms" is accepted too (the display name
// is then the UUID), and the display name (between the first and the last
// ':') may itself hold ':'. A value that does not parse shows an empty list.
// The scheme stores its whole list after every change at preference
// priority; a value set by policy makes it read-only. "add" opens a
// CloudSsoAddDlg.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "sui/PermissionsScheme.h"
#include "sui/SchemeSupport.h"
#include "sysauth/SecurityPrincipal.h"
#include "zoz/MuObserver.h"

namespace plat {
class StringParameter;
}

namespace cloudAuth {

class CloudSsoAddDlg;

class PermissionsSchemeCloudSso : public sui::PermissionsScheme, public zoz::MuObserver {
public:
  // The editor must answer a configuration holding the string parameter
  // `parameterName` (a missing one throws "Parameter %s not found").
  PermissionsSchemeCloudSso(sui::PermissionsSchemeEditor* editor, const char* parameterName);
  // Hands a held add dialog to deferred deletion.
  ~PermissionsSchemeCloudSso() override;
  PermissionsSchemeCloudSso(const PermissionsSchemeCloudSso&) = delete;
  PermissionsSchemeCloudSso& operator=(const PermissionsSchemeCloudSso&) = delete;

  // ---- sui::PermissionsScheme

  // Reads the parameter into the list and the display-name map, inserts a
  // row per principal (icon "group"), adds "add" and "remove", selects none.
  void load() override;
  tdauth::Permissions* getPermissions(int index, bool* locked, bool* editable) override;
  // Stores "uuid:display:perms" for every principal at priority 10; the
  // arguments are not used.
  void save(int index, char letter) override;
  void updateButtons(int index) override;
  // "add": showAddDialog; "remove": the selected group and its display name go.
  void onButton(const char* id) override;
  bool isLocked() override;
  // False after a load that skipped a piece holding more than blanks or met
  // permissions that do not parse (an empty list).
  bool readWholeValue() override;

  // ---- zoz::MuObserver

  // The held add dialog closed (code 3): an accepted group is added; the
  // dialog goes to deferred deletion either way.
  void onEvent(zoz::MuElement* source, int code) override;

  // A new add dialog over the editor's dialog, shown at once.
  void showAddDialog();
  // Adds the group (its display name: displayName, or the UUID when empty)
  // unless the UUID is listed (exact text), then selects its row. A null or
  // empty UUID does nothing.
  void addGroup(const char* uuid, const char* displayName);

  const sysauth::SecurityPrincipalList& getPrincipals() const { return principals_; }
  // UUID -> display name.
  const std::map<std::string, std::string>& getDisplayNames() const { return displayNames_; }
  plat::StringParameter* getParameter() const { return parameter_; }
  CloudSsoAddDlg* getAddDialog() const { return addDialog_.get(); }

private:
  // Replaces the list and the map with the value's entries; throws a
  // plat::Exception for permissions that do not parse. False when it
  // skipped a piece holding more than blanks.
  bool parse(const char* value);
  // The display name stored under the principal's name, else its name.
  const std::string& shownName(const sysauth::SecurityPrincipal& principal) const;
  sui::PermissionsSchemeEditor* editor_;
  plat::StringParameter* parameter_;
  sysauth::SecurityPrincipalList principals_;
  bool locked_ = false;
  bool readWhole_ = true;
  sui::SchemeAddDialog<CloudSsoAddDlg> addDialog_;
  std::map<std::string, std::string> displayNames_;
};

}  // namespace cloudAuth
