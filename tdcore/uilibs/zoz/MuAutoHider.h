// zoz::MuAutoHider: a small framed dialog that lives at one edge of another
// window and slides in while the pointer is on it and out again when the
// pointer leaves (a tool strip that hides itself). The owner fills the
// dialog (getDialog) and hears of finished slides through its
// ui::AutoHider::Callback. zoz::MuAutoHiderDlgBase owns the dialog and
// passes the dialog operations on to it; the sliding engine belongs to the
// back-end (zoz::MuAutoHiderTx).
#pragma once

#include <memory>

#include "ui/AutoHider.h"
#include "zoz/MuDialog.h"

namespace zoz {

class MuAutoHider : public ui::AutoHider::Callback {
public:
  // callback (not owned) may be null.
  explicit MuAutoHider(ui::AutoHider::Callback* callback);
  ~MuAutoHider() override;
  MuAutoHider(const MuAutoHider&) = delete;
  MuAutoHider& operator=(const MuAutoHider&) = delete;

  // Through muAutoHiderFactory; the caller owns the result. edge (0 top,
  // 1 bottom, 2 left, 3 right) and margin (the pixels left in sight) as for
  // ui::AutoHider.
  static MuAutoHider* create(const char* name, Size size, int edge, int margin,
                             ui::AutoHider::Callback* callback);

  // A slide began or ended: passed on unchanged to the owner's callback
  // (dropped without one).
  void slideChanged(bool started, bool showing, ui::AutoHider* hider) override;

  // The dialog the owner adds the strip's elements to.
  virtual MuDialog* getDialog() = 0;
  // The native window the strip lives in; null hides the strip and sends
  // it back to the root window.
  virtual void setParent(void* window) = 0;
  virtual void setMargin(int margin) = 0;
  virtual void setBackgroundColor(const char* name) = 0;
  virtual void setObserver(MuObserver* observer, bool add) = 0;
  virtual void relayout() = 0;
  virtual void setKeyElement(int key, MuElement* element) = 0;
  virtual void setButtonDownHook(MuDialog::ButtonDownHook* hook) = 0;
  // The dialog's native window.
  virtual void* getWindow() = 0;

  // The engine that slides the dialog (set by the back-end).
  ui::AutoHider* getHider() const { return hider_; }
  ui::AutoHider::Callback* getCallback() const { return callback_; }

protected:
  ui::AutoHider* hider_ = nullptr;

private:
  ui::AutoHider::Callback* callback_;
};

// The auto-hider over one dialog of its own, made through muDialogFactory
// with the Border flag, no title and no parent.
class MuAutoHiderDlgBase : public MuAutoHider {
public:
  MuAutoHiderDlgBase(const char* name, Size size, ui::AutoHider::Callback* callback);
  // Deletes the dialog.
  ~MuAutoHiderDlgBase() override;

  MuDialog* getDialog() override;
  // The dialog's margin (MuDialog::setMargin).
  void setMargin(int margin) override;
  void setBackgroundColor(const char* name) override;
  void setObserver(MuObserver* observer, bool add) override;
  void relayout() override;
  void setKeyElement(int key, MuElement* element) override;
  void setButtonDownHook(MuDialog::ButtonDownHook* hook) override;
  void* getWindow() override;

protected:
  std::unique_ptr<MuDialog> dialog_;
};

}  // namespace zoz
