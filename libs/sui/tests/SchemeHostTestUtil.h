// For the tests of principal schemes: the editor built headless into a shown
// dialog, as the program's main dialog holds it, answering a dialog and a
// configuration to its schemes and counting their principalAdded calls; a
// timer manager runs the deferred deletions of the schemes' add dialogs. The
// test binary links the window layer's library, whose catalogue holds the
// labels of the standard buttons.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "EditorTestUtil.h"
#include "plat/ConfigParameter.h"
#include "plat/Configuration.h"
#include "plat/Timer.h"
#include "sui/PermissionsEditor.h"
#include "ui/UiCatalogue.h"
#include "wvw/WLabelWidget.h"
#include "zoz/MuButton.h"
#include "zoz/MuDialog.h"
#include "zoz/MuEdit.h"
#include "zoz/MuLayout.h"
#include "zoz/MuList.h"
#include "zoz/wvw/MuEditWvw.h"

namespace suitest {

// The user acting on an element of a dialog by path: its text action.
inline bool act(zoz::MuDialog* dialog, const char* path, const char* action, const char* argument = nullptr) {
  zoz::MuElement* element = dialog->find(path);
  EXPECT_NE(element, nullptr) << path;
  return element && element->action(action, argument);
}

// Records the close notifications (code 3) of what it observes.
struct CloseCounter : zoz::MuObserver {
  void onEvent(zoz::MuElement* source, int code) override {
    if (code == zoz::kNotifyDialogClosed)
      closed.push_back(source);
  }
  std::vector<zoz::MuElement*> closed;
};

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
    main = buildEditorDialog(editor, dialog, size, &forwarder);
    editor.dialog = dialog.get();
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

// Shows a scheme's add dialog, built hidden, and checks what both add
// dialogs share: named `name` and titled `title`, 650 units wide, modal
// without a nested loop, fixed in size with its height fitted, OK and Cancel
// of its button bar on Return and Escape, `focus` focused.
template <class Dialog>
void showAndExpectAddDialog(Dialog& dlg, const char* name, const char* title, zoz::MuElement* focus) {
  zoz::MuDialog* dialog = dlg.getDialog();
  EXPECT_FALSE(dialog->isShown());
  dlg.show();
  EXPECT_TRUE(dialog->isShown());
  auto* head = static_cast<zoz::HeadlessDialog*>(dialog);
  EXPECT_EQ(head->getFocusElement(), focus);
  EXPECT_STREQ(head->getTitle(), title);
  EXPECT_STREQ(dialog->getName(), name);
  EXPECT_EQ(dialog->getDialogFlags(),
            zoz::MuDialog::FixedSize | zoz::MuDialog::Modal | zoz::MuDialog::AutoHeight);
  EXPECT_EQ(dialog->getSize().x, zoz::Zoz::scale(650));
  EXPECT_EQ(dialog->getKeyElement(zoz::MuDialog::KeyReturn), dialog->find("buttons.ok"));
  EXPECT_EQ(dialog->getKeyElement(zoz::MuDialog::KeyEscape), dialog->find("buttons.cancel"));
  EXPECT_FALSE(dlg.isAccepted());
}

// A shown add dialog of a scheme over the headless editor's dialog, its
// close notifications recorded.
template <class Dialog>
struct ShownAddDialog {
  ShownAddDialog() : host(&plat::Configuration::global()), dlg(host.dialog.get()) {
    dlg.getDialog()->setObserver(&closes, true);
    dlg.show();
  }
  ~ShownAddDialog() { dlg.getDialog()->setObserver(&closes, false); }
  zoz::MuDialog* dialog() { return dlg.getDialog(); }
  // The element that last took the focus.
  zoz::MuElement* focus() { return static_cast<zoz::HeadlessDialog*>(dialog())->getFocusElement(); }

  // The ways of leaving without OK.
  enum Leave { kEscape, kCancel, kWindowClose };
  static constexpr Leave kLeaves[] = {kEscape, kCancel, kWindowClose};
  void leave(Leave how) {
    if (how == kEscape)
      dialog()->handleKey(zoz::MuDialog::KeyEscape);
    else if (how == kCancel)
      EXPECT_TRUE(act(dialog(), "buttons.cancel", "click"));
    else
      dialog()->close();
  }
  // Left once, hidden, not accepted.
  void expectClosedUnaccepted() {
    EXPECT_EQ(closes.closed.size(), 1u);
    EXPECT_FALSE(dlg.isAccepted());
    EXPECT_FALSE(dialog()->isShown());
  }

  SchemeHostSetup host;
  Dialog dlg;
  CloseCounter closes;
};

// Two labelled controls whose captions take the wider one's natural width
// plus the caption gap, so that the controls line up.
inline void expectAlignedCaptions(wvw::WLabelWidget& a, wvw::WLabelWidget& b) {
  const int wider = std::max(a.caption().preferredWidth(), b.caption().preferredWidth());
  EXPECT_EQ(a.captionWidthSetting(), wider + zoz::Zoz::metric(zoz::Zoz::LabelGap));
  EXPECT_EQ(b.captionWidthSetting(), wider + zoz::Zoz::metric(zoz::Zoz::LabelGap));
  EXPECT_EQ(a.controlWidthSetting(), -1);
  EXPECT_EQ(b.controlWidthSetting(), -1);
  zoz::Rect captionA, controlA, captionB, controlB;
  a.layoutParts(400, 30, &captionA, &controlA);
  b.layoutParts(400, 30, &captionB, &controlB);
  EXPECT_EQ(controlA.x1, controlB.x1);
  EXPECT_GT(controlA.x1, 0);
}

// Records the priorities of the stored changes of a parameter.
struct ChangeCounter : plat::ParameterChangedCallback {
  explicit ChangeCounter(plat::ConfigParameter& p) : param(p) { param.addCallback(this); }
  ~ChangeCounter() override { param.removeCallback(this); }
  void paramChanged(plat::ConfigParameter*, int priority) override { priorities.push_back(priority); }
  plat::ConfigParameter& param;
  std::vector<int> priorities;
};

// The element is in the current instance's registry (a dialog is from its
// construction to its deletion).
inline bool isRegistered(zoz::MuElement* element) {
  for (const auto& [number, registered] : zoz::HeadlessUi::instance().registry()) {
    if (registered == element)
      return true;
  }
  return false;
}

}  // namespace suitest
