// zoz::MuObserver: the interface through which element events arrive, and the
// notification codes an element delivers to its observers and its ancestors'.
#pragma once

namespace zoz {

class MuDialog;
class MuElement;

// The `code` of MuElement::notify and MuObserver::onEvent.
enum MuNotification : int {
  kNotifyChanged = 0,         // value or selection changed (checks, choices, edits, lists...)
  kNotifyClicked = 1,         // buttons, a list's click, a dialog's Return or Escape element
  kNotifyRowActivated = 2,    // a list row was activated (double click)
  kNotifyDialogClosed = 3,    // MuDialog::close
  kNotifyDialogActive = 4,    // the dialog's window is mapped and focused
  kNotifyDialogInactive = 5,  // the dialog's window is unmapped or unfocused
  kNotifyDialogLaidOut = 6,   // the dialog placed its panels
};

class MuObserver {
public:
  // Called by MuElement::notify. The default dispatches: code 1 to onClick,
  // 0 to onChange, 3 to onDialogClosed and 6 to onDialogLayout (both with the
  // source's top ancestor); other codes call nothing.
  virtual void onEvent(MuElement* source, int code);
  virtual void onClick(MuElement* element);
  virtual void onChange(MuElement* element);
  // dialog is null when the source's top ancestor is not a dialog.
  virtual void onDialogClosed(MuDialog* dialog);
  virtual void onDialogLayout(MuDialog* dialog);
  virtual ~MuObserver();
};

}  // namespace zoz
