// Shared pieces of the editor's tests: a headless dialog with the widget
// bindings in the hooks and the program's feature letters registered, the
// editor built into its "main" layout with the owner's forwarding, and a small
// principal scheme held in a "name:perms,%group:perms" text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sui/PermissionsEditor.h"
#include "sui/PermissionsScheme.h"
#include "tdauth/Permissions.h"
#include "zoz/MuCheck.h"
#include "zoz/MuChoice.h"
#include "zoz/MuDialog.h"
#include "zoz/MuLayout.h"
#include "zoz/MuList.h"
#include "zoz/MuStatic.h"
#include "zoz/Zoz.h"
#include "zoz/wvw/MuButtonWvw.h"
#include "zoz/wvw/MuCheckWvw.h"
#include "zoz/wvw/MuChoiceWvw.h"
#include "zoz/wvw/MuFrameWvw.h"
#include "zoz/wvw/MuImageWvw.h"
#include "zoz/wvw/MuListWvw.h"
#include "zoz/wvw/MuStaticWvw.h"
#include "zoz/wvw/MuTextWvw.h"
#include "zoz/wvw/testsupport/HeadlessDialog.h"

namespace suitest {

// The five feature letters the program registers at start-up, with their
// English descriptions; unregistered again when the test ends.
class FeatureLetters {
public:
  FeatureLetters() {
    tdauth::Permissions::ensureBuiltins();
    for (const Letter& l : kLetters) {
      if (!tdauth::Permissions::lookupPermissionDefn(l.code)) {
        tdauth::Permissions::registerPermission(l.code, l.description, l.groups, l.parameter);
        added_.push_back(l.code);
      }
    }
  }
  ~FeatureLetters() {
    for (auto i = added_.rbegin(); i != added_.rend(); ++i)
      tdauth::Permissions::unregisterPermission(*i);
  }
  FeatureLetters(const FeatureLetters&) = delete;
  FeatureLetters& operator=(const FeatureLetters&) = delete;

private:
  struct Letter {
    char code;
    const char* description;
    const char* groups;
    const char* parameter;
  };
  static constexpr Letter kLetters[] = {
      {'l', "Hear audio from the desktop", "fdv", "AudioEnable"},
      {'h', "Chat with other users", "fd", "EnableChat"},
      {'t', "Transfer files in either direction", "fd", "ShareFiles"},
      {'r', "Print to a local printer", "fd", "EnableRemotePrinting"},
      {'w', "Record the session", "fd", "SessionRecordEnable"},
  };
  std::vector<char> added_;
};

// The widget bindings in every hook for the test's lifetime (the headless
// dialog and layout creators come from HeadlessUi).
class BindingHooks {
public:
  BindingHooks() : saved_(zoz::MuFactoryHooks::current()) {
    zoz::muButtonFactory = zoz::MuButtonWvw::factory;
    zoz::muCheckFactory = zoz::MuCheckWvw::factory;
    zoz::muChoiceFactory = zoz::MuChoiceWvw::factory;
    zoz::muFrameFactory = zoz::MuFrameWvw::factory;
    zoz::muImageFactory = zoz::MuImageWvw::factory;
    zoz::muListFactory = zoz::MuListWvw::factory;
    zoz::muStaticFactory = zoz::MuStaticWvw::factory;
    zoz::muTextFactory = zoz::MuTextWvw::factory;
  }
  ~BindingHooks() { saved_.install(); }
  BindingHooks(const BindingHooks&) = delete;
  BindingHooks& operator=(const BindingHooks&) = delete;

private:
  zoz::MuFactoryHooks saved_;
};

// A scheme whose principals live in a text "name:perms,%group:perms". It
// records what the editor asks of it.
class FakeScheme : public sui::PermissionsScheme {
public:
  struct Principal {
    std::string name;
    bool group = false;
    tdauth::Permissions permissions;
  };

  FakeScheme(sui::PermissionsSchemeEditor* editor, std::string value,
             std::vector<std::string>* deaths = nullptr, std::string name = "")
      : value(std::move(value)), editor_(editor), deaths_(deaths), name_(std::move(name)) {}
  ~FakeScheme() override {
    if (deaths_)
      deaths_->push_back(name_);
  }

