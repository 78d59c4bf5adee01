// sui::PermissionsScheme: a source of principals for the permissions editor.
// A scheme reads its principal list (from a configuration parameter), fills
// the editor's list through sui::PermissionsSchemeEditor, adds its own
// buttons, hands out the permission set of a row for the editor to change in
// place and writes the whole list back after every change.
#pragma once

#include "sui/PermissionsSchemeEditor.h"

namespace tdauth {
class Permissions;
}

namespace sui {

class PermissionsScheme {
public:
  // The editor's registry deletes its schemes through this.
  virtual ~PermissionsScheme();

  // Called when the scheme becomes current, after the editor cleared its list
  // and its button column: inserts one row per principal with
  // insertRow(i, text, icon) for i = 0, 1, 2, ... in list order, adds the
  // scheme's buttons and selects a row (GlobalIndex: none).
  virtual void load() = 0;
  // The permission set of principal `index` (0 to count - 1), owned by the
  // scheme and valid until that principal is removed or the list reloaded;
  // the editor changes it in place. The editor sets *locked = false and
  // *editable = true before the call; a scheme writes them when they differ
  // (locked: the list is fixed by a policy).
  virtual tdauth::Permissions* getPermissions(int index, bool* locked, bool* editable) = 0;
  // Called after every change of a principal's set: `index` is its row,
  // `letter` the changed permission letter or 0 when a whole level was
  // chosen. The scheme writes its whole list back.
  virtual void save(int index, char letter) = 0;
  // The selection changed to the scheme-relative `index` (or GlobalIndex /
  // GuestIndex): enable or disable the scheme's buttons.
  virtual void updateButtons(int index) = 0;
  // The scheme's button named `id` was clicked; nothing by default.
  virtual void onButton(const char* id);
  // A row of the scheme was activated (double click); nothing by default.
  virtual void onActivate();
  // True when the scheme's list cannot be changed; false by default.
  virtual bool isLocked();
  // False when the last load could not read the whole stored value, so that
  // the list shows less than the value holds and a save would drop the
  // rest; true by default and before any load.
  virtual bool readWholeValue();
};

}  // namespace sui
