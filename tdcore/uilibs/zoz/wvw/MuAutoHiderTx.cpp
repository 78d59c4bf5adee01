/*
 * Binds an auto-hider to an X window: the base class builds the dialog, and a window-layer engine
 * built on that dialog's window slides it in and out. setParent moves the strip into a parent
 * window or back out of it.
 */
#include "zoz/wvw/MuAutoHiderTx.h"

#include <memory>

#include "tx/TXWindow.h"
#include "zoz/wvw/MuDialogTx.h"

namespace zoz {

MuAutoHiderTx::MuAutoHiderTx(const char* name, Size size, int edge, int margin,
                             ui::AutoHider::Callback* callback)
    : MuAutoHiderDlgBase(name, size, callback),
      engine_(MuDialogTx::windowOf(dialog_.get()), edge, margin, this) {
  // The base class reaches the engine through hider_, and engine_ exists only once the base is
  // built, so the pointer is set here.
  hider_ = &engine_;
}

MuAutoHiderTx::~MuAutoHiderTx() = default;

MuAutoHider* MuAutoHiderTx::factory(const char* name, Size size, int edge, int margin,
                                    ui::AutoHider::Callback* callback) {
  return std::make_unique<MuAutoHiderTx>(name, size, edge, margin, callback).release();
}

void MuAutoHiderTx::setParent(void* window) {
  if (!window) {
    dialog_->setShown(false);
    engine_.setParent(nullptr);
    return;
  }
  engine_.setParent(static_cast<tx::TXWindow*>(window));
  dialog_->relayout();
  dialog_->setShown(true);
  engine_.updatePosition();
}

}  // namespace zoz