  void load() override {
    principals.clear();
    size_t start = 0;
    while (start < value.size()) {
      size_t end = value.find(',', start);
      if (end == std::string::npos)
        end = value.size();
      std::string entry = value.substr(start, end - start);
      size_t colon = entry.find(':');
      auto p = std::make_unique<Principal>();
      p->group = !entry.empty() && entry[0] == '%';
      p->name = entry.substr(p->group ? 1 : 0,
                             colon == std::string::npos ? std::string::npos : colon - p->group);
      p->permissions =
          tdauth::Permissions(colon == std::string::npos ? "" : entry.c_str() + colon + 1);
      principals.push_back(std::move(p));
      start = end + 1;
    }
    for (size_t i = 0; i < principals.size(); i++)
      editor_->insertRow(static_cast<int>(i), principals[i]->name.c_str(),
                         principals[i]->group ? "group" : "user");
    editor_->addButton("add", "Add...", "Add a user or group");
    editor_->addButton("remove", "Remove", nullptr);
    editor_->selectRow(sui::GlobalIndex);
  }
  tdauth::Permissions* getPermissions(int index, bool* lockedOut, bool* editableOut) override {
    if (locked)
      *lockedOut = true;
    if (!editable)
      *editableOut = false;
    return &principals.at(static_cast<size_t>(index))->permissions;
  }
  void save(int index, char letter) override {
    saves.push_back(std::to_string(index) + (letter ? std::string(1, letter) : std::string("*")));
    std::string out;
    for (const auto& p : principals) {
      if (!out.empty())
        out += ",";
      out += (p->group ? "%" : "") + p->name + ":" + p->permissions.toString();
    }
    value = out;
  }
  void updateButtons(int index) override {
    buttonUpdates.push_back(index);
    editor_->setControlEnabled("remove", index >= 0 && !locked);
  }
  void onButton(const char* id) override {
    buttons.push_back(id);
    if (std::string(id) == "remove") {
      const int index = editor_->getSelectedIndex();
      if (index < 0)
        return;
      principals.erase(principals.begin() + index);
      editor_->removeRow(index);
      save(index, 0);
    } else if (std::string(id) == "add") {
      auto p = std::make_unique<Principal>();
      p->name = "new" + std::to_string(principals.size());
      p->permissions = tdauth::Permissions("d");
      principals.push_back(std::move(p));
      const int index = static_cast<int>(principals.size()) - 1;
      editor_->insertRow(index, principals.back()->name.c_str(), "user");
      editor_->selectRow(index);
      editor_->principalAdded();
      save(index, 0);
    }
  }
  void onActivate() override { activations++; }
  bool isLocked() override { return locked; }

  std::string value;
  std::vector<std::unique_ptr<Principal>> principals;
  bool locked = false;
  bool editable = true;
  std::vector<std::string> saves;
  std::vector<int> buttonUpdates;
  std::vector<std::string> buttons;
  int activations = 0;

private:
  sui::PermissionsSchemeEditor* editor_;
  std::vector<std::string>* deaths_;
  std::string name_;
};

// The owner of the editor as the main dialog is: it observes the dialog and
// forwards every event to onEvent, code 1 to onClick and code 0 to onChange.
class Forwarder : public zoz::MuObserver {
public:
  explicit Forwarder(sui::PermissionsEditor& editor) : editor_(editor) {}
  void onEvent(zoz::MuElement* source, int code) override {
    editor_.onEvent(source, code);
    if (code == zoz::kNotifyClicked)
      editor_.onClick(source);
    else if (code == zoz::kNotifyChanged)
      editor_.onChange(source);
  }

private:
  sui::PermissionsEditor& editor_;
};

// Builds the editor as the main dialog holds it: into the layout "main" of a
// new headless dialog "dlg" of `size` (put in `dialog`), with the owner's rows
// of the non-core letters; `owner` observes the dialog, which is shown.
// Returns the layout.
inline zoz::MuLayout* buildEditorDialog(sui::PermissionsEditor& editor, std::unique_ptr<zoz::MuDialog>& dialog,
                                        zoz::Size size, zoz::MuObserver* owner) {
  dialog.reset(zoz::MuDialog::create("dlg", "Permissions", size, 0, nullptr, nullptr));
  zoz::MuLayout* main = zoz::MuLayout::create(dialog.get(), "main", zoz::MuLayout::Vertical);
  editor.buildLayout(main);
  for (const tdauth::PermissionDefn& defn : tdauth::Permissions::getPermissionDefns()) {
    if (!sui::isCorePermission(defn.code))
      editor.addPermissionRow(defn.code);
  }
  dialog->setObserver(owner, true);
  dialog->setShown(true);
  return main;
}

// The editor built into a shown headless dialog, with the owner's rows of the
// non-core letters. Members are destroyed in reverse: the dialog (with every
// element) before the editor, as the main dialog does.
struct EditorSetup {
  explicit EditorSetup(sui::PermissionsEditor::Host* host = nullptr, zoz::Size size = {520, 640})
      : editorPtr(std::make_unique<sui::PermissionsEditor>(host)), editor(*editorPtr) {
    main = buildEditorDialog(editor, dialog, size, &forwarder);
  }
  ~EditorSetup() {
    dialog->setObserver(&forwarder, false);
    // A host's banner belongs to the editor and leaves the container itself:
    // that editor goes first. Without a host the elements go first, as with
    // the main dialog.
    if (editor.getHost())
      editorPtr.reset();
  }

