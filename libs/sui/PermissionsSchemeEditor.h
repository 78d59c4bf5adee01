// sui::PermissionsSchemeEditor: what a principal scheme may ask of the
// permissions editor that shows it: a dialog and a configuration to work in,
// buttons in the editor's button column, and the rows of the principal list.
//
// Row indexes are scheme-relative: 0 is the scheme's first principal, and two
// negative values have a fixed meaning (GlobalIndex, GuestIndex).
#pragma once

namespace plat {
class Configuration;
}

namespace zoz {
class MuDialog;
}

namespace sui {

// No principal of the scheme: nothing selected (with an editor host, the
// global row).
inline constexpr int GlobalIndex = -1;
// The guest row of an editor host; never produced without a host.
inline constexpr int GuestIndex = -2;

class PermissionsSchemeEditor {
public:
  virtual ~PermissionsSchemeEditor();

  // The dialog over which a scheme opens its own dialogs; null by default.
  virtual zoz::MuDialog* getDialog();
  // The configuration in which a scheme looks up its parameter; null by default.
  virtual plat::Configuration* getConfiguration();
  // One line of scheme-specific detail under the settings frame (null hides it).
  virtual void setDetailText(const char* text) = 0;
  // A button named `id` in the editor's button column; an existing one of that
  // name is kept as it is. tooltip may be null.
  virtual void addButton(const char* id, const char* label, const char* tooltip) = 0;
  // Enables or disables the button named `id`; nothing when there is none.
  virtual void setControlEnabled(const char* id, bool enabled) = 0;
  // Inserts the principal row `index` (0 to count; count appends) showing
  // `text` with the image named `icon` ("user", "group", ...).
  virtual void insertRow(int index, const char* text, const char* icon) = 0;
  // Removes the row `index` (0 to count - 1) and selects the row before it
  // (none when the first row went).
  virtual void removeRow(int index) = 0;
  // Selects the row `index` (GlobalIndex: none), tells the scheme through
  // updateButtons and shows the row's permissions.
  virtual void selectRow(int index) = 0;
  // The selected row, GlobalIndex when none (GuestIndex for a host's guest row).
  virtual int getSelectedIndex() = 0;
  // Called by a scheme after it added a principal and selected its row;
  // nothing by default.
  virtual void principalAdded();
};

}  // namespace sui
