/*
 * Builds and drives the modal dialog for adding an identity-provider group. The constructor
 * creates the dialog, a vertical layout, two text edits, an error banner and an OK/Cancel bar, in
 * that order, each depending on the one before. It then registers itself as the dialog's observer,
 * aligns the captions and disables OK. Typing a UUID enables OK through updateOkButton. Clicking
 * OK runs validateUuid and then validateDisplayName, and a failure calls refuse, which shows the
 * banner and records the refusal kind. onChange hides the banner again once the field it refers to
 * is edited. OK after both checks pass, or Cancel, sets accepted_ and closes the dialog.
 */
#include "cloudAuth/CloudSsoAddDlg.h"

#include <algorithm>
#include <cstring>

#include "cloudAuth/CloudAuthCatalogue.h"
#include "loc/Localize.h"
#include "plat/DString.h"
#include "plat/Markup.h"
#include "plat/Utf8.h"
#include "zoz/MuDialog.h"
#include "zoz/MuEdit.h"
#include "zoz/MuFrame.h"
#include "zoz/MuLayout.h"
#include "zoz/Zoz.h"

namespace cloudAuth {

namespace {

// Registers the cloudAuth texts while this file's statics are initialized, so every LOC_TR call
// below finds them whichever file was initialized first.
[[maybe_unused]] const bool registered = (registerTranslations(), true);

constexpr int kWidthUnits = 650;
constexpr uint32_t kDialogFlags = zoz::MuDialog::FixedSize | zoz::MuDialog::Modal | zoz::MuDialog::AutoHeight;
// The banner's frame: a bordered box.
constexpr uint32_t kBannerFrameType = 4;

zoz::MuDialog* createDialog(zoz::MuDialog* parent) {
  // Width is kWidthUnits scaled for the display; height 0 is passed while kDialogFlags includes
  // AutoHeight.
  return zoz::MuDialog::create("cloudssoadd", LOC_TR("cloudauth_cloudsso_dialog_title"),
                               zoz::Size{zoz::Zoz::scale(kWidthUnits), 0}, kDialogFlags, parent, nullptr);
}

}  // namespace

// Members are initialized in the header's declaration order, which this list follows: the layout
// needs dialog_, the edits, banner and buttons need layout_, and ok_ needs buttons_.
CloudSsoAddDlg::CloudSsoAddDlg(zoz::MuDialog* parent)
    : dialog_(createDialog(parent)),
      layout_(zoz::MuLayout::create(dialog_.get(), nullptr, zoz::MuLayout::Vertical)),
      uuid_(zoz::MuEdit::create(layout_, "groupuuid", LOC_TR("cloudauth_cloudsso_dialog_groupuuid"),
                                zoz::MuEdit::kText, 0)),
      displayName_(zoz::MuEdit::create(layout_, "displayname", LOC_TR("cloudauth_cloudsso_dialog_displayname"),
                                       zoz::MuEdit::kText, 0)),
      banner_(layout_, "info", nullptr, kBannerFrameType),
      buttons_(layout_, zoz::MuButtonBar::Ok | zoz::MuButtonBar::Cancel, true),
      ok_(buttons_.getElement(zoz::MuButtonBar::Ok, nullptr)) {
  // Registered here and removed in the destructor, so the dialog never notifies a destroyed
  // observer.
  dialog_->setObserver(this, true);
  // Both captions take the wider one's width, so that the edits line up.
  const int width = std::max({uuid_->captionWidth(), displayName_->captionWidth(), 0}) +
                    zoz::Zoz::metric(zoz::Zoz::LabelGap);
  uuid_->setLabelWidths(width, -1);
  displayName_->setLabelWidths(width, -1);
  // OK stays disabled until updateOkButton sees UUID text.
  ok_->setEnabled(false);
}

CloudSsoAddDlg::~CloudSsoAddDlg() { dialog_->setObserver(this, false); }

void CloudSsoAddDlg::show() {
  uuid_->setFocus();
  dialog_->relayout();
  dialog_->setShown(true);
}

void CloudSsoAddDlg::onClick(zoz::MuElement* element) {
  // Clicks on anything other than OK or Cancel are ignored.
  const uint32_t button = buttons_.getButton(element);
  if (button != zoz::MuButtonBar::Ok && button != zoz::MuButtonBar::Cancel)
    return;
  // Short-circuits: a bad UUID is reported alone, and the display name is checked only once the
  // UUID passes.
  if (button == zoz::MuButtonBar::Ok && (!validateUuid() || !validateDisplayName()))
    return;
  // Set before close(), because the close notification lets observers read isAccepted right away.
  accepted_ = button == zoz::MuButtonBar::Ok;
  dialog_->close();
}

void CloudSsoAddDlg::onChange(zoz::MuElement* element) {
  if (element == uuid_) {
    hideBanner();
    updateOkButton();
    dialog_->relayout();
  } else if (element == displayName_ && refusal_ == Refusal::DisplayName) {
    hideBanner();
    dialog_->relayout();
  }
}

void CloudSsoAddDlg::updateOkButton() {
  const char* text = uuid_->getText();
  // A null or empty text disables OK; any text enables it, and validity is judged only when OK is
  // clicked.
  ok_->setEnabled(text && *text);
}

bool CloudSsoAddDlg::validateUuid() {
  if (isValidUuid(uuid_->getText()))
    return true;
  refuse(Refusal::Uuid, "cloudauth_cloudsso_dialog_invalid_uuid", uuid_);
  return false;
}

bool CloudSsoAddDlg::validateDisplayName() {
  if (isAcceptableDisplayName(displayName_->getText()))
    return true;
  refuse(Refusal::DisplayName, "cloudauth_cloudsso_dialog_invalid_displayname", displayName_);
  return false;
}

bool CloudSsoAddDlg::isValidUuid(const char* text) {
  plat::Uuid uuid;
  // Null and empty are rejected before parseUuid sees the text.
  return text && *text && plat::parseUuid(uuid, text);
}

// strpbrk finds either ',' or ':'; null counts as an empty name and passes.
bool CloudSsoAddDlg::isAcceptableDisplayName(const char* text) { return !text || !std::strpbrk(text, ",:"); }

const char* CloudSsoAddDlg::getUuid() const { return uuid_->getText(); }

const char* CloudSsoAddDlg::getDisplayName() const { return displayName_->getText(); }

void CloudSsoAddDlg::refuse(Refusal refusal, const char* key, zoz::MuEdit* edit) {
  plat::DString markup;
  plat::Markup::appendText(markup, LOC_TR(key));
  banner_.setMessage(zoz::MuInfoFrame::KindError, markup.c_str(), nullptr);
  // Recorded so onChange knows which field's edit should clear the banner.
  refusal_ = refusal;
  edit->setFocus();
  dialog_->relayout();
  // The refusal of a UUID shows an example UUID, one word without blanks:
  // rather than break it, the dialog widens by what the banner lacks.
  if (const int missing = banner_.missingWidth()) {
    const zoz::Size size = dialog_->getSize();
    dialog_->setSize({size.x + missing, size.y});
    dialog_->relayout();
  }
}

void CloudSsoAddDlg::hideBanner() {
  banner_.setShown(false);
  // Resetting the refusal stops later display-name edits from hiding the banner again.
  refusal_ = Refusal::None;
}

}  // namespace cloudAuth
