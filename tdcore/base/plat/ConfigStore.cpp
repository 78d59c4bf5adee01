/*
 * Holds the global directory, user directory and user settings file paths, and builds on them a
 * store that reads layered configuration files and rewrites the user's settings file. The three
 * paths sit in function-local statics and read as null until set. Each ConfigStoreFile constructor
 * reads them once, through registerLayers, to build per-priority lists of file paths, so they must
 * be set before the store is made. Loading walks a priority's list and feeds each file through
 * readConfig into a Configuration. Every save reads the current settings file into a SettingsMap,
 * changes the map and writes it back whole through a transacted stream.
 */
#include "plat/ConfigStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include "os/AppInfo.h"
#include "plat/File.h"
#include "plat/FilePtr.h"
#include "plat/LogSrc.h"
#include "plat/String.h"
#include "rdr/FileInStream.h"
#include "rdr/FileOutStream.h"
#include "rdr/MemOutStream.h"

namespace tdutil {

namespace {

// A function-local static, so the log source exists whenever it is first called, even from another
// static initialiser.
plat::LogSrc& fileConfigLog() {
  static plat::LogSrc log("FileConfig");
  return log;
}
// Calling it at namespace scope builds the log source during static initialisation.
[[maybe_unused]] plat::LogSrc& fileConfigLogInit = fileConfigLog();

// Each has-flag tells an unset value apart from an empty one: the getters return null only when
// the flag is false.
struct StoreTexts {
  std::string globalConfigDir;
  std::string userConfigDir;
  std::string userSettingsFile;
  bool hasGlobal = false, hasUserDir = false, hasUserFile = false;
};

StoreTexts& texts() {
  static StoreTexts t;
  return t;
}

// A null value stores "" and clears the flag; for example, setText(slot, has, nullptr) makes the
// matching getter return null.
void setText(std::string& slot, bool& has, const char* value) {
  has = value != nullptr;
  slot = value ? value : "";
}

// Every constructor sets this, and only the destructor of the store it points to clears it, so
// destroying an older store leaves a newer one registered.
ConfigStoreFile* g_instance = nullptr;

// Reports a damaged line of the file at path, which was read as ever: an
// administrator should find and mend the file.
plat::LineFaultHandler reportLineFaults(const char* path) {
  // The lambda copies the path pointer, not the text; the readers shown here call it only while
  // that path is still alive.
  return [path](long long line, plat::LineFault fault) {
    if (fault == plat::LineFault::kNul)
      fileConfigLog().error("%s, line %lld: a NUL byte; the line was read only up to it", path, line);
    else
      fileConfigLog().error("%s, line %lld: a carriage return inside the line; the text after it was read as "
                            "part of the same line",
                            path, line);
  };
}

// Sets each line of the file in the group (null: the global one) at the
// priority. With skipMissing a missing file or directory is passed over.
void readConfig(plat::Configuration* group, const char* path, int priority, bool skipMissing) {
  // A null group means the global one.
  plat::Configuration& target = group ? *group : plat::Configuration::global();
  fileConfigLog().verbose("Looking for %s config in %s", target.getName(), path);
  // skipMissing changes only the open flags here.
  plat::FilePtr file(path, plat::FilePtr::kRead, skipMissing ? plat::FilePtr::kQuiet : 0);
  if (!file) {
    // ENOTDIR covers a path whose directory part is a regular file. Any other errno, such as
    // EACCES, throws with the path.
    if (errno == ENOENT || errno == ENOTDIR)
      return;
    throw plat::SystemExceptionFmt("Error opening \"%s\"", errno, path);
  }
  fileConfigLog().debug("Reading %s config from %s", target.getName(), path);
  rdr::FileInStream is(file.get(), false);
  plat::Configuration::readStream(is, &target, priority, reportLineFaults(path));
}

// Missing files and directories are normal for the layers and settings files.
bool isMissing(const plat::Exception& e) {
  // Only a SystemException carries an errno, so any other plat::Exception counts as not missing
  // and is rethrown by the caller.
  const auto* se = dynamic_cast<const plat::SystemException*>(&e);
  return se && (se->error() == ENOENT || se->error() == ENOTDIR);
}

// Reads the user settings file; false when it or its directory is missing.
bool readSettingsIfPresent(const char* path, plat::SettingsMap* map,
                           const AliasMap* aliases = nullptr) {
  // On a missing file the map is left as the caller passed it (empty in every caller here), so the
  // save goes on as if creating a new file.
  try {
    ConfigStoreFile::readSettingsFile(path, map, aliases);
    return true;
  } catch (const plat::Exception& e) {
    if (!isMissing(e))
      throw;
    return false;
  }
}

}  // namespace

void setGlobalConfigDir(const char* dir) {
  setText(texts().globalConfigDir, texts().hasGlobal, dir);
}
const char* getGlobalConfigDir() {
  return texts().hasGlobal ? texts().globalConfigDir.c_str() : nullptr;
}
void setUserConfigDir(const char* dir) { setText(texts().userConfigDir, texts().hasUserDir, dir); }
const char* getUserConfigDir() {
  return texts().hasUserDir ? texts().userConfigDir.c_str() : nullptr;
}
void setUserSettingsFile(const char* path) {
  setText(texts().userSettingsFile, texts().hasUserFile, path);
}
const char* getUserSettingsFile() {
  return texts().hasUserFile ? texts().userSettingsFile.c_str() : nullptr;
}

// ---------------------------------------------------------------------------
// ConfigStoreFile

ConfigStoreFile::ConfigStoreFile() {
  // The store registers itself before the layers are built, so instance() already returns it.
  g_instance = this;
  std::string exeDir;
  bool known = false;
  try {
    // The directory is the text before the last slash: "/opt/app/bin/tool" gives "/opt/app/bin",
    // and "/tool" gives an empty string, which becomes "/". A path with no slash, a null path or a
    // thrown exception leaves the directory unknown, and that layer is left out.
    const char* exe = os::getExePathCached();
    if (exe) {
      const char* slash = strrchr(exe, '/');
      if (slash) {
        exeDir.assign(exe, static_cast<size_t>(slash - exe));
        if (exeDir.empty())
          exeDir = "/";
        known = true;
      }
    }
  } catch (const plat::Exception&) {
  }
  registerLayers(known ? exeDir.c_str() : nullptr);
}

ConfigStoreFile::ConfigStoreFile(const char* exeDir) {
  g_instance = this;
  registerLayers(exeDir);
}

ConfigStoreFile::~ConfigStoreFile() {
  if (g_instance == this)
    g_instance = nullptr;
}

ConfigStoreFile* ConfigStoreFile::instance() { return g_instance; }

// A function-local static built with the default constructor; a store constructed later replaces
// it as instance().
ConfigStoreFile& ConfigStoreFile::getOrCreate() {
  static ConfigStoreFile store;
  return store;
}

// The lists end up in this order. At preference priority: executable config.d, global config.d,
// then the user directory itself. At policy priority: executable policy.d, then global policy.d.
// Example: exeDir "/opt/x" with path component "lib" gives "/opt/x/lib/config.d"; with an empty
// component it gives "/opt/x/config.d".
void ConfigStoreFile::registerLayers(const char* exeDir) {
  if (exeDir) {
    const char* pathComp = os::getPathComp(true);
    std::string d = exeDir;
    if (*pathComp) {
      if (d.empty() || d.back() != '/')
        d += '/';
      d += pathComp;
    }
    addDir(plat::kPriorityPreference, (d + "/config.d").c_str(), true);
    addDir(plat::kPriorityPolicy, (d + "/policy.d").c_str(), false);
  }
  if (const char* global = getGlobalConfigDir())
    addDir(plat::kPriorityPreference, (std::string(global) + "/config.d").c_str(), true);
  if (const char* user = getUserConfigDir())
    addDir(plat::kPriorityPreference, user, false);
  if (const char* global = getGlobalConfigDir())
    addDir(plat::kPriorityPolicy, (std::string(global) + "/policy.d").c_str(), false);
}

// operator[] creates the priority's list on first use. A null dir gives a base of "", so the paths
// become "/common" and so on.
void ConfigStoreFile::addDir(int priority, const char* dir, bool withCustom) {
  std::vector<std::string>& list = files_[priority];
  std::string base = dir ? dir : "";
  list.push_back(base + "/common");
  if (withCustom)
    list.push_back(base + "/common.custom");
  // Without an application name there is no application file (the bare
  // directory would be read as one and fail).
  const char* app = os::getApp(true);
  if (*app)
    list.push_back(base + "/" + app);
}

// With no list for the priority, nothing is read. Files read before a failure stay applied; the
// first failure stops the rest and is rethrown with the file's path in front of its message.
void ConfigStoreFile::loadAtPriority(int priority, plat::Configuration* group) {
  auto i = files_.find(priority);
  if (i == files_.end())
    return;
  for (const std::string& path : i->second) {
    try {
      // Most layer files do not exist: a quiet open tells them apart without
      // the cost of an exception for each.
      readConfig(group, path.c_str(), priority, true);
    } catch (const plat::Exception& e) {
      throw plat::Exception(1, "Error reading %s: %s", path.c_str(), e.message());
    }
  }
}

void ConfigStoreFile::loadPolicy(plat::Configuration* group) {
  loadAtPriority(plat::kPriorityPolicy, group);
}

// Policy files are read after preferences, and only when asked for.
void ConfigStoreFile::load(bool withPolicy, plat::Configuration* group) {
  loadAtPriority(plat::kPriorityPreference, group);
  if (withPolicy)
    loadPolicy(group);
}

// The old file is read without the lines that name an alias of current, so the rewrite drops them.
// A missing file starts from an empty map. The file is written only when applySettingsMap reports
// a change. current must not be null.
void ConfigStoreFile::saveChanges(plat::Configuration* current, plat::Configuration* reference) {
  const char* path = getUserSettingsFile();
  if (!path)
    throw plat::Exception("No user settings file");
  plat::SettingsMap map;
  readSettingsIfPresent(path, &map, &current->getAliases());
  if (plat::Configuration::applySettingsMap(current, reference, map))
    writeSettingsFile(path, &map, 0);
}

void ConfigStoreFile::saveParameter(plat::ConfigParameter* p) {
  const char* path = getUserSettingsFile();
  if (!path)
    throw plat::Exception("No user settings file");
  // The String holds the text, so value.get() stays valid through the save.
  plat::String value = p->getString();
  saveConfigFileParam(path, p->getName(), value.get(), 0);
}

// Returns quietly when there is no settings path or no file. Otherwise it rewrites the file even
// if the name was not in it.
void ConfigStoreFile::removeParameter(plat::ConfigParameter* p) {
  const char* path = getUserSettingsFile();
  if (!path)
    return;
  plat::SettingsMap map;
  if (!readSettingsIfPresent(path, &map))
    return;
  map.erase(p->getName());
  writeSettingsFile(path, &map, 0);
}

bool ConfigStoreFile::userSettingsExist() {
  const char* path = getUserSettingsFile();
  return path && plat::fileExists(path);
}

void ConfigStoreFile::readConfigFile(plat::Configuration* group, const char* path, int priority) {
  readConfig(group, path, priority, false);
}

// The fd is opened by fileTryOpenOwnRegular, with the checks the existing comment below describes.
void ConfigStoreFile::readSettingsFile(const char* path, plat::SettingsMap* map,
                                       const AliasMap* aliases) {
  // The old lines come only from the file itself, a regular file of this
  // user's (or root's) with one link: a link, FIFO or file that another user
  // planted at the name is refused (plat::PathRefused), never read into the
  // file that the save writes.
  int fd = plat::fileTryOpenOwnRegular(path, O_RDONLY, 0, plat::kOpenAllowRootOwner);
  if (fd < 0)
    throw plat::SystemExceptionFmt("Error opening \"%s\"", errno, path);
  plat::FilePtr file(fdopen(fd, "r"), true);
  // If fdopen fails, nothing owns the descriptor yet, so it is closed here. errno is saved first
  // because close may change it.
  if (!file) {
    int err = errno;
    close(fd);
    throw plat::SystemExceptionFmt("Error opening \"%s\"", err, path);
  }
  rdr::FileInStream is(file.get(), false);
  // Lines are read into a local map first, so alias names can be left out before merging into
  // *map. *map is added to, not cleared.
  plat::SettingsMap all;
  plat::readSettingsMap(is, all, nullptr, reportLineFaults(path));
  for (auto& [name, value] : all) {
    if (aliases && aliases->count(name))
      continue;
    // A line with no value is stored with a null value.
    plat::SettingsMap::store(name.c_str(), value ? value->c_str() : nullptr, *map);
  }
}

void ConfigStoreFile::writeSettingsFile(const char* path, const plat::SettingsMap* map,
                                        int flags) {
  // The whole text is built in memory first, so the transacted stream gets it in one write. The
  // file changes only at commit.
  rdr::MemOutStream text;
  plat::writeSettingsMap(text, *map);
  rdr::TransactedFileOutStream file(path, flags);
  file.writeBytes(text.data(), text.length());
  file.commit();
}

void ConfigStoreFile::saveConfigFileParam(const char* path, const char* name, const char* value,
                                          int flags) {
  plat::SettingsMap map;
  // A missing file gives a new file holding only this name.
  readSettingsIfPresent(path, &map);
  map.set(name, value);
  writeSettingsFile(path, &map, flags);
}

void ConfigStoreFile::addConfigFileDefault(const char* path, const char* name, const char* value,
                                           int flags) {
  plat::SettingsMap map;
  readSettingsIfPresent(path, &map);
  // When the name is already in the file, the file is not rewritten at all.
  if (map.count(name))
    return;
  map.set(name, value);
  writeSettingsFile(path, &map, flags);
}

}  // namespace tdutil
