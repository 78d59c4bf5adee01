#include "wylpermissionscreator/PermissionsDialog.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "cloudAuth/PermissionsSchemeCloudSso.h"
#include "loc/Localize.h"
#include "os/AppInfo.h"
#include "os/AppLoop.h"
#include "plat/Configuration.h"
#include "plat/DString.h"
#include "plat/DisplayScale.h"
#include "plat/Exception.h"
#include "plat/SettingsMap.h"
#include "product/VersionInfo.h"
#include "smisc/PermissionsControl.h"
#include "smisc/PermissionsSchemeSystemAuth.h"
#include "sui/SuiCatalogue.h"
#include "sysauth/SecurityPrincipal.h"
#include "tdauth/Permissions.h"
#include "ui/UiCatalogue.h"
#include "wylpermissionscreator/AppCatalogue.h"
#include "wylpermissionscreator/InvalidText.h"
#include "wylpermissionscreator/LiveExchange.h"
#include "zoz/MuAboutDialog.h"
#include "zoz/MuButton.h"
#include "zoz/MuChoice.h"
#include "zoz/MuDialog.h"
#include "zoz/MuEdit.h"
#include "zoz/MuFrame.h"
#include "zoz/MuImage.h"
#include "zoz/MuLayout.h"
#include "zoz/MuList.h"
#include "zoz/MuMessageBox.h"
#include "zoz/MuScroll.h"
#include "zoz/MuSpacer.h"
#include "zoz/MuStatic.h"
#include "zoz/Zoz.h"

