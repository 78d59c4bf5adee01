// zoz::MuAutoHiderTx: the auto-hider whose dialog is an X11 dialog window
// (zoz::MuDialogTx) slid by the window layer's ui::TXAutoHider: the pointer
// entering the strip slides it in, leaving it into the parent window slides
// it out again.
#pragma once

#include "ui/tx/TXAutoHider.h"
#include "zoz/MuAutoHider.h"

namespace zoz {

class MuAutoHiderTx : public MuAutoHiderDlgBase {
public:
  // The dialog's window must be an X window ("window" fails otherwise:
  // muDialogFactory must make window dialogs); the engine watches its
  // crossings from now on.
  MuAutoHiderTx(const char* name, Size size, int edge, int margin,
                ui::AutoHider::Callback* callback);
  // The engine stops watching, then the dialog goes.
  ~MuAutoHiderTx() override;

  // The creator behind muAutoHiderFactory.
  static MuAutoHider* factory(const char* name, Size size, int edge, int margin,
                              ui::AutoHider::Callback* callback);

  // window (a tx::TXWindow*): the strip moves into it, is laid out, shown
  // and placed for the current slide progress. Null: the strip is hidden,
  // then goes back to the root window.
  void setParent(void* window) override;

  ui::TXAutoHider& engine() { return engine_; }

private:
  ui::TXAutoHider engine_;
};

}  // namespace zoz
