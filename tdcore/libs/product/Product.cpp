#include "product/Product.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "loc/Localize.h"
#include "os/AppInfo.h"
#include "os/Environment.h"
#include "os/FdCloser.h"
#include "os/PasswdEntry.h"
#include "plat/ConfigParameter.h"
#include "plat/ConfigStore.h"
#include "plat/Configuration.h"
#include "plat/DString.h"
#include "plat/Exception.h"
#include "plat/File.h"
#include "plat/LogDestFile.h"
#include "plat/PathText.h"
#include "plat/String.h"
#include "product/VersionInfo.h"

namespace product {

namespace {

// Read by nothing in the programs; other tools of the family link to it.
plat::StringParameter productUriParam("_ProductUri", "The product's web address", "");

constexpr const char* kGlobalConfigDir = "/etc/wyl";

struct Directories {
  plat::String profileBase;
  plat::String profile;
  plat::String configProfile;
};

Directories& dirs() {
  static Directories d;
  return d;
}

// "<profiles>/<value with control bytes, DEL and '/' made '-'>", or null for
// an unset or empty variable.
plat::String profileFromEnv(const char* variable, const std::string& profilesDir) {
  const char* value = getenv(variable);
  if (!value || !*value)
    return plat::String();
  plat::String safe = plat::makeSafeFileName(value, '-');
  return plat::String::format("%s/%s", profilesDir.c_str(), safe.get());
}

// Step 1 to 3: identity, localisation, the executable.
void initIdentity(const char* argv0, const char* appName, const char* appNameKey) {
  os::setAppInfo(appName ? appName : argv0, "Tandoro", "wyl", appNameKey, nullptr);
  loc::Localize::instance().init({});
  plat::String exe = os::findProgram(nullptr, false, false);
  if (!exe)
    throw plat::Exception("Error: could not find program executable");
  if (!appName) {
    plat::String base = plat::pathBaseName(exe.get(), ".exe");
    os::setApp(base.get());
  }
}

// Step 4: root, or a process without HOME, takes the account's home.
void initHome() {
  if (getenv("HOME") && geteuid() != 0)
    return;
  os::PasswdEntry entry;
  entry.lookup(false, nullptr, geteuid());
  os::setEnv("HOME", entry.home() ? entry.home() : "");
}

// The base of the profiles made private. A user may keep it elsewhere behind
// a link of their own: such a link is followed when it and the directory it
// names both belong to the user. Any other link in its place (one that
// somebody else made) is refused by mkDir, like a directory of another user.
void makeProfileBase(const char* base) {
  struct stat st;
  if (lstat(base, &st) == 0 && S_ISLNK(st.st_mode) && st.st_uid == geteuid()) {
    os::FdCloser fd(open(base, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    if (fd.fd() < 0)
      throw plat::SystemExceptionFmt("mkDir(%s)", errno, base);
    plat::fileMakePrivate(fd.fd(), base);
    return;
  }
  plat::mkDir(base, true, true);
}

// Step 6: the profile directories and the files of the configuration store.
void initProfileDirs() {
  Directories& d = dirs();
  plat::DString base = plat::DString::expandVars("$HOME/.wyl", nullptr, true, true);
  setProductText(d.profileBase, base.c_str());
  std::string profiles = std::string(base.c_str()) + "/profiles";

  plat::String profile = profileFromEnv("WYL_PROFILE", profiles);
  plat::String configProfile = profileFromEnv("WYL_CONFIG_PROFILE", profiles);
  setProductText(d.profile, profile ? profile.get() : d.profileBase.get());
  setProductText(d.configProfile, configProfile ? configProfile.get() : d.profile.get());

  plat::String userConfigDir = plat::String::format("%s/config.d", d.configProfile.get());
  const char* oldDir = tdutil::getUserConfigDir();
  if (!oldDir || strcmp(oldDir, userConfigDir.get()) != 0)
    tdutil::setUserConfigDir(userConfigDir.get());
  plat::String settingsFile = plat::String::format("%s/%s", userConfigDir.get(), os::getApp(false));
  const char* oldFile = tdutil::getUserSettingsFile();
  if (!oldFile || strcmp(oldFile, settingsFile.get()) != 0)
    tdutil::setUserSettingsFile(settingsFile.get());

  os::setEnv("WYL_PROFILE_DIR", d.profile.get());
  makeProfileBase(d.profileBase.get());
  plat::mkDirs(d.profile.get(), true, false);
  plat::mkDirs(userConfigDir.get(), true, false);
}

// Step 7.
void initSearchDirs() {
  plat::String exeDir = os::getExeDirPathComp();
  loc::Localize::instance().setSearchDirs({dirs().profileBase.get(), kGlobalConfigDir, exeDir.get()});
}

// Step 9: defaults (priority 0) of the log parameters and the destinations.
void initLogDefaults(const char* logSpec) {
  if (!getenv("WYL_PROFILE_DIR")) {
    plat::DString base = plat::DString::expandVars("$HOME/.wyl", nullptr, true, true);
    os::setEnv("WYL_PROFILE_DIR", base.c_str());
  }
  plat::Configuration& global = plat::Configuration::global();
  const char* app = os::getApp(false);
  // The file log expands the variable when it opens the file.
  global.setParam("LogDir", geteuid() != 0 ? "$WYL_PROFILE_DIR" : "/var/log", plat::kPriorityDefault);
  plat::String logFile = plat::String::format("%s.log", app);
  global.setParam("LogFile", logFile.get(), plat::kPriorityDefault);
  plat::initLogDestStderr(app);
  plat::initLogDestFile(app, false);
  global.setParam("Log", logSpec ? logSpec : "*:stderr:10", plat::kPriorityDefault);
}

}  // namespace

void init(const char* argv0, const char* appName, const char* appNameKey, const char* logSpec,
          bool setUpFileLog, bool loadConfigFiles) {
  initIdentity(argv0, appName, appNameKey);
  initHome();
  const char* global = tdutil::getGlobalConfigDir();
  if (!global || strcmp(global, kGlobalConfigDir) != 0)
    tdutil::setGlobalConfigDir(kGlobalConfigDir);
  initProfileDirs();
  initSearchDirs();
  initVersionTexts();
  initLogDefaults(logSpec);
  plat::Configuration::global().setParam("_ProductUri", kProductUri, plat::kPriorityDefault);
  if (loadConfigFiles) {
    tdutil::ConfigStoreFile& store = tdutil::ConfigStoreFile::getOrCreate();
    store.loadAtPriority(plat::kPriorityPreference, nullptr);
    store.loadPolicy(nullptr);
  }
  if (setUpFileLog)
    plat::initLogDestFile(os::getApp(false), true);
}

const char* getProfileBaseDir() { return dirs().profileBase.get(); }
const char* getProfileDir() { return dirs().profile.get(); }
const char* getConfigProfileDir() { return dirs().configProfile.get(); }

}  // namespace product
