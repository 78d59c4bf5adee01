// wylpermissionscreator: composes the permission string of the WYL Server.

#include <vector>

#include "chat/ChatCatalogue.h"
#include "cloudAuth/CloudAuthCatalogue.h"
#include "ftCommon/FtCommonCatalogue.h"
#include "os/AppLoop.h"
#include "plat/CommandLine.h"
#include "plat/ConfigParameter.h"
#include "plat/Configuration.h"
#include "plat/LogDestFile.h"
#include "plat/LogSrc.h"
#include "plat/PlatCatalogue.h"
#include "plat/Timer.h"
#include "print/PrintCatalogue.h"
#include "product/Product.h"
#include "product/VersionInfo.h"
#include "screenrecorder/ScreenrecorderCatalogue.h"
#include "smisc/SmiscCatalogue.h"
#include "tdauth/TdauthCatalogue.h"
#include "tx/TXWindow.h"
#include "ui/AppLoop.h"
#include "wylpermissionscreator/AppCatalogue.h"
#include "wylpermissionscreator/ElementFactories.h"
#include "wylpermissionscreator/FeatureLetters.h"
#include "wylpermissionscreator/LiveExchange.h"
#include "wylpermissionscreator/PermissionsDialog.h"
#include "zoz/wvw/ZozWvw.h"

namespace {

struct Catalogues {
  Catalogues() {
    plat::registerTranslations();
    wylpermissionscreator::registerTranslations();
    tdauth::registerTranslations();
    chat::registerTranslations();
    ftCommon::registerTranslations();
    print::registerTranslations();
    screenrecorder::registerTranslations();
    smisc::registerTranslations();
    cloudAuth::registerTranslations();
  }
} catalogues;

plat::LogSrc vlog("wylpermissionscreator");

// Read by the version step of product::init.
void setVersionTexts() {
  product::setProductText(product::productVersion, "7.19.0 (r13)");
  product::setProductText(product::productBuild, "7.19.0.13");
}

void initProduct(int argc, char** argv) {
  product::init(argc > 0 ? argv[0] : nullptr, "wylpermissionscreator", "wylpermissionscreator_app_name_r",
                nullptr, true, true);
}

// Command-line values come after the configuration files: they override
// preferences (priority 10) but not policies (30).
void readCommandLine(int argc, char** argv) {
  plat::processCommandLine(plat::Configuration::global(), argc > 0 ? argv + 1 : argv, tdutil::handleHelpOption);
}

void useWidgetBackEnd() {
  static zoz::ZozWvw backEnd;
  zoz::Zoz::setInstance(&backEnd);
}

// The program icon on every top-level window.
void setDefaultWindowIcon() {
  // Windows read the items as long as they are made.
  static std::vector<long> icon;
  tx::setDefaultWindowIcon(icon, "wylpermissionscreator");
}

// Failures of the exchange with a live server, in message boxes.
void showMessagesInBoxes() { wylpermissionscreator::setMessageHandler(wylpermissionscreator::showInMessageBox); }

// Until the window is closed or, in live mode, OK or Cancel is pressed.
// Dialogs handed to deferred deletion (an add dialog closed just before the
// end, or held by a scheme as it goes) are deleted before the loop goes.
void runMainDialog(os::AppLoop& loop) {
  {
    wylpermissionscreator::PermissionsDialog dialog;
    dialog.show();
    loop.run();
  }
  if (plat::TimerManager* timers = plat::TimerManager::currentOrNull())
    timers->processTimers();
}

// Start-up can fail before product::init has set up the log; the error line
// goes to standard error all the same (the same default as init's).
void reportError(const plat::Exception& e) {
  plat::initLogDestStderr("wylpermissionscreator");
  plat::Configuration::global().setParam("Log", "*:stderr:10", plat::kPriorityDefault);
  vlog.error("%s", e.message());
}

}  // namespace

int main(int argc, char** argv) {
  try {
    setVersionTexts();
    initProduct(argc, argv);
    readCommandLine(argc, argv);
    wylpermissionscreator::registerFeatureLetters();
    ui::AppLoop loop;
    useWidgetBackEnd();
    setDefaultWindowIcon();
    wylpermissionscreator::installElementFactories();
    showMessagesInBoxes();
    runMainDialog(loop);
  } catch (const plat::Exception& e) {
    reportError(e);
    return 1;
  }
  return 0;
}
