/*
 * Builds and drives a permissions editor. buildLayout creates a principal list with a button
 * column, plus a settings frame holding a level choice and per-letter Allow/Deny rows. The current
 * scheme fills the list back through insertRow, removeRow, selectRow and addButton. With a host,
 * row 0 is the global row and a guest row sits at schemeEndIndex_; the scheme's rows always occupy
 * [schemeStart_, schemeEndIndex_). A change of selection runs refresh, which points
 * currentPermissions_ at the row's set and mirrors that set into the controls. Edits write
 * straight into that set, then changed() notifies the host or calls the scheme's save.
 */
#include "sui/PermissionsEditor.h"

#include <cstdio>
#include <cstring>

#include "io/EndpointName.h"
#include "loc/ArgList.h"
#include "loc/Localize.h"
#include "plat/DString.h"
#include "plat/Exception.h"
#include "plat/Markup.h"
#include "sui/SuiCatalogue.h"
#include "tdauth/Permissions.h"
#include "zoz/MuButton.h"
#include "zoz/MuCheck.h"
#include "zoz/MuChoice.h"
#include "zoz/MuContainer.h"
#include "zoz/MuFrame.h"
#include "zoz/MuInfoFrame.h"
#include "zoz/MuLayout.h"
#include "zoz/MuList.h"
#include "zoz/MuSpacer.h"
#include "zoz/MuStatic.h"
#include "zoz/Zoz.h"