namespace wylpermissionscreator {

namespace {

// The catalogues the dialog's texts come from, then the parameter that
// chooses the mode.
struct DialogStatics {
  DialogStatics() {
    sui::registerTranslations();
    ui::registerTranslations();
    registerTranslations();
    updateConfigOnDisplayParam();
  }
} dialogStatics;

// The question before an unread value is replaced: No is the default.
constexpr uint32_t kQuestionYesNo =
    zoz::MuMessageBox::IconQuestion | zoz::MuMessageBox::ButtonsYesNo | zoz::MuMessageBox::DefaultNegative;

// Units scaled by the text size, then to pixels.
int scaledText(int units) { return zoz::Zoz::scale(plat::textSizeFactor.getValue() * units / 100); }

}  // namespace

int showInMessageBox(const char* text, uint32_t flags) {
  zoz::MuMessageBox box(text, flags, nullptr, nullptr, true, nullptr);
  box.run(true);
  return box.result();
}

std::string PermissionsDialog::escapeForTextBox(const char* value) {
  plat::String escaped;
  plat::strEscape(escaped, value ? value : "");
  return escaped.c_str();
}

PermissionsDialog::PermissionsDialog() : live_(updateConfigOnDisplayParam().getValue() >= 0) {
  const zoz::Size size{scaledText(1160), scaledText(1320)};
  dialog_.reset(zoz::MuDialog::create("wylpermissionscreator", os::getAppDisplayNamePlain(false), size, 0,
                                      nullptr, nullptr));
  // Held to the screen before anything is laid out in it: the principal
  // list keeps the height it is first given as its natural one.
  dialog_->fitOnScreen();
  scroll_ = zoz::MuScroll::create(dialog_.get(), "s1", zoz::MuScroll::ScrollVertical);
  zoz::MuFrame* frame = zoz::MuFrame::create(scroll_, "f1", nullptr, zoz::MuFrame::Plain);
  frame->setMargin({dialog_->getMargin(), dialog_->getMargin()});
  dialog_->setMargin(0);
  main_ = zoz::MuLayout::create(frame, "main", zoz::MuLayout::Vertical);

  about_ = std::make_unique<zoz::MuAboutDialog>(dialog_.get(), nullptr, nullptr,
                                                product::productVersionLine.c_str(),
                                                product::productAboutText().c_str());

  schemeChoice_ = zoz::MuChoice::create(main_, "schemeChoice", LOC_TR("scheme_label"), 0);
  schemeChoice_->addItem(0, LOC_TR("scheme_system"));
  schemeChoice_->addItem(1, LOC_TR("scheme_cloud_sso"));
  schemeChoice_->setSelected(0);

  buildLayout(main_);
  main_->setChildMode(getSplit(), zoz::MuLayout::ModeStretch, 1);
  for (const tdauth::PermissionDefn& defn : tdauth::Permissions::getPermissionDefns()) {
    if (!sui::isCorePermission(defn.code))
      addPermissionRow(defn.code);
  }

  // The editor's registry owns the schemes from here on.
  auto system = std::make_unique<smisc::PermissionsSchemeSystemAuth>(this);
  systemScheme_ = system.get();
  addScheme("System", system.release());
  auto cloud = std::make_unique<cloudAuth::PermissionsSchemeCloudSso>(this, "Permissions");
  cloudScheme_ = cloud.get();
  addScheme("CloudSso", cloud.release());
  sysauth::SecurityPrincipal::setNameResolver(&resolver_);

  buildButtonRow();
  if (live_)
    readServerValue();
  buildTextRow();

  dialog_->setKeyElement(zoz::MuDialog::KeyReturn, first_);
  dialog_->setKeyCallback(this);
  text_->setObserver(this, true);
  text_->setText(escapeForTextBox(smisc::permissionsParam().getValue()).c_str());
  dialog_->setObserver(this, true);
}

PermissionsDialog::~PermissionsDialog() {
  sysauth::SecurityPrincipal::setNameResolver(nullptr);
  about_.reset();
  dialog_.reset();
}

void PermissionsDialog::buildButtonRow() {
  const int gap = zoz::Zoz::scale(20);
  zoz::MuSpacer::create(main_, 0, gap);
  zoz::MuLayout* row = zoz::MuLayout::create(main_, "tl", zoz::MuLayout::Horizontal);
  row->setChildMode(zoz::MuSpacer::create(row, 0, 0), zoz::MuLayout::ModeStretch, 1);
  const zoz::Size natural{0, 0};
  if (live_) {
    first_ = zoz::MuButton::create(row, "submittext", LOC_TR("ui_button_ok"), zoz::MuButton::Normal, 0, 1);
    second_ = zoz::MuButton::create(row, "cancelui", LOC_TR("ui_button_cancel"), zoz::MuButton::Normal, 0, 1);
  } else {
    zoz::MuImage::create(row, "downarrow", "entrydown", &natural);
    first_ = zoz::MuButton::create(row, "refreshtext", LOC_TR("update_text_button"), zoz::MuButton::Normal, 0, 1);
    second_ = zoz::MuButton::create(row, "refreshui", LOC_TR("update_ui_button"), zoz::MuButton::Normal, 0, 1);
    zoz::MuImage::create(row, "uparrow", "entryup", &natural);
  }
  row->setChildMode(zoz::MuSpacer::create(row, 0, 0), zoz::MuLayout::ModeStretch, 1);
  const int width = std::max(first_->preferredWidth(first_->getSize().y),
                             second_->preferredWidth(second_->getSize().y));
  row->setChildMode(first_, zoz::MuLayout::ModeFixed, width);
  row->setChildMode(second_, zoz::MuLayout::ModeFixed, width);
  zoz::MuSpacer::create(main_, 0, gap);
}

void PermissionsDialog::buildTextRow() {
  zoz::MuStatic::create(main_, "label", LOC_TR("edit_permissions"), zoz::MuStatic::Text);
  text_ = zoz::MuEdit::create(main_, "permissionstring", nullptr, zoz::MuEdit::kText, 0);
  // A permission string has no length limit of its own.
  text_->setMaxLength(INT_MAX);
  // OK writes the editor's list, never the box: in live mode the box only
  // shows it (and lets it be selected and copied).
  text_->setReadOnly(live_);
  zoz::MuLayout* row = zoz::MuLayout::create(main_, "layout", zoz::MuLayout::Horizontal);
  row->setChildMode(zoz::MuSpacer::create(row, 0, 0), zoz::MuLayout::ModeStretch, 1);
  aboutLink_ = zoz::MuButton::create(row, "aboutLink", LOC_TR("about_link"), zoz::MuButton::Hyperlink, 0, 1);
  row->setChildMode(aboutLink_, zoz::MuLayout::ModeNatural | zoz::MuLayout::AlignEnd, 1);
}

void PermissionsDialog::readServerValue() {
  std::optional<std::string> value = getConfig();
  if (value) {
    smisc::permissionsParam().setParam(value->c_str(), plat::kPriorityPreference);
    return;
  }
  showMessage(exchangeFailedText("getconfig_failed").c_str(), kErrorOk);
  os::AppLoop::quit(0);
}

void PermissionsDialog::show() {
  dialog_->setShown(true);
  selectScheme(systemScheme_);
}

void PermissionsDialog::showEditorControls() {
  getSettings()->setShown(true);
  getInnerLayout()->setShown(true);
  getLevelChoice()->setShown(true);
  getPermset()->setShown(true);
}

void PermissionsDialog::disablePermissionChecks(bool keepHelp) {
  for (const tdauth::PermissionDefn& defn : tdauth::Permissions::getPermissionDefns()) {
    const char path[2] = {defn.code, 0};
    zoz::MuElement* row = getPermcustom()->find(path);
    if (!row)
      continue;
    if (zoz::MuElement* allow = row->find("allow.check"))
      allow->setEnabled(false);
    if (zoz::MuElement* deny = row->find("deny.check"))
      deny->setEnabled(false);
  }
  if (!keepHelp) {
    if (zoz::MuElement* help = getPermcustom()->find("help"))
      help->setShown(false);
  }
}

void PermissionsDialog::relayoutMain() {
  main_->relayout();
  main_->getParent()->relayout();
}

void PermissionsDialog::selectScheme(sui::PermissionsScheme* scheme) {
  setScheme(scheme);
  noteLoadedValue();
  showEditorControls();
  disablePermissionChecks(false);
  relayoutMain();
}

void PermissionsDialog::onEvent(zoz::MuElement* source, int code) {
  zoz::MuObserver::onEvent(source, code);
  sui::PermissionsEditor::onEvent(source, code);
  if (code == zoz::kNotifyChanged)
    scroll_->relayout();
}

void PermissionsDialog::onChange(zoz::MuElement* element) {
  if (element == schemeChoice_) {
    // A list edited over a value its scheme could not read is not carried
    // over: the scheme chosen next reads the value itself.
    plat::StringParameter& param = smisc::permissionsParam();
    if (unreadValue_ && unreadValue_ != param.getValue())
      param.setParam(unreadValue_->c_str(), plat::kPriorityPreference);
    selectScheme(schemeChoice_->getSelected() == 1 ? cloudScheme_ : systemScheme_);
  } else {
    sui::PermissionsEditor::onChange(element);
  }
}

void PermissionsDialog::onDialogClosed(zoz::MuDialog* dialog) {
  // Only the main window's close ends the program (the about box and the
  // add dialogs are windows of their own).
  if (dialog == dialog_.get())
    os::AppLoop::quit(0);
}

void PermissionsDialog::onClick(zoz::MuElement* element) {
  sui::PermissionsEditor::onClick(element);
  if (element == second_) {
    // Cancel cancels: nothing of the text box is read, nothing is written.
    if (live_)
      os::AppLoop::quit(0);
    else
      editorFromText();
  } else if (element == first_) {
    textFromEditor();
  } else if (element == aboutLink_) {
    about_->dialog()->setShown(true);
  }
}

void PermissionsDialog::itemActivated(ui::Menu::Item* item) {
  (void)item;
  about_->dialog()->setShown(true);
}

bool PermissionsDialog::handleKey(int key, zoz::MuDialog* dialog) {
  if (key != zoz::MuDialog::KeyReturn || dialog != dialog_.get() || !text_->hasFocus())
    return false;
  // What was typed in the box is what Return applies: the first button would
  // overwrite it with the list (text mode) or write the list regardless of
  // it (live mode).
  if (!live_)
    editorFromText();
  return true;
}

bool PermissionsDialog::listMisses(std::string_view value) {
  return value.find_first_not_of(" \t\r\n") != std::string_view::npos && getList()->rowCount() == 0;
}

void PermissionsDialog::noteLoadedValue() {
  const std::string_view value = smisc::permissionsParam().getValue();
  sui::PermissionsScheme* scheme = getCurrentScheme();
  if (scheme && !scheme->readWholeValue() && value.find_first_not_of(" \t\r\n") != std::string_view::npos)
    unreadValue_.emplace(value);
  else
    unreadValue_.reset();
}

void PermissionsDialog::textFromEditor() {
  sui::PermissionsScheme* scheme = getCurrentScheme();
  if (unreadValue_) {
    // Every change of the list saves it in the scheme's own form, so the
    // value is still the unread one only while the user changed nothing.
    const bool untouched = unreadValue_ == smisc::permissionsParam().getValue();
    if (untouched && getList()->rowCount() == 0) {
      // Saving the empty list would swap the value for nothing: the text
      // box keeps showing it, and the server keeps it.
      if (live_)
        os::AppLoop::quit(0);
      return;
    }
    // No leaves everything as it was: the user may still cancel, edit or
    // choose another scheme.
    if (!replaceUnreadConfirmed())
      return;
  }
  if (scheme)
    scheme->save(0, 0);
  const char* value = smisc::permissionsParam().getValue();
  text_->setText(escapeForTextBox(value).c_str());
  unreadValue_.reset();
  if (live_) {
    setConfig(value);
    os::AppLoop::quit(0);
  }
}

void PermissionsDialog::reloadScheme() {
  getList()->clear();
  if (sui::PermissionsScheme* scheme = getCurrentScheme())
    scheme->load();
  const int count = getList()->rowCount();
  if (count > 0) {
    const int index = std::clamp(selectedIndex_, 0, count - 1);
    selectRow(index);
    if (sui::PermissionsScheme* scheme = getCurrentScheme())
      scheme->updateButtons(index);
  }
  // Each inserted row was selected (and scrolled to) in turn.
  showListFromTop();
  relayoutMain();
  noteLoadedValue();
}

bool PermissionsDialog::editorFromText() {
  std::string text = text_->getText();
  plat::strUnescape(text.data());
  text.resize(std::strlen(text.c_str()));

  plat::StringParameter& param = smisc::permissionsParam();
  const bool hadPreference = param.hasPriority(plat::kPriorityPreference);
  const plat::String previous = param.getStringAt(plat::kPriorityPreference);
  const std::optional<std::string> unreadBefore = unreadValue_;
  bool refused = false;
  try {
    param.setParam(text.c_str(), plat::kPriorityPreference);
    reloadScheme();
    // The current scheme could not read a word of it.
    refused = listMisses(text);
  } catch (const plat::Exception&) {
    refused = true;
  }
  if (!refused)
    return true;
  if (hadPreference)
    param.setParam(previous.c_str(), plat::kPriorityPreference);
  else
    param.unsetParam(plat::kPriorityPreference, true);
  reloadScheme();
  // Everything is as before the refused text, also the value the scheme
  // could not read (the list reloaded is one edited over it).
  unreadValue_ = unreadBefore;
  showInvalid();
  return false;
}

std::string PermissionsDialog::withExcerpt(const char* key, std::string_view boxText) {
  // A bounded excerpt, so that the box fits on the screen whatever the length.
  const size_t at = getCurrentScheme() == systemScheme_ ? firstUnreadableEntry(boxText)
                                                        : std::string_view::npos;
  return plat::DString::format("%s\n\n%s", LOC_TR(key), textExcerpt(boxText, at).c_str()).c_str();
}

void PermissionsDialog::showInvalid() {
  showMessage(withExcerpt("update_ui_invalid_string", text_->getText()).c_str(), kErrorOk);
}

bool PermissionsDialog::replaceUnreadConfirmed() {
  const std::string shown = escapeForTextBox(unreadValue_->c_str());
  return showMessage(withExcerpt("replace_unreadable_value", shown).c_str(), kQuestionYesNo) != 0;
}

void PermissionsDialog::insertRow(int index, const char* text, const char* icon) {
  selectedIndex_ = index;
  // No relayout here: a scheme selects a row after inserting (once after a
  // whole load), and the selection relayouts.
  disablePermissionChecks(true);
  sui::PermissionsEditor::insertRow(index, text, icon);
  if (sui::PermissionsScheme* scheme = getCurrentScheme())
    scheme->updateButtons(index);
  getList()->setSelected(index);
}

void PermissionsDialog::removeRow(int index) {
  sui::PermissionsEditor::removeRow(index);
  showEditorControls();
  disablePermissionChecks(false);
  if (getList()->rowCount() > 0) {
    // Through the editor, so that the principal it edits is the highlighted
    // one (the editor's own removal has selected the row above).
    selectedIndex_ = 0;
    selectRow(0);
  } else {
    relayoutMain();
  }
}

zoz::MuDialog* PermissionsDialog::getDialog() { return dialog_.get(); }

plat::Configuration* PermissionsDialog::getConfiguration() { return &plat::Configuration::global(); }

}  // namespace wylpermissionscreator
