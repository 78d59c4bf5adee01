/*
 * Implements the common part of an auto-hiding strip. The base keeps the owner's callback and
 * forwards each slide notice to it. MuAutoHiderDlgBase owns a bordered dialog and passes every
 * dialog operation straight to that dialog, which lives exactly as long as the object.
 */
#include "zoz/MuAutoHider.h"

#include "zoz/Zoz.h"

namespace zoz {

MuAutoHider::MuAutoHider(ui::AutoHider::Callback* callback) : callback_(callback) {}

MuAutoHider::~MuAutoHider() = default;

MuAutoHider* MuAutoHider::create(const char* name, Size size, int edge, int margin,
                                 ui::AutoHider::Callback* callback) {
  // requireHook fails when no back-end has set muAutoHiderFactory. The caller owns whatever the
  // hook returns.
  return requireHook(muAutoHiderFactory, "muAutoHiderFactory")(name, size, edge, margin, callback);
}

void MuAutoHider::slideChanged(bool started, bool showing, ui::AutoHider* hider) {
  if (callback_)
    callback_->slideChanged(started, showing, hider);
}

// ---- MuAutoHiderDlgBase

MuAutoHiderDlgBase::MuAutoHiderDlgBase(const char* name, Size size,
                                       ui::AutoHider::Callback* callback)
    : MuAutoHider(callback),
      dialog_(MuDialog::create(name, "", size, MuDialog::Border, nullptr, nullptr)) {}

MuAutoHiderDlgBase::~MuAutoHiderDlgBase() = default;

MuDialog* MuAutoHiderDlgBase::getDialog() { return dialog_.get(); }

// Like the other overrides below, this is a direct call on the owned dialog with the arguments
// unchanged.
void MuAutoHiderDlgBase::setMargin(int margin) { dialog_->setMargin(margin); }

void MuAutoHiderDlgBase::setBackgroundColor(const char* name) {
  dialog_->setBackgroundColor(name);
}

void MuAutoHiderDlgBase::setObserver(MuObserver* observer, bool add) {
  dialog_->setObserver(observer, add);
}

void MuAutoHiderDlgBase::relayout() { dialog_->relayout(); }

void MuAutoHiderDlgBase::setKeyElement(int key, MuElement* element) {
  dialog_->setKeyElement(key, element);
}

void MuAutoHiderDlgBase::setButtonDownHook(MuDialog::ButtonDownHook* hook) {
  dialog_->setButtonDownHook(hook);
}

void* MuAutoHiderDlgBase::getWindow() { return dialog_->getWindow(); }

}  // namespace zoz
