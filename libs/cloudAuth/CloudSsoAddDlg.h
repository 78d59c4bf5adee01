// cloudAuth::CloudSsoAddDlg: the modal dialog in which the user adds an
// identity-provider group to the single sign-on scheme: the group's UUID and
// an optional display name. OK is refused, with an error banner inside the
// dialog, until the UUID has the syntax of a UUID and the display name holds
// neither ',' nor ':' (which the scheme's stored form cannot carry). The
// dialog reports how it was left through its close notification (code 3);
// its user reads the two texts and whether it was accepted, and deletes it
// later (plat::DeferredDeleter), never from inside the notification.
#pragma once

#include <memory>

#include "zoz/MuButtonBar.h"
#include "zoz/MuInfoFrame.h"
#include "zoz/MuObserver.h"

namespace zoz {
class MuDialog;
class MuEdit;
class MuElement;
class MuLayout;
}  // namespace zoz

namespace cloudAuth {

class CloudSsoAddDlg : public zoz::MuObserver {
public:
  // What the banner shows.
  enum class Refusal { None, Uuid, DisplayName };

  // Builds the dialog "cloudssoadd" over `parent` (may be null), hidden: both
  // edits empty, the banner hidden, OK disabled.
  explicit CloudSsoAddDlg(zoz::MuDialog* parent);
  // Destroys the button bar, then the banner, then the dialog element.
  ~CloudSsoAddDlg() override;
  CloudSsoAddDlg(const CloudSsoAddDlg&) = delete;
  CloudSsoAddDlg& operator=(const CloudSsoAddDlg&) = delete;

  // Focuses the UUID, lays the dialog out and shows it; returns at once (the
  // dialog is Modal without RunModal).
  void show();

  // OK (only when the UUID and the display name pass) or Cancel: accepted =
  // (OK), then the dialog closes, which notifies code 3 to its observers.
  void onClick(zoz::MuElement* element) override;
  // A change of the UUID hides the banner and re-evaluates OK; a change of
  // the display name hides the banner when it refuses the display name.
  void onChange(zoz::MuElement* element) override;

  // OK is enabled exactly when the UUID is not empty.
  void updateOkButton();
  // True for a UUID; otherwise shows the refusal in the banner (the dialog
  // widens when a word of it would not fit the banner whole), focuses the
  // UUID and answers false.
  bool validateUuid();
  // True for a display name without ',' and ':'; otherwise shows the refusal
  // in the banner, focuses the display name and answers false.
  bool validateDisplayName();

  // Not empty, and 16 bytes of two hexadecimal digits each, every byte
  // optionally preceded by one '-', nothing after the last digit.
  static bool isValidUuid(const char* text);
  // Neither ',' nor ':' in it (the empty text passes).
  static bool isAcceptableDisplayName(const char* text);

  zoz::MuDialog* getDialog() const { return dialog_.get(); }
  zoz::MuEdit* getUuidEdit() const { return uuid_; }
  zoz::MuEdit* getDisplayNameEdit() const { return displayName_; }
  zoz::MuInfoFrame& getBanner() { return banner_; }
  zoz::MuButtonBar& getButtons() { return buttons_; }
  zoz::MuElement* getOkButton() const { return ok_; }
  Refusal getRefusal() const { return refusal_; }
  const char* getUuid() const;
  const char* getDisplayName() const;
  bool isAccepted() const { return accepted_; }

private:
  // Shows the translated message of `key` as an error and focuses `edit`.
  void refuse(Refusal refusal, const char* key, zoz::MuEdit* edit);
  void hideBanner();

  std::unique_ptr<zoz::MuDialog> dialog_;
  zoz::MuLayout* layout_;
  zoz::MuEdit* uuid_;
  zoz::MuEdit* displayName_;
  zoz::MuInfoFrame banner_;
  zoz::MuButtonBar buttons_;
  zoz::MuElement* ok_;
  Refusal refusal_ = Refusal::None;
  bool accepted_ = false;
};

}  // namespace cloudAuth
