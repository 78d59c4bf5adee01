// wylpermissionscreator: composes the permission string of the WYL Server.

#include "chat/ChatCatalogue.h"
#include "cloudAuth/CloudAuthCatalogue.h"
#include "ftCommon/FtCommonCatalogue.h"
#include "plat/CommandLine.h"
#include "plat/ConfigParameter.h"
#include "plat/Configuration.h"
#include "plat/LogDestFile.h"
#include "plat/LogSrc.h"
#include "plat/PlatCatalogue.h"
#include "print/PrintCatalogue.h"
#include "product/Product.h"
#include "product/VersionInfo.h"
#include "screenrecorder/ScreenrecorderCatalogue.h"
#include "smisc/SmiscCatalogue.h"
#include "sui/SuiCatalogue.h"
#include "tdauth/TdauthCatalogue.h"
#include "wylpermissionscreator/AppCatalogue.h"
#include "wylpermissionscreator/FeatureLetters.h"

namespace {

struct Catalogues {
  Catalogues() {
    sui::registerTranslations();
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

}  // namespace

int main(int argc, char** argv) {
  try {
    // Read by the version step of product::init.
    product::setProductText(product::productVersion, "7.19.0 (r13)");
    product::setProductText(product::productBuild, "7.19.0.13");
    product::init(argc > 0 ? argv[0] : nullptr, "wylpermissionscreator", "wylpermissionscreator_app_name_r",
                  nullptr, true, true);

    // Command-line values come after the configuration files: they override
    // preferences (priority 10) but not policies (30).
    plat::processCommandLine(plat::Configuration::global(), argc > 0 ? argv + 1 : argv, tdutil::handleHelpOption);

    // Described in the locale the configuration chose.
    wylpermissionscreator::registerFeatureLetters();

    // The user interface is not built yet: the program ends here.
  } catch (const plat::Exception& e) {
    // Start-up can fail before product::init has set up the log; the error
    // line goes to standard error all the same (the same default as init's).
    plat::initLogDestStderr("wylpermissionscreator");
    plat::Configuration::global().setParam("Log", "*:stderr:10", plat::kPriorityDefault);
    vlog.error("%s", e.message());
    return 1;
  }
  return 0;
}
