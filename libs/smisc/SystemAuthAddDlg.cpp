/*
 * Builds and runs the small modal dialog for naming a local user or group. The constructor creates
 * the dialog, a vertical layout, the type choice, the name edit and an OK/Cancel bar. It then
 * registers itself as the dialog's observer, selects User and disables OK. From then on, onChange
 * keeps OK enabled only for acceptable names, and onClick records whether OK was pressed before
 * closing, so a caller reads getKind, getName and isAccepted after the close notification.
 */
#include "smisc/SystemAuthAddDlg.h"

#include <algorithm>
#include <cstring>

#include "loc/Localize.h"
#include "smisc/SmiscCatalogue.h"
#include "zoz/MuChoice.h"
#include "zoz/MuDialog.h"
#include "zoz/MuEdit.h"
#include "zoz/MuLayout.h"
#include "zoz/Zoz.h"

namespace smisc {

namespace {

// Runs registerTranslations during static initialisation, so the catalogue is in place before any
// LOC_TR lookup in this file.
[[maybe_unused]] const bool registered = (registerTranslations(), true);

// Width in unscaled units, converted by Zoz::scale; the height passed is 0, next to the AutoHeight
// flag.
constexpr int kWidthUnits = 650;
constexpr uint32_t kDialogFlags = zoz::MuDialog::FixedSize | zoz::MuDialog::Modal | zoz::MuDialog::AutoHeight;

zoz::MuDialog* createDialog(zoz::MuDialog* parent) {
  return zoz::MuDialog::create("systemauthadd", LOC_TR("smisc_permissionssystemauth_dialog_title"),
                               zoz::Size{zoz::Zoz::scale(kWidthUnits), 0}, kDialogFlags, parent, nullptr);
}

}  // namespace

SystemAuthAddDlg::SystemAuthAddDlg(zoz::MuDialog* parent)
    : dialog_(createDialog(parent)),
      layout_(zoz::MuLayout::create(dialog_.get(), nullptr, zoz::MuLayout::Vertical)),
      type_(zoz::MuChoice::create(layout_, "type", LOC_TR("smisc_permissionssystemauth_dialog_type"), 0)),
      name_(zoz::MuEdit::create(layout_, "name", LOC_TR("smisc_permissionssystemauth_dialog_name"),
                                zoz::MuEdit::kText, 0)),
      buttons_(layout_, zoz::MuButtonBar::Ok | zoz::MuButtonBar::Cancel, true) {
  // Without this registration, no clicks or edits would reach onClick and onChange.
  dialog_->setObserver(this, true);
  type_->addItem(kUser, LOC_TR("smisc_permissionssystemauth_dialog_type_user"));
  type_->addItem(kGroup, LOC_TR("smisc_permissionssystemauth_dialog_type_group"));
  type_->setSelected(kUser);
  // Both captions take the wider one's width, so that the controls line up.
  const int width = std::max({type_->captionWidth(), name_->captionWidth(), 0}) +
                    zoz::Zoz::metric(zoz::Zoz::LabelGap);
  type_->setLabelWidths(width, -1);
  name_->setLabelWidths(width, -1);
  // OK starts disabled because the empty name is not acceptable; onChange is what enables it.
  buttons_.getElement(zoz::MuButtonBar::Ok, nullptr)->setEnabled(false);
}

// Unregisters before the members go, so the dialog, destroyed last, cannot notify this
// half-destroyed object.
SystemAuthAddDlg::~SystemAuthAddDlg() { dialog_->setObserver(this, false); }

void SystemAuthAddDlg::show() {
  name_->setFocus();
  dialog_->relayout();
  dialog_->setShown(true);
}

void SystemAuthAddDlg::onClick(zoz::MuElement* element) {
  const uint32_t button = buttons_.getButton(element);
  // Any other element or bar button is ignored, leaving the dialog open.
  if (button != zoz::MuButtonBar::Ok && button != zoz::MuButtonBar::Cancel)
    return;
  // Set before close() so observers reading isAccepted during the close notification see the
  // outcome.
  accepted_ = button == zoz::MuButtonBar::Ok;
  dialog_->close();
}

void SystemAuthAddDlg::onChange(zoz::MuElement*) {
  buttons_.getElement(zoz::MuButtonBar::Ok, nullptr)->setEnabled(isAcceptableName(name_->getText()));
}

bool SystemAuthAddDlg::isAcceptableName(const char* name) {
  // For example, "a%" passes, while "%staff", "a:b", "a,b", "" and null are all refused.
  return name && *name && *name != '%' && !std::strpbrk(name, ":,");
}

int SystemAuthAddDlg::getKind() const { return type_->getSelected(); }

const char* SystemAuthAddDlg::getName() const { return name_->getText(); }

}  // namespace smisc
