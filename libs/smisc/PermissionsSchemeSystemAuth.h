// smisc::PermissionsSchemeSystemAuth: the principal scheme "System". Its
// principals are this machine's users and groups, kept in the Permissions
// parameter as a principal list ("alice:f,%staff:d"). It fills the editor's
// list and button column, hands out the permission set of a row and stores
// the whole list after every change at preference priority; a value set by
// policy makes it read-only. "add" opens a SystemAuthAddDlg, whose name the
// process-wide name resolver makes canonical.
#pragma once

#include <memory>

#include "sui/PermissionsScheme.h"
#include "sui/SchemeSupport.h"
#include "sysauth/SecurityPrincipal.h"
#include "zoz/MuObserver.h"

namespace plat {
class StringParameter;
}

namespace smisc {

class SystemAuthAddDlg;

class PermissionsSchemeSystemAuth : public sui::PermissionsScheme, public zoz::MuObserver {
public:
  // The editor must answer a configuration; its "Permissions" parameter is
  // the scheme's (a missing one throws "Parameter Permissions not found").
  explicit PermissionsSchemeSystemAuth(sui::PermissionsSchemeEditor* editor);
  // Hands a held add dialog to deferred deletion.
  ~PermissionsSchemeSystemAuth() override;
  PermissionsSchemeSystemAuth(const PermissionsSchemeSystemAuth&) = delete;
  PermissionsSchemeSystemAuth& operator=(const PermissionsSchemeSystemAuth&) = delete;

  // ---- sui::PermissionsScheme

  // Reads the parameter (a value that does not parse gives an empty list),
  // inserts a row per principal, adds "add" and "remove", selects none.
  void load() override;
  tdauth::Permissions* getPermissions(int index, bool* locked, bool* editable) override;
  // Stores the whole list at priority 10; the arguments are not used.
  void save(int index, char letter) override;
  void updateButtons(int index) override;
  // "add": showAddDialog; "remove": the selected principal goes.
  void onButton(const char* id) override;
  bool isLocked() override;
  // False after a load of a value that does not parse (an empty list).
  bool readWholeValue() override;

  // ---- zoz::MuObserver

  // The held add dialog closed (code 3): an accepted name is added; the
  // dialog goes to deferred deletion either way.
  void onEvent(zoz::MuElement* source, int code) override;

  // A new add dialog over the editor's dialog, shown at once; the result
  // arrives with its close notification.
  virtual void showAddDialog();
  // Adds the principal unless one of its name and kind is listed, then
  // selects the (new or existing) row.
  void addPrincipal(std::unique_ptr<sysauth::SecurityPrincipal> principal);

  const sysauth::SecurityPrincipalList& getPrincipals() const { return principals_; }
  plat::StringParameter* getParameter() const { return parameter_; }
  SystemAuthAddDlg* getAddDialog() const { return addDialog_.get(); }

private:
  sui::PermissionsSchemeEditor* editor_;
  plat::StringParameter* parameter_;
  sysauth::SecurityPrincipalList principals_;
  sui::SchemeAddDialog<SystemAuthAddDlg> addDialog_;
  bool locked_ = false;
  bool readWhole_ = true;
};

}  // namespace smisc
