// wylpermissionscreator: composes the permission string of the WYL Server.

#include "os/AppInfo.h"
#include "plat/CommandLine.h"
#include "plat/ConfigParameter.h"
#include "plat/Configuration.h"
#include "plat/LogDestFile.h"
#include "plat/LogSrc.h"
#include "plat/PlatCatalogue.h"
#include "smisc/PermissionsControl.h"
#include "tdauth/TdauthCatalogue.h"

namespace {

// A negative value (only the default) selects text mode; 0 or more is the X
// display number of the live server whose configuration is edited.
plat::IntParameter updateConfigOnDisplay(
    "UpdateConfigOnDisplay",
    "wylpermissionscreator will attempt to update the configuration of a live virtual mode session on the given "
    "display number if available",
    -1, true, nullptr, 0, 2147483647);

struct Catalogues {
  Catalogues() {
    plat::registerTranslations();
    tdauth::registerTranslations();
    smisc::registerTranslations();
  }
} catalogues;

plat::LogSrc vlog("wylpermissionscreator");

}  // namespace

int main(int, char** argv) {
  try {
    os::setAppInfo("wylpermissionscreator", "Tandoro", "wyl", "wylpermissionscreator_app_name_r", nullptr);
    plat::initLogDestStderr("wylpermissionscreator");
    plat::Configuration::global().setParam("Log", "*:stderr:10", 0);
    plat::processCommandLine(plat::Configuration::global(), argv + 1, tdutil::handleHelpOption);
  } catch (const plat::Exception& e) {
    vlog.error("%s", e.message());
    return 1;
  }
  return 0;
}