namespace sui {

namespace {

// The list's columns.
constexpr uint32_t kIconColumn = 0;
constexpr uint32_t kNameColumn = 1;
// No header; a press beside the rows keeps the selection.
constexpr uint32_t kListFlags = 0xC;
// The height of "split" in the container, in eighths of a millimetre.
constexpr int kSplitUnits = 210;

// The permission sets of the standard levels, by their string forms.
constexpr const char* kViewOnlyForm = "v";
constexpr const char* kNormalForm = "d";
constexpr const char* kAdministrativeForm = "f";

// Throws with this file and the caller's line; insertRow and removeRow pass their broken condition
// as text.
[[noreturn]] void fail(const char* condition, int line) {
  throw plat::AssertionFail(condition, __FILE__, line);
}

// Yields null when the element is not a layout, which buildLayout uses to size the split only
// inside a layout container.
zoz::MuLayout* asLayout(zoz::MuElement* element) {
  return dynamic_cast<zoz::MuLayout*>(element);
}

// A stretching spacer of no size of its own.
void addStretch(zoz::MuLayout* layout) {
  // Used on both sides of a check box, so the two stretches centre the box within its fixed-width
  // cell.
  zoz::MuSpacer* spacer = zoz::MuSpacer::create(layout, 0, 0);
  layout->setChildMode(spacer, zoz::MuLayout::ModeStretch, 1);
}

}  // namespace

bool isCorePermission(char letter) {
  return letter == 's' || letter == 'k' || letter == 'p' || letter == 'c';
}

PermissionsEditor::Host::~Host() = default;

// host_ never changes; it decides whether the info frame, detail line, global section and
// global/guest rows exist at all.
PermissionsEditor::PermissionsEditor(Host* host) : host_(host) {}

PermissionsEditor::~PermissionsEditor() {
  // The schemes go in name order, before the registry itself; the host's
  // banner goes after them with the members.
  for (auto& [name, scheme] : schemes_)
    scheme.reset();
}

// ---- Layout

void PermissionsEditor::buildLayout(zoz::MuContainer* container) {
  // container_ is relaid out by refresh and showSelected later, so a null one is refused here.
  PLAT_ASSERT_THROW(container);
  container_ = container;

  split_ = zoz::MuLayout::create(container, "split", zoz::MuLayout::Horizontal);
  // Only a layout container can give the split its fixed height; any other container leaves the
  // split at its default size.
  if (zoz::MuLayout* box = asLayout(container))
    box->setChildMode(split_, zoz::MuLayout::ModeFixed, zoz::Zoz::scale(kSplitUnits));

  list_ = zoz::MuList::create(split_, "list", kListFlags, nullptr);
  split_->setChildMode(list_, zoz::MuLayout::ModeStretch, 1);
  list_->addColumn(kIconColumn, zoz::MuList::kImageColumn, nullptr, -1);
  list_->addColumn(kNameColumn, zoz::MuList::kTextColumn, "Name", -1);

  // The banner is owned through info_ and is given this as its link callback, so its links arrive
  // in linkClicked.
  if (host_)
    info_ = std::make_unique<zoz::MuInfoFrame>(container, "info", this, zoz::MuFrame::Bordered);

  // Starts empty; setScheme keeps it hidden until addButton puts a button in it.
  buttons_ = zoz::MuLayout::create(split_, "buttons", zoz::MuLayout::Vertical);

  settings_ = zoz::MuFrame::create(container, "settings", LOC_TR("sui_optperm_permissions"),
                                   zoz::MuFrame::Titled);
  inner_ = zoz::MuLayout::create(settings_, "l", zoz::MuLayout::Vertical);

  // Without a host, detailLine_, global_ and globalHelp_ stay null; setDetailText checks for this,
  // and the global-row paths run only with a host.
  if (host_) {
    detailLine_ = zoz::MuStatic::create(inner_, "help", "", zoz::MuStatic::Detail);
    global_ = zoz::MuLayout::create(inner_, "global", zoz::MuLayout::Vertical);
    globalHelp_ = zoz::MuStatic::create(global_, "help", LOC_TR("sui_optperm_global_help"),
                                        zoz::MuStatic::Detail);
  }

  permset_ = zoz::MuLayout::create(inner_, "permset", zoz::MuLayout::Vertical);
  choice_ = zoz::MuChoice::create(permset_, "choice", nullptr, 0);
  // Natural size aligned to the start, so the choice does not stretch across the frame.
  permset_->setChildMode(choice_, zoz::MuLayout::ModeNatural | zoz::MuLayout::AlignStart, 1);

  permcustom_ = zoz::MuLayout::create(inner_, "permcustom", zoz::MuLayout::Vertical);
  zoz::MuLayout* heading = zoz::MuLayout::create(permcustom_, "heading", zoz::MuLayout::Horizontal);
  zoz::MuStatic* allow = zoz::MuStatic::create(heading, "allow", LOC_TR("sui_optperm_allow"),
                                               zoz::MuStatic::CenteredText);
  zoz::MuStatic* deny = zoz::MuStatic::create(heading, "deny", LOC_TR("sui_optperm_deny"),
                                              zoz::MuStatic::CenteredText);
  // Both headings get the wider preferred width, e.g. 40 and 55 give 55. The per-row cells reuse
  // columnWidth_, so it must be set before any row is added.
  const int denyWidth = deny->preferredWidth(1);
  const int allowWidth = allow->preferredWidth(1);
  columnWidth_ = allowWidth > denyWidth ? allowWidth : denyWidth;
  heading->setChildMode(allow, zoz::MuLayout::ModeFixed, columnWidth_);
  heading->setChildMode(deny, zoz::MuLayout::ModeFixed, columnWidth_);

  // Only the core letters get rows here. rowCheck yields null for letters without a row, and
  // disableRows and showSelected skip those.
  for (const tdauth::PermissionDefn& defn : tdauth::Permissions::getPermissionDefns()) {
    if (isCorePermission(defn.code))
      addPermissionRow(defn.code);
  }

  // Rows added later land after this line, so showSelected moves it back to the end.
  customHelp_ = zoz::MuStatic::create(permcustom_, "help", LOC_TR("sui_optperm_custom_help"),
                                      zoz::MuStatic::Detail);
}

// The row is named by its letter alone; rowCheck builds paths from that name and findRowCheck
// reads its first character. It needs buildLayout first for permcustom_ and columnWidth_.
void PermissionsEditor::addPermissionRow(char letter) {
  PLAT_ASSERT_THROW(permcustom_);
  const tdauth::PermissionDefn* defn = tdauth::Permissions::lookupPermissionDefn(letter);
  PLAT_ASSERT_THROW(defn);
  char id[2] = {letter, 0};
  // With a host, letters that have parameters also get a box in the global section; addGlobalCheck
  // skips a letter that already has one.
  if (host_ && !defn->parameterNames.empty())
    addGlobalCheck(letter);

  zoz::MuLayout* row = zoz::MuLayout::create(permcustom_, id, zoz::MuLayout::Horizontal);
  // The q != row test covers the letter 'q' itself, whose new row would otherwise be moved before
  // itself.
  if (zoz::MuElement* q = permcustom_->find("q"); q && q != row)
    permcustom_->moveChild(row, zoz::MuLayout::MoveBefore, q);

  struct Box {
    const char* name;
    const char* tip;
  };
  // Each cell is named "allow" or "deny" and holds a "check"; rowCheck and findRowCheck depend on
  // exactly these names.
  for (const Box& box :
       {Box{"allow", "sui_optperm_allow_tip"}, Box{"deny", "sui_optperm_deny_tip"}}) {
    zoz::MuLayout* cell = zoz::MuLayout::create(row, box.name, zoz::MuLayout::Horizontal);
    cell->setSpacing(0);
    row->setChildMode(cell, zoz::MuLayout::ModeFixed, columnWidth_);
    addStretch(cell);
    zoz::MuCheck* check =
        zoz::MuCheck::create(cell, "check", nullptr, zoz::MuCheck::kNormal, nullptr, nullptr);
    check->setTooltip(LOC_TR(box.tip));
    addStretch(cell);
  }
  zoz::MuStatic* name =
      zoz::MuStatic::create(row, "name", defn->description.c_str(), zoz::MuStatic::LeftText);
  row->setChildMode(name, zoz::MuLayout::ModeStretch, 1);
}

// ---- Schemes

void PermissionsEditor::setScheme(PermissionsScheme* scheme) {
  // currentPermissions_ points into the old scheme's or host's set, so it is dropped together with
  // the rows.
  list_->clear();
  schemeStart_ = 0;
  currentPermissions_ = nullptr;
  if (host_) {
    list_->insertRow(0);
    list_->setCell(0, kNameColumn, LOC_TR("sui_optperm_global"));
    list_->setCell(0, kIconColumn, "global");
    // The scheme range starts out empty, with the guest row at its end. Each insertRow then pushes
    // the guest row down: with three principals they fill rows 1 to 3 and the guest moves to row
    // 4.
    schemeStart_ = schemeEndIndex_ = 1;
    if (host_->hasGuest()) {
      list_->insertRow(schemeEndIndex_);
      updateGuestRow();
    }
  } else {
    schemeEndIndex_ = 0;
  }

  // The new scheme adds its own buttons with addButton, which shows the column again.
  while (buttons_->getChildCount() > 0)
    buttons_->deleteChild(buttons_->getChild(0));
  buttons_->setShown(false);

  if (!scheme) {
    currentScheme_ = nullptr;
    if (host_) {
      globalHelp_->setShown(false);
      list_->setSelected(0);
    }
    // The settings must not go on offering the last scheme's principal.
    refresh(true);
    showListFromTop();
    return;
  }
  currentScheme_ = scheme;
  // currentScheme_ is set before load, so the scheme's calls into this editor during load reach it
  // through updateButtons.
  currentScheme_->load();
  if (host_)
    globalHelp_->setShown(true);
  // There is no refresh here; a selectRow call from the scheme refreshes instead.
  showListFromTop();
}

void PermissionsEditor::showListFromTop() {
  list_->scrollToRow(0);
  const int selected = list_->getSelected();
  if (selected >= 0)
    list_->scrollToRow(selected);
}

void PermissionsEditor::addScheme(const char* name, PermissionsScheme* scheme) {
  // Ownership is taken at once, so the scheme is deleted on every path that does not leave it in
  // the registry.
  std::unique_ptr<PermissionsScheme> owned(scheme);
  // A null name becomes nullopt, a key that sorts before every string.
  Name key = name ? Name(name) : Name();
  auto found = schemes_.find(key);
  if (found == schemes_.end()) {
    schemes_.emplace(std::move(key), std::move(owned));
    return;
  }
  // The later scheme holds the name; the earlier one is deleted (and stops
  // being current, so that nothing reaches it any more).
  if (currentScheme_ == found->second.get() && currentScheme_ != scheme)
    setScheme(nullptr);
  // When the same pointer is registered again, release stops owned from deleting the scheme that
  // the map still holds.
  if (found->second.get() != scheme)
    found->second = std::move(owned);
  else
    owned.release();
}

void PermissionsEditor::setSchemeAlias(const char* alias, const char* name) {
  // Aliases map to names rather than pointers, so findScheme resolves them at call time and they
  // follow a replaced scheme.
  aliases_[alias ? Name(alias) : Name()] = name ? Name(name) : Name();
}

PermissionsScheme* PermissionsEditor::findScheme(const char* alias) {
  auto a = aliases_.find(alias ? Name(alias) : Name());
  if (a == aliases_.end())
    return nullptr;
  auto s = schemes_.find(a->second);
  return s == schemes_.end() ? nullptr : s->second.get();
}

bool PermissionsEditor::isSchemeLocked() {
  return currentScheme_ && currentScheme_->isLocked();
}

// ---- Showing the selection

void PermissionsEditor::refresh(bool updateLevel) {
  // The parent is relaid out too, because showing or hiding parts of the settings changes the
  // container's size.
  showSelected(updateLevel);
  container_->relayout();
  if (zoz::MuElement* parent = container_->getParent())
    parent->relayout();
}

// Item ids are the Level values, so choice_->getSelected() is compared directly against them.
void PermissionsEditor::fillLevelChoice(bool withNoAccess) {
  choice_->clearItems();
  if (withNoAccess)
    choice_->addItem(kNoAccess, LOC_TR("sui_optperm_noaccess"));
  choice_->addItem(kViewOnly, LOC_TR("sui_optperm_view"));
  choice_->addItem(kNormal, LOC_TR("sui_optperm_normal"));
  choice_->addItem(kAdministrative, LOC_TR("sui_optperm_admin"));
  choice_->addItem(kCustom, LOC_TR("sui_optperm_custom"));
}

// Walks every definition; letters without a row get null from rowCheck and are skipped.
void PermissionsEditor::disableRows() {
  choice_->setEnabled(false);
  customHelp_->setShown(false);
  for (const tdauth::PermissionDefn& defn : tdauth::Permissions::getPermissionDefns()) {
    for (bool deny : {false, true}) {
      if (zoz::MuCheck* check = rowCheck(defn.code, deny))
        check->setEnabled(false);
    }
  }
}

void PermissionsEditor::showSelected(bool updateLevel) {
  const int row = list_->getSelected();
  // The settings frame keeps whatever visibility it had; only the controls are disabled.
  if (row < 0) {
    // Nothing is edited while nothing is selected: the set of the last row
    // may be gone with it.
    currentPermissions_ = nullptr;
    disableRows();
    fillLevelChoice(true);
    return;
  }
  settings_->setShown(true);
  inner_->setShown(true);
  // The global row has its own controls and never uses the level choice.
  if (host_ && row == 0) {
    showGlobalRow();
    return;
  }

  bool locked = false;
  bool editable = true;
  bool guest = false;
  // A scheme row maps to its index by the offset; with schemeStart_ 1, row 3 is index 2.
  if (isGuestRow(row)) {
    currentPermissions_ = host_->getGuestPermissions(&locked);
    guest = true;
  } else if (currentScheme_ && row >= schemeStart_ && row < schemeEndIndex_) {
    currentPermissions_ = currentScheme_->getPermissions(row - schemeStart_, &locked, &editable);
  } else {
    currentPermissions_ = nullptr;
  }
  // A row without a set, such as a scheme row while no scheme is current, is shown disabled.
  if (!currentPermissions_) {
    disableRows();
    fillLevelChoice(true);
    return;
  }

  if (global_)
    global_->setShown(false);
  permset_->setShown(true);
  permcustom_->setShown(true);

  bool custom;
  if (updateLevel) {
    // No access is offered only for the guest, so an empty non-guest set matches nothing and comes
    // out Custom. Any set equal to none of the standard sets is Custom.
    fillLevelChoice(guest);
    int level = kCustom;
    if (guest && *currentPermissions_ == tdauth::Permissions()) {
      level = kNoAccess;
    } else if (*currentPermissions_ == tdauth::Permissions(kViewOnlyForm)) {
      level = kViewOnly;
    } else if (*currentPermissions_ == tdauth::Permissions(kNormalForm)) {
      level = kNormal;
    } else if (*currentPermissions_ == tdauth::Permissions(kAdministrativeForm)) {
      level = kAdministrative;
    }
    choice_->setSelected(level);
    custom = level == kCustom;
  } else {
    // Without updateLevel the user's choice stands; after picking Custom while the set still
    // equals Normal, the boxes stay enabled.
    custom = choice_->getSelected() == kCustom;
  }

  choice_->setEnabled(editable);
  choice_->setLocked(locked);

  for (const tdauth::PermissionDefn& defn : tdauth::Permissions::getPermissionDefns()) {
    const tdauth::Permissions::Slot slot = currentPermissions_->getSlot(defn.code);
    if (zoz::MuCheck* allow = rowCheck(defn.code, false)) {
      // Allow boxes mirror the slot in every mode; Deny boxes show ticked only in custom mode.
      allow->setValue(slot == tdauth::Permissions::kAllowed);
      allow->setEnabled(custom && editable);
      allow->setLocked(locked);
    }
    if (zoz::MuCheck* deny = rowCheck(defn.code, true)) {
      deny->setValue(custom && slot == tdauth::Permissions::kDenied);
      deny->setEnabled(custom && editable);
      deny->setLocked(locked);
    }
  }

  // Moved on every call, since rows added after buildLayout land after the help line.
  permcustom_->moveChild(customHelp_, zoz::MuLayout::MoveToEnd, nullptr);
  customHelp_->setShown(custom);
  container_->relayout();
}

void PermissionsEditor::setInfo(int kind, const char* text, const char* link) {
  if (!info_)
    return;
  if (!text) {
    info_->setMessage(kind, nullptr, link);
    return;
  }
  // The text goes into a markup string through appendText rather than being passed as markup.
  plat::DString markup;
  plat::Markup::appendText(markup, text);
  info_->setMessage(kind, markup.c_str(), link);
}

// ---- Events

void PermissionsEditor::onEvent(zoz::MuElement* source, int code) {
  (void)source;
  // Only row activations matter; the range test keeps global and guest rows away from onActivate.
  if (code != zoz::kNotifyRowActivated || !currentScheme_)
    return;
  const int row = list_->getSelected();
  if (row >= schemeStart_ && row < schemeEndIndex_)
    currentScheme_->onActivate();
}

void PermissionsEditor::onClick(zoz::MuElement* element) {
  // Only children of buttons_, which addButton creates, reach the scheme, by their id.
  if (currentScheme_ && element && element->getParent() == buttons_)
    currentScheme_->onButton(element->getName());
}

void PermissionsEditor::onChange(zoz::MuElement* element) {
  if (!element || !list_)
    return;
  const int row = list_->getSelected();

  // The order of tests matters: while the global row is selected, every element other than the
  // list goes to globalCheckChanged.
  if (element == list_) {
    if (row >= schemeStart_ && row < schemeEndIndex_) {
      if (currentScheme_)
        currentScheme_->updateButtons(row - schemeStart_);
    } else {
      setDetailText(nullptr);
      if (currentScheme_)
        currentScheme_->updateButtons(row < schemeStart_ ? GlobalIndex : GuestIndex);
    }
    refresh(true);
    return;
  }

  if (host_ && row == 0) {
    globalCheckChanged(element);
    return;
  }

  if (element == choice_) {
    // A standard level replaces the whole set. kCustom keeps the current slots, so the boxes start
    // from the previous level's set.
    if (currentPermissions_) {
      switch (choice_->getSelected()) {
        case kNoAccess:
          *currentPermissions_ = tdauth::Permissions();
          break;
        case kViewOnly:
          *currentPermissions_ = tdauth::Permissions(kViewOnlyForm);
          break;
        case kNormal:
          *currentPermissions_ = tdauth::Permissions(kNormalForm);
          break;
        case kAdministrative:
          *currentPermissions_ = tdauth::Permissions(kAdministrativeForm);
          break;
        case kCustom:
          currentPermissions_->refreshString();
          break;
        default:
          break;
      }
      // save gets letter 0 for a level change and the box's letter for a single box.
      changed(row, 0);
    }
    return;
  }

  char letter = 0;
  bool deny = false;
  if (findRowCheck(element, &letter, &deny)) {
    if (currentPermissions_ && letter >= 'a' && letter <= 'z') {
      const bool on = static_cast<zoz::MuCheck*>(element)->getValue();
      // Clearing either box unsets the slot. Ticking Allow on a denied letter makes it allowed,
      // and the refresh in changed then clears the Deny box from the slot.
      tdauth::Permissions::Slot slot = tdauth::Permissions::kUnset;
      if (on)
        slot = deny ? tdauth::Permissions::kDenied : tdauth::Permissions::kAllowed;
      currentPermissions_->setSlot(letter, slot);
      currentPermissions_->dropString();
      changed(row, letter);
    }
  }
}

// The guest row's icon and label depend on its set, so the row is redrawn after the host is told.
void PermissionsEditor::changed(int row, char letter) {
  if (isGuestRow(row)) {
    host_->guestPermissionsChanged();
    updateGuestRow();
  } else if (currentScheme_ && row >= schemeStart_ && row < schemeEndIndex_) {
    currentScheme_->save(row - schemeStart_, letter);
  }
  // false keeps the level choice as the user left it, e.g. Custom stays selected.
  refresh(false);
}

// Walks up from check to cell to row: a "check" in "deny" in row "k" under permcustom_ gives 'k'
// and deny. The heading statics named allow and deny are not "check" and fail at once.
bool PermissionsEditor::findRowCheck(zoz::MuElement* element, char* letter, bool* deny) {
  const char* name = element->getName();
  if (!name || std::strcmp(name, "check") != 0)
    return false;
  zoz::MuElement* cell = element->getParent();
  if (!cell || !cell->getName())
    return false;
  const bool isAllow = std::strcmp(cell->getName(), "allow") == 0;
  const bool isDeny = std::strcmp(cell->getName(), "deny") == 0;
  if (!isAllow && !isDeny)
    return false;
  zoz::MuElement* row = cell->getParent();
  if (!row || row->getParent() != permcustom_ || !row->getName() || !row->getName()[0])
    return false;
  if (!dynamic_cast<zoz::MuCheck*>(element))
    return false;
  *letter = row->getName()[0];
  *deny = isDeny;
  return true;
}

zoz::MuCheck* PermissionsEditor::rowCheck(char letter, bool deny) {
  if (!permcustom_)
    return nullptr;
  char path[16];
  // For example 'p' with deny gives "p.deny.check"; the longest path, "x.allow.check", needs 14 of
  // the 16 bytes.
  std::snprintf(path, sizeof path, "%c.%s.check", letter, deny ? "deny" : "allow");
  return dynamic_cast<zoz::MuCheck*>(permcustom_->find(path));
}

// ---- sui::PermissionsSchemeEditor

void PermissionsEditor::setDetailText(const char* text) {
  if (!detailLine_)
    return;
  detailLine_->setText(text, false, false);
  detailLine_->setShown(text != nullptr);
}

// index is relative to the scheme and may equal the row count to append. Inserting also pushes the
// guest row down, since it sits at schemeEndIndex_.
void PermissionsEditor::insertRow(int index, const char* text, const char* icon) {
  if (index < 0)
    fail("index >= 0", __LINE__);
  if (schemeStart_ + index > schemeEndIndex_)
    fail("index <= schemeEndIndex", __LINE__);
  schemeEndIndex_++;
  const int row = schemeStart_ + index;
  list_->insertRow(row);
  list_->setCell(row, kNameColumn, text);
  list_->setCell(row, kIconColumn, icon);
}

void PermissionsEditor::removeRow(int index) {
  if (index < 0)
    fail("index >= 0", __LINE__);
  if (index >= schemeEndIndex_ - schemeStart_)
    fail("index < schemeEndIndex - schemeStart", __LINE__);
  schemeEndIndex_--;
  list_->removeRow(schemeStart_ + index);
  // Selects the row before the removed one; removing index 0 passes -1.
  selectRow(index - 1);
}

int PermissionsEditor::getSelectedIndex() {
  const int row = list_->getSelected();
  if (row < 0)
    return GlobalIndex;
  if (host_) {
    if (row == 0)
      return GlobalIndex;
    if (row == schemeEndIndex_)
      return GuestIndex;
  }
  // With schemeStart_ 1, row 3 returns 2; without a host, schemeStart_ is 0 and the row is the
  // index.
  return row - schemeStart_;
}

void PermissionsEditor::selectRow(int index) {
  if (!host_) {
    list_->setSelected(index < 0 ? -1 : schemeStart_ + index);
  } else {
    if (index < 0)
      setDetailText(nullptr);
    if (index == GlobalIndex)
      list_->setSelected(0);
    else if (index == GuestIndex)
      list_->setSelected(schemeEndIndex_);
    else
      list_->setSelected(schemeStart_ + index);
  }
  // The buttons are updated before the controls are refreshed.
  if (currentScheme_)
    currentScheme_->updateButtons(index);
  refresh(true);
}

void PermissionsEditor::addButton(const char* id, const char* label, const char* tooltip) {
  // A duplicate id is ignored, so the first label and tooltip stay.
  if (buttons_->find(id))
    return;
  zoz::MuButton* button = zoz::MuButton::create(buttons_, id, label, zoz::MuButton::Normal, 0, 1);
  if (tooltip)
    button->setTooltip(tooltip);
  buttons_->setShown(true);
}

void PermissionsEditor::setControlEnabled(const char* id, bool enabled) {
  // An unknown id is ignored.
  if (zoz::MuElement* element = buttons_->find(id))
    element->setEnabled(enabled);
}

// ---- plat::Markup::LinkCallback

void PermissionsEditor::linkClicked(const char* href) {
  if (!host_)
    return;
  io::EndpointUri uri;
  uri.parse(href);
  // The host's banner links read "app://infoframe//info".
  if (uri.path.get() && std::strcmp(uri.path.get(), "info") == 0)
    host_->onInfoLink();
}

// ---- Host rows

bool PermissionsEditor::isGuestRow(int row) {
  // The guest row exists only when the host has a guest, right after the last scheme row.
  return host_ && row >= 0 && row == schemeEndIndex_ && host_->hasGuest();
}

// Reached only through addPermissionRow with a host, so global_ exists. The box is named by its
// letter and labelled with the description.
void PermissionsEditor::addGlobalCheck(char letter) {
  const tdauth::PermissionDefn* defn = tdauth::Permissions::lookupPermissionDefn(letter);
  char id[2] = {letter, 0};
  if (global_->find(id))
    return;
  zoz::MuCheck::create(global_, id, defn->description.c_str(), zoz::MuCheck::kNormal, nullptr,
                       nullptr);
}

// Swaps the level and custom sections for the global boxes; an unset slot shows as indeterminate.
void PermissionsEditor::showGlobalRow() {
  currentPermissions_ = host_->getGlobalPermissions();
  permset_->setShown(false);
  permcustom_->setShown(false);
  global_->setShown(true);
  for (const tdauth::PermissionDefn& defn : tdauth::Permissions::getPermissionDefns()) {
    char id[2] = {defn.code, 0};
    auto* check = dynamic_cast<zoz::MuCheck*>(global_->find(id));
    if (!check)
      continue;
    const tdauth::Permissions::Slot slot =
        currentPermissions_ ? currentPermissions_->getSlot(defn.code) : tdauth::Permissions::kUnset;
    if (slot == tdauth::Permissions::kUnset)
      check->setIndeterminate();
    else
      check->setValue(slot == tdauth::Permissions::kAllowed);
    bool locked = false;
    // A letter's box is locked when any one of its parameters is locked.
    for (const std::string& parameter : defn.parameterNames)
      locked = locked || host_->isParameterLocked(parameter.c_str());
    check->setLocked(locked);
  }
}

void PermissionsEditor::globalCheckChanged(zoz::MuElement* element) {
  if (!currentPermissions_ || element->getParent() != global_)
    return;
  auto* check = dynamic_cast<zoz::MuCheck*>(element);
  const char* name = element->getName();
  // Only a box directly in global_ whose name is one lowercase letter is accepted.
  if (!check || !name || name[0] < 'a' || name[0] > 'z' || name[1])
    return;
  // The three box states map to slots: indeterminate means unset, ticked means allowed and clear
  // means denied.
  tdauth::Permissions::Slot slot = tdauth::Permissions::kDenied;
  if (check->isIndeterminate())
    slot = tdauth::Permissions::kUnset;
  else if (check->getValue())
    slot = tdauth::Permissions::kAllowed;
  currentPermissions_->setSlot(name[0], slot);
  currentPermissions_->dropString();
  host_->globalPermissionsChanged();
  refresh(false);
}

void PermissionsEditor::updateGuestRow() {
  if (!host_ || !host_->hasGuest())
    return;
  tdauth::Permissions* guest = host_->getGuestPermissions(nullptr);
  // A guest whose set allows nothing gets the "noguest" icon and the formatted disabled label; a
  // null name is shown as empty.
  const bool allowed = guest && guest->anyAllowed();
  plat::String name = host_->getGuestName();
  const char* guestName = name.get() ? name.get() : "";
  list_->setCell(schemeEndIndex_, kIconColumn, allowed ? "guest" : "noguest");
  if (allowed) {
    list_->setCell(schemeEndIndex_, kNameColumn, guestName);
  } else {
    plat::String text =
        loc::formatArgs(LOC_TR_RAW("sui_optperm_guest_disabled"), loc::ArgList(guestName));
    list_->setCell(schemeEndIndex_, kNameColumn, text.get());
  }
}

}  // namespace sui
