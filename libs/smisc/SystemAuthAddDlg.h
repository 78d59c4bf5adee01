// smisc::SystemAuthAddDlg: the small modal dialog in which the user names a
// local user or group to add to the System scheme: a kind (user or group), a
// name, OK and Cancel. OK is allowed only for a name that a principal list
// can carry. The dialog reports how it was left through its close
// notification (code 3); its user reads the kind, the name and whether it was
// accepted, and deletes the dialog later (plat::DeferredDeleter), never from
// inside the notification.
#pragma once

#include <memory>

#include "zoz/MuButtonBar.h"
#include "zoz/MuObserver.h"

namespace zoz {
class MuChoice;
class MuDialog;
class MuEdit;
class MuElement;
class MuLayout;
}  // namespace zoz

namespace smisc {

class SystemAuthAddDlg : public zoz::MuObserver {
public:
  // The items of the "type" choice.
  static constexpr int kUser = 0;
  static constexpr int kGroup = 1;

  // Builds the dialog "systemauthadd" over `parent` (may be null), hidden:
  // "User" selected, the name empty, OK disabled.
  explicit SystemAuthAddDlg(zoz::MuDialog* parent);
  // Destroys the button bar, then the dialog element.
  ~SystemAuthAddDlg() override;
  SystemAuthAddDlg(const SystemAuthAddDlg&) = delete;
  SystemAuthAddDlg& operator=(const SystemAuthAddDlg&) = delete;

  // Focuses the name, lays the dialog out and shows it; returns at once (the
  // dialog is Modal without RunModal).
  void show();

  // OK or Cancel of the bar: accepted = (OK), then the dialog closes, which
  // notifies code 3 to its observers.
  void onClick(zoz::MuElement* element) override;
  // Any change: OK is enabled exactly when the name is acceptable.
  void onChange(zoz::MuElement* element) override;

  // A name the principal list can store and read back: not empty, no ':' or
  // ',' in it (they separate the list's fields and entries) and no leading
  // '%' (which marks a group).
  static bool isAcceptableName(const char* name);

  zoz::MuDialog* getDialog() const { return dialog_.get(); }
  zoz::MuChoice* getTypeChoice() const { return type_; }
  zoz::MuEdit* getNameEdit() const { return name_; }
  zoz::MuButtonBar& getButtons() { return buttons_; }
  // kUser or kGroup.
  int getKind() const;
  const char* getName() const;
  bool isAccepted() const { return accepted_; }

private:
  std::unique_ptr<zoz::MuDialog> dialog_;
  zoz::MuLayout* layout_;
  zoz::MuChoice* type_;
  zoz::MuEdit* name_;
  zoz::MuButtonBar buttons_;
  bool accepted_ = false;
};

}  // namespace smisc
