// What the principal schemes have in common beyond their interface: the
// parameter they keep their list in, the "add" and "remove" buttons that a
// policy value locks, and the one add dialog a scheme holds at a time, which
// is modal without a nested loop, reports through its close notification and
// is deleted later from the main loop (plat::DeferredDeleter).
#pragma once

#include <memory>

#include "plat/DeferredDeleter.h"
#include "sui/PermissionsSchemeEditor.h"
#include "zoz/MuDialog.h"
#include "zoz/MuObserver.h"

namespace plat {
class ConfigParameter;
class StringParameter;
}  // namespace plat

namespace sui {

// The string parameter `name` of the editor's configuration; the editor must
// answer one ("configuration" fails otherwise), and a missing parameter
// throws "Parameter %s not found".
plat::StringParameter* findSchemeParameter(PermissionsSchemeEditor* editor, const char* name);

// The parameter's current value was set by policy (priority 30 or more),
// which a scheme's preference cannot outrank: the list is read-only.
bool isSetByPolicy(const plat::ConfigParameter& parameter);

// The scheme's buttons after a selection change: no detail text; "add"
// unless locked; "remove" for a selected principal unless locked.
void updateAddRemoveButtons(PermissionsSchemeEditor* editor, int index, bool locked);

// The add dialog a scheme holds, at most one. Dialog has getDialog() (its
// dialog element) and show(); the holder's observer hears the dialog
// element's notifications while it is held.
template <class Dialog>
class SchemeAddDialog {
public:
  explicit SchemeAddDialog(zoz::MuObserver* observer) : observer_(observer) {}
  // A held dialog is let go.
  ~SchemeAddDialog() { release(); }
  SchemeAddDialog(const SchemeAddDialog&) = delete;
  SchemeAddDialog& operator=(const SchemeAddDialog&) = delete;

  // A new dialog over `parent` (an open one is let go first), observed and
  // shown; showing returns at once.
  Dialog* open(zoz::MuDialog* parent) {
    release();
    dialog_ = std::make_unique<Dialog>(parent);
    dialog_->getDialog()->setObserver(observer_, true);
    dialog_->show();
    return dialog_.get();
  }
  // For the close notification (code 3) of the held dialog's element: the
  // dialog is let go and returned; it stays readable until the main loop
  // runs its timers. Null for any other notification.
  Dialog* takeClosed(zoz::MuElement* source, int code) {
    if (!dialog_ || source != dialog_->getDialog() || code != zoz::kNotifyDialogClosed)
      return nullptr;
    Dialog* closed = dialog_.get();
    release();
    return closed;
  }
  // Stops observing the held dialog and hands it to deferred deletion.
  void release() {
    if (!dialog_)
      return;
    dialog_->getDialog()->setObserver(observer_, false);
    new plat::DeferredDeleter<Dialog>(dialog_.release());
  }
  Dialog* get() const { return dialog_.get(); }

private:
  zoz::MuObserver* observer_;
  std::unique_ptr<Dialog> dialog_;
};

}  // namespace sui
