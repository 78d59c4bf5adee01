// For the tests of principal schemes: the editor built headless into a shown
// dialog, as the program's main dialog holds it, answering a dialog and a
// configuration to its schemes and counting their principalAdded calls; a
// timer manager runs the deferred deletions of the schemes' add dialogs. The
// test binary links the window layer's library, whose catalogue holds the
// labels of the standard buttons.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditorTestUtil.h"
#include "plat/Configuration.h"
#include "plat/Timer.h"
#include "sui/PermissionsEditor.h"
#include "ui/UiCatalogue.h"
#include "zoz/MuButton.h"
#include "zoz/MuDialog.h"
#include "zoz/MuEdit.h"
#include "zoz/MuLayout.h"
#include "zoz/MuList.h"
#include "zoz/wvw/MuEditWvw.h"

namespace suitest {

// The editor as the main dialog derives from it: it answers its dialog and a
// configuration.
class SchemeHostEditor : public sui::PermissionsEditor {
public:
  zoz::MuDialog* getDialog() override { return dialog; }
  plat::Configuration* getConfiguration() override { return configuration; }
  void principalAdded() override { principalsAdded++; }

  zoz::MuDialog* dialog = nullptr;
  plat::Configuration* configuration = nullptr;
  int principalsAdded = 0;
};

// The editor in a shown headless dialog with the widget bindings (the edit's
// too, for the add dialogs) in the hooks; the test makes a scheme current
// with use(). The dialog goes before the editor (which deletes its schemes),
// the timers last.
struct SchemeHostSetup {
  explicit SchemeHostSetup(plat::Configuration* configuration, zoz::Size size = {520, 640})
      : timers(plat::TimerManager::currentOrNull() != nullptr) {
    // The standard buttons' labels.
    ui::registerTranslations();
    savedEdit = zoz::muEditFactory;
    zoz::muEditFactory = zoz::MuEditWvw::factory;
    editor.configuration = configuration;
    dialog.reset(zoz::MuDialog::create("dlg", "Permissions", size, 0, nullptr, nullptr));
    editor.dialog = dialog.get();
    main = zoz::MuLayout::create(dialog.get(), "main", zoz::MuLayout::Vertical);
    editor.buildLayout(main);
    for (const tdauth::PermissionDefn& defn : tdauth::Permissions::getPermissionDefns()) {
      if (!sui::isCorePermission(defn.code))
        editor.addPermissionRow(defn.code);
    }
    dialog->setObserver(&forwarder, true);
    dialog->setShown(true);
  }
  ~SchemeHostSetup() {
    dialog->setObserver(&forwarder, false);
    dialog.reset();
    // The editor deletes its schemes, which hand their add dialogs to
    // deferred deletion; those run while the element layer is still set up.
    ownedEditor.reset();
    runDeferred();
    zoz::muEditFactory = savedEdit;
  }

  // Registers the scheme under `name` and makes it current (it loads).
  template <class Scheme>
  Scheme* use(const char* name, std::unique_ptr<Scheme> scheme) {
    Scheme* raw = scheme.get();
    editor.addScheme(name, scheme.release());
    editor.setScheme(raw);
    return raw;
  }

  // Runs the timers that are due: the deferred deletions.
  void runDeferred() { timers.processTimers(); }

  zoz::MuList* list() const { return editor.getList(); }
  // The list's rows: "text|icon" each, joined by ",".
  std::string rows() const {
    std::string out;
    for (int row = 0; row < list()->rowCount(); row++) {
      if (row)
        out += ",";
      out += std::string(list()->getCell(row, 1)) + "|" + list()->getCell(row, 0);
    }
    return out;
  }
  zoz::MuElement* button(const char* id) const { return editor.getButtons()->find(id); }
  // The user's click on a button of the column.
  bool click(const char* id) {
    zoz::MuElement* b = button(id);
    EXPECT_NE(b, nullptr) << id;
    return b && b->action("click", nullptr);
  }
  bool selectRow(int row) { return list()->action("select", std::to_string(row).c_str()); }

  plat::TimerManager timers;
  zoz::HeadlessUi ui;
  BindingHooks hooks;
  FeatureLetters letters;
  zoz::MuEditFactory savedEdit = nullptr;
  std::unique_ptr<SchemeHostEditor> ownedEditor = std::make_unique<SchemeHostEditor>();
  SchemeHostEditor& editor = *ownedEditor;
  Forwarder forwarder{editor};
  std::unique_ptr<zoz::MuDialog> dialog;
  zoz::MuLayout* main = nullptr;
};

// The user acting on an element of a dialog by path: its text action.
inline bool act(zoz::MuDialog* dialog, const char* path, const char* action, const char* argument = nullptr) {
  zoz::MuElement* element = dialog->find(path);
  EXPECT_NE(element, nullptr) << path;
  return element && element->action(action, argument);
}

}  // namespace suitest
