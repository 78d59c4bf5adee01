// sui::PermissionsEditor: the "Users & Permissions" editor. A list of the
// principals of the current scheme beside the scheme's button column, and
// under it the "settings" frame in which the selected principal's permission
// set is shown and changed, as one of the standard levels or, in custom mode,
// letter by letter with an Allow and a Deny box per permission letter. Every
// change is written straight into the set the scheme handed out for the row,
// and the scheme saves its list.
//
// The editor keeps a registry of principal schemes by name and owns them. It
// does not observe elements itself: its owner observes the dialog holding the
// editor's container and forwards every event to onEvent, code 1 to onClick
// and code 0 to onChange.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "plat/Markup.h"
#include "plat/String.h"
#include "sui/PermissionsScheme.h"
#include "sui/PermissionsSchemeEditor.h"
#include "zoz/MuObserver.h"

namespace tdauth {
class Permissions;
}

namespace zoz {
class MuCheck;
class MuChoice;
class MuContainer;
class MuElement;
class MuFrame;
class MuInfoFrame;
class MuLayout;
class MuList;
class MuStatic;
}  // namespace zoz

namespace sui {

// True for the core letters 's', 'k', 'p' and 'c', whose rows buildLayout
// creates; false for every other letter.
bool isCorePermission(char letter);

class PermissionsEditor : public zoz::MuObserver,
                          public PermissionsSchemeEditor,
                          public plat::Markup::LinkCallback {
public:
  // The owner of an editor that also edits a server's global permissions and
  // its guest. The tool passes none.
  class Host {
  public:
    virtual ~Host();
    virtual bool isParameterLocked(const char* name) = 0;
    virtual void onInfoLink() = 0;
    virtual tdauth::Permissions* getGlobalPermissions() = 0;
    virtual void globalPermissionsChanged() = 0;
    virtual bool hasGuest() = 0;
    // locked may be null.
    virtual tdauth::Permissions* getGuestPermissions(bool* locked) = 0;
    virtual void guestPermissionsChanged() = 0;
    virtual plat::String getGuestName() = 0;
  };

  // The level choice's item ids.
  enum Level : int {
    kNoAccess = 0,
    kViewOnly = 1,
    kNormal = 2,
    kAdministrative = 3,
    kCustom = 4,
  };

  // host may be null.
  explicit PermissionsEditor(Host* host = nullptr);
  // Deletes the registered schemes in name order. The elements belong to the
  // element tree and die with it; only a host's banner is the editor's, and
  // it takes its frame out of the container, so an editor with a host must
  // go before its container.
  ~PermissionsEditor() override;
  PermissionsEditor(const PermissionsEditor&) = delete;
  PermissionsEditor& operator=(const PermissionsEditor&) = delete;

  // ---- Layout

  // Builds "split" (the principal list and the button column) and "settings"
  // (the level choice and the rows of the core letters) inside container.
  void buildLayout(zoz::MuContainer* container);
  // The row of `letter` (Allow box, Deny box, description) at the end of
  // "permcustom", or just before the "q" row when there is one.
  void addPermissionRow(char letter);

  // ---- Schemes

  // Clears the list and the button column; the scheme (may be null) becomes
  // current and loads its principals. Without a scheme nothing of a
  // scheme is shown: no row (with a host, the global row) is selected and,
  // without a host, the level choice and every box are disabled. The list
  // then shows its first rows (showListFromTop).
  void setScheme(PermissionsScheme* scheme);
  // For a list just filled: its first row at the top of the view, scrolled
  // only as far as the selected row (when one is) needs to be in view. A
  // load selects rows as it inserts them, which leaves the view wherever the
  // last of them was.
  void showListFromTop();
  // Enters `scheme` under a copy of `name`; the registry owns it from now on.
  // A name registered again keeps the later scheme; the earlier one is deleted
  // (and, when it was current, no scheme is current any more).
  void addScheme(const char* name, PermissionsScheme* scheme);
  void setSchemeAlias(const char* alias, const char* name);
  // The scheme registered under the alias's scheme name; null when either is
  // missing.
  PermissionsScheme* findScheme(const char* alias);
  // The current scheme's isLocked(); false without one.
  bool isSchemeLocked();

  // ---- Showing the selection

  // showSelected, then relayout of the container and of its parent.
  void refresh(bool updateLevel);
  // Shows the selected row's set (level, boxes, enabled and locked states).
  void showSelected(bool updateLevel);
  // Refills the level choice: "No access" only when asked for.
  void fillLevelChoice(bool withNoAccess);
  // Disables the level choice and every box (values stay); hides the custom
  // help line.
  void disableRows();
  // Shows a message in the host's info frame; nothing without a host.
  void setInfo(int kind, const char* text, const char* link);

  // ---- zoz::MuObserver

  // Code 2 (row activated) on a row of the current scheme: its onActivate().
  void onEvent(zoz::MuElement* source, int code) override;
  // A button of the button column: the scheme's onButton(its name).
  void onClick(zoz::MuElement* element) override;
  // The list selection, the level choice and the Allow and Deny boxes.
  void onChange(zoz::MuElement* element) override;

  // ---- sui::PermissionsSchemeEditor

  void setDetailText(const char* text) override;
  void insertRow(int index, const char* text, const char* icon) override;
  void removeRow(int index) override;
  int getSelectedIndex() override;
  void selectRow(int index) override;
  void addButton(const char* id, const char* label, const char* tooltip) override;
  void setControlEnabled(const char* id, bool enabled) override;

  // ---- plat::Markup::LinkCallback

  void linkClicked(const char* href) override;

  // ---- Inspection (for the owner and tests)

  Host* getHost() const { return host_; }
  zoz::MuContainer* getContainer() const { return container_; }
  zoz::MuLayout* getSplit() const { return split_; }
  zoz::MuList* getList() const { return list_; }
  zoz::MuLayout* getButtons() const { return buttons_; }
  zoz::MuFrame* getSettings() const { return settings_; }
  zoz::MuLayout* getInnerLayout() const { return inner_; }
  zoz::MuLayout* getPermset() const { return permset_; }
  zoz::MuChoice* getLevelChoice() const { return choice_; }
  zoz::MuLayout* getPermcustom() const { return permcustom_; }
  zoz::MuStatic* getCustomHelp() const { return customHelp_; }
  int getColumnWidth() const { return columnWidth_; }
  tdauth::Permissions* getCurrentPermissions() const { return currentPermissions_; }
  PermissionsScheme* getCurrentScheme() const { return currentScheme_; }
  int getSchemeStart() const { return schemeStart_; }
  int getSchemeEndIndex() const { return schemeEndIndex_; }

private:
  // Ordered byte-wise; a null name (nullopt) sorts first.
  using Name = std::optional<std::string>;

  // The Allow or Deny box of a row of "permcustom" that `element` is; sets
  // *letter and *deny. False for anything else.
  bool findRowCheck(zoz::MuElement* element, char* letter, bool* deny);
  // The "allow.check" or "deny.check" of the row of `letter`, or null.
  zoz::MuCheck* rowCheck(char letter, bool deny);
  // After a change of the set of the selected row: the host's guest or the
  // scheme's save, then refresh(false).
  void changed(int row, char letter);
  // Host rows.
  void addGlobalCheck(char letter);
  void showGlobalRow();
  void globalCheckChanged(zoz::MuElement* element);
  void updateGuestRow();
  bool isGuestRow(int row);

  Host* host_;
  zoz::MuContainer* container_ = nullptr;
  zoz::MuLayout* split_ = nullptr;
  std::unique_ptr<zoz::MuInfoFrame> info_;
  zoz::MuList* list_ = nullptr;
  zoz::MuLayout* buttons_ = nullptr;
  zoz::MuStatic* detailLine_ = nullptr;
  zoz::MuLayout* inner_ = nullptr;
  zoz::MuFrame* settings_ = nullptr;
  zoz::MuLayout* global_ = nullptr;
  zoz::MuStatic* globalHelp_ = nullptr;
  zoz::MuLayout* permset_ = nullptr;
  int columnWidth_ = 0;
  zoz::MuChoice* choice_ = nullptr;
  zoz::MuLayout* permcustom_ = nullptr;
  zoz::MuStatic* customHelp_ = nullptr;
  tdauth::Permissions* currentPermissions_ = nullptr;
  std::map<Name, std::unique_ptr<PermissionsScheme>> schemes_;
  std::map<Name, Name> aliases_;
  PermissionsScheme* currentScheme_ = nullptr;
  int schemeStart_ = 0;
  int schemeEndIndex_ = 0;
};

}  // namespace sui