  // Registers a fake scheme "System" with the principals and makes it current.
  FakeScheme* useScheme(const char* value) {
    auto* scheme = new FakeScheme(&editor, value);
    editor.addScheme("System", scheme);
    editor.setScheme(scheme);
    return scheme;
  }
  zoz::MuElement* find(const char* path) { return main->find(path); }
  static std::string boxPath(char letter, bool deny) {
    return std::string("settings.l.permcustom.") + letter + (deny ? ".deny.check" : ".allow.check");
  }
  zoz::MuCheck* check(char letter, bool deny) {
    return dynamic_cast<zoz::MuCheck*>(find(boxPath(letter, deny).c_str()));
  }
  // Acts as the user: the element's text action.
  bool act(const char* path, const char* action, const char* argument) {
    zoz::MuElement* element = find(path);
    EXPECT_NE(element, nullptr) << path;
    return element && element->action(action, argument);
  }
  bool clickBox(char letter, bool deny, bool on) {
    return act(boxPath(letter, deny).c_str(), "click", on ? "1" : "0");
  }
  bool selectRow(int row) { return act("split.list", "select", std::to_string(row).c_str()); }
  bool chooseLevel(int level) {
    return act("settings.l.permset.choice", "select", std::to_string(level).c_str());
  }

  zoz::HeadlessUi ui;
  BindingHooks hooks;
  FeatureLetters letters;
  std::unique_ptr<sui::PermissionsEditor> editorPtr;
  sui::PermissionsEditor& editor;
  Forwarder forwarder{editor};
  std::unique_ptr<zoz::MuDialog> dialog;
  zoz::MuLayout* main = nullptr;
};

// The state of every element below `root`, one line each: its path relative
// to root (a spacer, which has no name, shows as its box's path and
// "spacer"), then its dump without position and size (which depend on the
// faces), the dump's lines joined by spaces.
inline void appendStateTree(std::string& out, zoz::MuElement* root, zoz::MuElement* element) {
  if (element != root) {
    std::string path = element->getPath();
    const std::string rootPath = root->getPath();
    if (!rootPath.empty() && path.compare(0, rootPath.size() + 1, rootPath + ".") == 0)
      path.erase(0, rootPath.size() + 1);
    out += path;
    if (std::string(element->typeName()) == "spacer") {
      out += " spacer";
    } else {
      const std::string dump = element->dump();
      size_t start = 0;
      while (start < dump.size()) {
        size_t end = dump.find('\n', start);
        if (end == std::string::npos)
          end = dump.size();
        const std::string line = dump.substr(start, end - start);
        if (!line.empty() && line.rfind("pos ", 0) != 0 && line.rfind("size ", 0) != 0)
          out += " " + line;
        start = end + 1;
      }
    }
    out += "\n";
  }
  if (auto* container = dynamic_cast<zoz::MuContainer*>(element)) {
    for (int i = 0; i < container->getChildCount(); i++)
      appendStateTree(out, root, container->getChild(i));
  }
}

inline std::string stateTree(zoz::MuElement* root) {
  std::string out;
  appendStateTree(out, root, root);
  return out;
}

}  // namespace suitest
