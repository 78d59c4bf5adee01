// The program's one window: the permissions editor in a scrolling dialog, the
// choice of principal scheme above it and, below it, the permission string in
// a text box with two buttons. In text mode (UpdateConfigOnDisplay negative)
// the buttons copy the editor's list into the text box ("Refresh Parameter")
// and read the text box back into the editor ("Refresh Users & Groups"); in
// live mode they are OK, which writes the list to the server on that display,
// and Cancel, which ends the program at once and writes nothing. In live mode
// the text box is read-only: it shows the list that OK would write, and its
// text can be selected and copied. An "About" link under the text box shows
// the about box.
//
// A value that the current scheme could not read when it loaded it is not
// replaced unasked: OK and "Refresh Parameter" first ask, No the default,
// with an excerpt of the value; an untouched empty list beside it is not
// written at all.
//
// Return presses the first button, except while the text box has the
// keyboard focus: there it reads the box into the editor in text mode (what
// was typed is applied, not overwritten) and does nothing in live mode.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "smisc/NameResolverSystemAuth.h"
#include "sui/PermissionsEditor.h"
#include "ui/Menu.h"
#include "zoz/MuDialog.h"

namespace zoz {
class MuAboutDialog;
class MuButton;
class MuChoice;
class MuEdit;
class MuLayout;
class MuScroll;
}  // namespace zoz

namespace sui {
class PermissionsScheme;
}

namespace wylpermissionscreator {

// The exchange's messages as the user sees them: a modal message box with
// no parent and no title; its result.
int showInMessageBox(const char* text, uint32_t flags);

class PermissionsDialog : public sui::PermissionsEditor,
                          public ui::Menu::ActionCallback,
                          public zoz::MuDialog::KeyCallback {
public:
  // Builds the whole hidden dialog. In live mode it reads the server's
  // Permissions first; when that fails the user is told and the loop is
  // asked to quit.
  PermissionsDialog();
  // Clears the name resolver, then the about box, the dialog with every
  // element, and the editor with its schemes.
  ~PermissionsDialog() override;

  // Shows the dialog with "System" as the current scheme.
  void show();

  // ---- zoz::MuObserver (the dialog element and the text box)

  void onEvent(zoz::MuElement* source, int code) override;
  void onClick(zoz::MuElement* element) override;
  void onChange(zoz::MuElement* element) override;
  // Closing the window ends the program.
  void onDialogClosed(zoz::MuDialog* dialog) override;

  // ---- sui::PermissionsSchemeEditor

  void insertRow(int index, const char* text, const char* icon) override;
  void removeRow(int index) override;
  zoz::MuDialog* getDialog() override;
  plat::Configuration* getConfiguration() override;

  // ---- ui::Menu::ActionCallback: shows the about box.

  void itemActivated(ui::Menu::Item* item) override;

  // ---- zoz::MuDialog::KeyCallback: Return while the text box has the focus
  // (see above); every other key as the dialog maps it.

  bool handleKey(int key, zoz::MuDialog* dialog) override;

  // ---- For tests

  bool isLiveMode() const { return live_; }
  zoz::MuScroll* getScroll() const { return scroll_; }
  zoz::MuEdit* getPermissionText() const { return text_; }
  zoz::MuButton* getFirstButton() const { return first_; }
  zoz::MuButton* getSecondButton() const { return second_; }
  zoz::MuButton* getAboutLink() const { return aboutLink_; }
  zoz::MuAboutDialog* getAboutBox() const { return about_.get(); }
  zoz::MuChoice* getSchemeChoice() const { return schemeChoice_; }
  sui::PermissionsScheme* getSystemScheme() const { return systemScheme_; }
  sui::PermissionsScheme* getCloudScheme() const { return cloudScheme_; }

  // The text box's form of a permission string: every backslash doubled, CR
  // and LF written as "\r" and "\n", so that reading it back with the
  // escapes undone gives the string again.
  static std::string escapeForTextBox(const char* value);

private:
  void buildButtonRow();
  void buildTextRow();
  void readServerValue();
  void showEditorControls();
  // Disables the Allow and Deny boxes and, unless keepHelp, hides the custom
  // help line; the caller relayouts.
  void disablePermissionChecks(bool keepHelp);
  // Makes scheme current with the editor's controls shown and the Allow and
  // Deny boxes disabled; relayouts.
  void selectScheme(sui::PermissionsScheme* scheme);
  void relayoutMain();
  // Loads the current scheme from Permissions again and reselects the row.
  void reloadScheme();
  // After every load of the current scheme: keeps the loaded value when the
  // scheme could not read all of it (a blank one has nothing to lose).
  void noteLoadedValue();
  // "Refresh Parameter" / OK. Over a value the scheme could not read,
  // neither saves an untouched empty list (the text box keeps the value,
  // and OK writes nothing and ends the program), and anything else only
  // when the user agrees to replace the value.
  void textFromEditor();
  // The question whether the unread value is to be replaced by the list;
  // true for Yes.
  bool replaceUnreadConfirmed();
  // "Refresh Users & Groups" (text mode). False when the text was refused.
  bool editorFromText();
  // The list is empty although `value` holds more than blanks.
  bool listMisses(std::string_view value);
  // "update_ui_invalid_string" with an excerpt of the text box's text.
  void showInvalid();
  // The text of `key`, a blank line and a bounded excerpt of `boxText` (a
  // value in the text box's form) around the first entry the current scheme
  // cannot read.
  std::string withExcerpt(const char* key, std::string_view boxText);

  const bool live_;
  std::unique_ptr<zoz::MuDialog> dialog_;
  zoz::MuScroll* scroll_ = nullptr;
  zoz::MuLayout* main_ = nullptr;
  zoz::MuEdit* text_ = nullptr;
  zoz::MuButton* first_ = nullptr;
  zoz::MuButton* second_ = nullptr;
  zoz::MuButton* aboutLink_ = nullptr;
  std::unique_ptr<zoz::MuAboutDialog> about_;
  zoz::MuChoice* schemeChoice_ = nullptr;
  sui::PermissionsScheme* systemScheme_ = nullptr;
  sui::PermissionsScheme* cloudScheme_ = nullptr;
  smisc::NameResolverSystemAuth resolver_;
  int selectedIndex_ = 0;
  // The value the current scheme could not wholly read when it last loaded
  // it, until a value is written; none while the scheme read it all.
  std::optional<std::string> unreadValue_;
};

}  // namespace wylpermissionscreator
