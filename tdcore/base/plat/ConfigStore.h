// Configuration files: the preference (config.d, priority 10) and policy
// (policy.d, priority 30) layers read into a parameter group, and the user's
// settings file that the store reads and rewrites.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "plat/Configuration.h"
#include "plat/SettingsMap.h"

namespace tdutil {

// Set by product initialisation before the store is created: the global
// configuration directory ("/etc/wyl"), the user's configuration directory
// and the user's settings file. Null clears a value.
void setGlobalConfigDir(const char* dir);
const char* getGlobalConfigDir();
void setUserConfigDir(const char* dir);
const char* getUserConfigDir();
void setUserSettingsFile(const char* path);
const char* getUserSettingsFile();

class ConfigStore {
public:
  virtual ~ConfigStore() = default;
  // Preferences, then (withPolicy) policies.
  virtual void load(bool withPolicy, plat::Configuration* group) = 0;
  virtual void loadAtPriority(int priority, plat::Configuration* group) = 0;
  virtual void loadPolicy(plat::Configuration* group) = 0;
  // Writes to the user settings file the parameters whose text differs
  // between current and reference.
  virtual void saveChanges(plat::Configuration* current, plat::Configuration* reference) = 0;
  virtual void saveParameter(plat::ConfigParameter* p) = 0;
  virtual void removeParameter(plat::ConfigParameter* p) = 0;
  virtual bool userSettingsExist() = 0;
};

using AliasMap = std::map<std::string, plat::ParameterAlias*, plat::CaseInsensitiveLess>;

class ConfigStoreFile : public ConfigStore {
public:
  // Registers the layer files of the executable's directory (when it can be
  // found), the global configuration directory and the user's configuration
  // directory; becomes the process-wide store.
  ConfigStoreFile();
  // As above with the executable's directory given (null: that layer is left
  // out).
  explicit ConfigStoreFile(const char* exeDir);
  ~ConfigStoreFile() override;
  ConfigStoreFile(const ConfigStoreFile&) = delete;
  ConfigStoreFile& operator=(const ConfigStoreFile&) = delete;

  // The process-wide store: the newest one constructed and still alive.
  static ConfigStoreFile* instance();
  // The process-wide store, created on first call and destroyed at exit.
  static ConfigStoreFile& getOrCreate();

  // Appends "<dir>/common", with withCustom "<dir>/common.custom", and
  // "<dir>/<application name>" to the priority's list.
  void addDir(int priority, const char* dir, bool withCustom);
  const std::map<int, std::vector<std::string>>& getFiles() const { return files_; }

  // Reads every file of the priority, in order; missing files and
  // directories are skipped, another failure stops with plat::Exception
  // "Error reading <path>: <message>". A null group is the global group.
  void loadAtPriority(int priority, plat::Configuration* group) override;
  void loadPolicy(plat::Configuration* group) override;
  void load(bool withPolicy, plat::Configuration* group) override;
  void saveChanges(plat::Configuration* current, plat::Configuration* reference) override;
  void saveParameter(plat::ConfigParameter* p) override;
  void removeParameter(plat::ConfigParameter* p) override;
  bool userSettingsExist() override;

  // Sets each line of the file in `group` at `priority`. A missing file
  // throws the plat::SystemException of the open. Both readers take a line
  // holding a NUL byte up to that byte and log an error naming the file and
  // the line ("FileConfig").
  static void readConfigFile(plat::Configuration* group, const char* path, int priority);
  // The file's lines into `map`; lines whose name is one of `aliases` are
  // skipped. Only a regular file of the effective user's (or root's) with one
  // link is read, its final component not followed: a symbolic link, FIFO,
  // another user's or a hard-linked file throws plat::PathRefused (the saves
  // that read the old lines first then fail and change nothing).
  static void readSettingsFile(const char* path, plat::SettingsMap* map,
                               const AliasMap* aliases = nullptr);
  // Replaces the file with the map's lines in one rename; on failure the
  // file is unchanged. Flag bit 4 (plat::FilePtr::kPrivate) makes the file
  // private.
  static void writeSettingsFile(const char* path, const plat::SettingsMap* map, int flags);
  // Sets name=value in the file (created when missing) and rewrites it.
  static void saveConfigFileParam(const char* path, const char* name, const char* value,
                                  int flags);
  // As saveConfigFileParam, but leaves a file that already names `name`.
  static void addConfigFileDefault(const char* path, const char* name, const char* value,
                                   int flags);

private:
  void registerLayers(const char* exeDir);

  std::map<int, std::vector<std::string>> files_;
};

}  // namespace tdutil
