// The main dialog built headless for tests: the widget bindings in every
// element hook but the dialog's (a headless dialog), the feature letters
// registered, a main loop that only records quit requests, and the
// messages recorded and answered instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chat/ChatCatalogue.h"
#include "ftCommon/FtCommonCatalogue.h"
#include "os/AppInfo.h"
#include "os/AppLoop.h"
#include "plat/Timer.h"
#include "print/PrintCatalogue.h"
#include "screenrecorder/ScreenrecorderCatalogue.h"
#include "smisc/PermissionsControl.h"
#include "wylpermissionscreator/ElementFactories.h"
#include "wylpermissionscreator/FeatureLetters.h"
#include "wylpermissionscreator/LiveExchange.h"
#include "wylpermissionscreator/PermissionsDialog.h"
#include "zoz/MuButton.h"
#include "zoz/MuChoice.h"
#include "zoz/MuContainer.h"
#include "zoz/MuEdit.h"
#include "zoz/MuList.h"
#include "zoz/Zoz.h"
#include "zoz/wvw/testsupport/ElementTree.h"
#include "zoz/wvw/testsupport/HeadlessDialog.h"

namespace apptest {

// A loop that never runs: quit requests are only recorded.
class IdleLoop : public os::AppLoop::Impl {
public:
  void run() override {}
  void wake() override {}
};

// The parameter values a test sets, undone when it ends.
class ParamsGuard {
public:
  ParamsGuard(const char* permissions, int display) {
    if (permissions)
      smisc::permissionsParam().setParam(permissions, plat::kPriorityPreference);
    if (display >= 0)
      wylpermissionscreator::updateConfigOnDisplayParam().setInt(display, plat::kPriorityPreference);
  }
  ~ParamsGuard() {
    smisc::permissionsParam().unsetParam(plat::kPriorityPreference, false);
    smisc::permissionsParam().unsetParam(plat::kPriorityPolicy, false);
    wylpermissionscreator::updateConfigOnDisplayParam().unsetParam(plat::kPriorityPreference, false);
  }
  ParamsGuard(const ParamsGuard&) = delete;
  ParamsGuard& operator=(const ParamsGuard&) = delete;
};

// Every element below a top one with its dump, depth first.
using zoz::dumpTree;

struct DialogSetup {
  // Builds and shows the dialog with `permissions` in Permissions (null:
  // as it is) and, for display >= 0, in live mode on that display.
  explicit DialogSetup(const char* permissions, int display = -1)
      : params(permissions, display), loop(std::make_unique<IdleLoop>()) {
    os::setAppInfo("wylpermissionscreator", "Tandoro", "wyl", "wylpermissionscreator_app_name_r", nullptr);
    wylpermissionscreator::installElementFactories();
    zoz::muDialogFactory = zoz::HeadlessDialog::factory;
    // The feature letters' descriptions, as the program's catalogues give them.
    chat::registerTranslations();
    ftCommon::registerTranslations();
    print::registerTranslations();
    screenrecorder::registerTranslations();
    wylpermissionscreator::registerFeatureLetters();
    wylpermissionscreator::setMessageHandler([this](const char* text, uint32_t flags) {
      messages.push_back(std::to_string(flags) + " " + text);
      return answer;
    });
    dialog = std::make_unique<wylpermissionscreator::PermissionsDialog>();
    dialog->show();
  }
  ~DialogSetup() {
    dialog.reset();
    timers.processTimers();
    wylpermissionscreator::setMessageHandler(nullptr);
    hooks.install();
  }

  // The user's click on a button of the dialog.
  void click(zoz::MuElement* button) { ASSERT_TRUE(button->action("click", nullptr)); }
  // The user types `text` into the text box.
  void type(const std::string& text) { ASSERT_TRUE(dialog->getPermissionText()->action("settext", text.c_str())); }
  std::string text() const { return dialog->getPermissionText()->getText(); }
  std::string value() const { return smisc::permissionsParam().getValue(); }
  // The principal list's rows ("text|icon", joined by ",").
  std::string rows() const {
    zoz::MuList* list = dialog->getList();
    std::string out;
    for (int row = 0; row < list->rowCount(); row++) {
      if (row)
        out += ",";
      out += std::string(list->getCell(row, 1)) + "|" + list->getCell(row, 0);
    }
    return out;
  }
  bool quitRequested() const { return loop.quitRequested(); }

  plat::TimerManager timers;
  zoz::HeadlessUi ui;
  zoz::MuFactoryHooks hooks = zoz::MuFactoryHooks::current();
  ParamsGuard params;
  os::AppLoop loop;
  std::vector<std::string> messages;
  // What every message box answers: 1 for OK or Yes, 0 for No.
  int answer = 1;
  std::unique_ptr<wylpermissionscreator::PermissionsDialog> dialog;
};

}  // namespace apptest
