/*
 * Tests for ConfigStoreFile, which reads layered configuration files into a Configuration group
 * and maintains the user's settings file. The fixture builds a throwaway tree holding an
 * executable directory, a global directory and a user directory, sets the application info and
 * points the store's global and user paths there, restoring all of them in TearDown. Tests check
 * which files are registered at priority 10 (config.d) and 30 (policy.d), that later files win
 * within a layer and policy beats preferences, the line syntax, errors reported with the file
 * path, and warnings for NUL bytes and stray carriage returns. They also check that saves write
 * only differences, in name order, and keep permission bits.
 */
#include "plat/ConfigStore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "os/AppInfo.h"
#include "plat/FilePtr.h"
#include "plat/LogCapture.h"

namespace tdutil {
namespace {

using plat::kPriorityPolicy;
using plat::kPriorityPreference;

const char kApp[] = "storetestapp";

// Lays out, under a temporary root, the executable's directory, a global
// configuration directory and a user's configuration directory, and points
// the store at them.
class ConfigStoreTest : public ::testing::Test {
protected:
  // mkdtemp creates the root with mode 0700; opening it to 0755 lets the forked child that drops
  // to another user id walk into the tree.
  void SetUp() override {
    char tmpl[] = "/tmp/configstore-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    chmod(root_.c_str(), 0755);
    // "wyl" is the path component passed to setAppInfo below, so the executable layer lives under
    // exe/wyl.
    for (const char* d : {"/exe", "/exe/wyl", "/exe/wyl/config.d", "/exe/wyl/policy.d", "/global",
                          "/global/config.d", "/global/policy.d", "/user"})
      ASSERT_EQ(mkdir((root_ + d).c_str(), 0755), 0) << d;
    ASSERT_EQ(mkdir((root_ + "/user/config.d").c_str(), 0755), 0);

    // The current application info and store paths are recorded before being overridden, so
    // TearDown can put them back, including paths that were null.
    savedApp_ = os::hasApp() ? std::optional<std::string>(os::getApp(true)) : std::nullopt;
    savedCompany_ = os::getCompany(true);
    savedPathComp_ = os::getPathComp(true);
    os::setAppInfo(kApp, "Tandoro", "wyl", nullptr, nullptr);
    saveText(savedGlobal_, getGlobalConfigDir());
    saveText(savedUserDir_, getUserConfigDir());
    saveText(savedUserFile_, getUserSettingsFile());
    setGlobalConfigDir((root_ + "/global").c_str());
    setUserConfigDir(userDir().c_str());
    setUserSettingsFile(settingsFile().c_str());
  }

  // Paths go back first; app info is restored only if there was one, since setAppInfo needs a
  // name.
  void TearDown() override {
    setGlobalConfigDir(savedGlobal_ ? savedGlobal_->c_str() : nullptr);
    setUserConfigDir(savedUserDir_ ? savedUserDir_->c_str() : nullptr);
    setUserSettingsFile(savedUserFile_ ? savedUserFile_->c_str() : nullptr);
    if (savedApp_)
      os::setAppInfo(savedApp_->c_str(), savedCompany_.c_str(), savedPathComp_.c_str(), nullptr,
                     nullptr);
    std::string cmd = "rm -rf '" + root_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }

  // Keeps a copy of the text in an optional, nullopt standing for null, so it survives the set
  // calls that follow and can be passed back as null.
  static void saveText(std::optional<std::string>& slot, const char* value) {
    slot = value ? std::optional<std::string>(value) : std::nullopt;
  }

  std::string exeDir() const { return root_ + "/exe"; }
  std::string userDir() const { return root_ + "/user/config.d"; }
  // The user settings file is the application name inside the user's config.d.
  std::string settingsFile() const { return userDir() + "/" + kApp; }
  std::string at(const std::string& rel) const { return root_ + "/" + rel; }

  void writeFile(const std::string& path, const std::string& content) {
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr) << path;
    fwrite(content.data(), 1, content.size(), f);
    fclose(f);
  }

  // "<missing>" lets a comparison show an absent file instead of failing to open it.
  static std::string readFile(const std::string& path) {
    FILE* f = fopen(path.c_str(), "r");
    if (!f)
      return "<missing>";
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
      out.append(buf, n);
    fclose(f);
    return out;
  }

  static bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

  // The parameters are declared after group_ and so are destroyed before it, which their unlinking
  // from the group requires.
  std::string root_;
  plat::Configuration group_{"Global", nullptr};
  plat::StringParameter log_{"Log", "log", "", false, &group_};
  plat::BoolParameter flag_{"Flag", "flag", false, false, &group_};
  plat::IntParameter level_{"Level", "level", 0, false, &group_, 0, 1000};
  // Tagged noPolicy, so the policy layer cannot set it.
  plat::IntParameter noPolicy_{"Local", "local", 0, false, &group_, 0, 1000, "noPolicy"};

private:
  std::optional<std::string> savedApp_, savedGlobal_, savedUserDir_, savedUserFile_;
  std::string savedCompany_, savedPathComp_;
};

// ---------------------------------------------------------------------------
// Layers

TEST_F(ConfigStoreTest, RegistersTheLayerFilesInOrder) {
  // Constructing a store makes it the one instance() returns.
  ConfigStoreFile store(exeDir().c_str());
  EXPECT_EQ(ConfigStoreFile::instance(), &store);
  std::string e = exeDir() + "/wyl", g = root_ + "/global", u = userDir();
  std::string app = std::string("/") + kApp;
  // Each layer lists common, common.custom and the application file; the user layer has no
  // common.custom, and the policy layer (30) has no custom files at all.
  EXPECT_EQ(store.getFiles().at(10),
            (std::vector<std::string>{
                e + "/config.d/common", e + "/config.d/common.custom", e + "/config.d" + app,
                g + "/config.d/common", g + "/config.d/common.custom", g + "/config.d" + app,
                u + "/common", u + app}));
  EXPECT_EQ(store.getFiles().at(30),
            (std::vector<std::string>{e + "/policy.d/common", e + "/policy.d" + app,
                                      g + "/policy.d/common", g + "/policy.d" + app}));
}

// A null executable directory drops the three exe config files and the two exe policy files.
TEST_F(ConfigStoreTest, LeavesOutTheExecutableLayerWhenItsDirectoryIsUnknown) {
  ConfigStoreFile store(nullptr);
  EXPECT_EQ(store.getFiles().at(10).size(), 5u);
  EXPECT_EQ(store.getFiles().at(30).size(), 2u);
  EXPECT_EQ(store.getFiles().at(10).front(), root_ + "/global/config.d/common");
}

// The bool selects whether common.custom is listed; the application file is omitted when the
// application name is empty.
TEST_F(ConfigStoreTest, AddDirListsTheApplicationFileOnlyWithAName) {
  ConfigStoreFile store(nullptr);
  store.addDir(50, "/d", true);
  EXPECT_EQ(store.getFiles().at(50),
            (std::vector<std::string>{"/d/common", "/d/common.custom", std::string("/d/") + kApp}));
  if (!os::hasApp()) {
    SUCCEED();
    return;
  }
  // Without an application name only the common files remain.
  std::string saved = os::getApp(true);
  os::setApp("");
  store.addDir(60, "/e", false);
  os::setApp(saved.c_str());
  EXPECT_EQ(store.getFiles().at(60), (std::vector<std::string>{"/e/common"}));
}

// Without an argument the store uses the directory of the running executable for the exe layer.
TEST_F(ConfigStoreTest, DefaultConstructionFindsTheExecutable) {
  ConfigStoreFile store;
  std::string exe = os::getExePathCached();
  std::string dir = exe.substr(0, exe.rfind('/'));
  EXPECT_EQ(store.getFiles().at(10).front(), dir + "/wyl/config.d/common");
  EXPECT_EQ(store.getFiles().at(10).size(), 8u);
}

// All config.d files share priority 10, so the later user file's Log overrides the exe file's, and
// the parameter ends with only two entries, default and 10.
TEST_F(ConfigStoreTest, LaterFilesWinWithinALayer) {
  writeFile(at("exe/wyl/config.d/common"), "Log=*:stderr:100\nLevel=1\n");
  writeFile(at("global/config.d/common.custom"), "Level=2\n");
  writeFile(userDir() + "/" + kApp, "Log=*:stderr:30\n");
  ConfigStoreFile store(exeDir().c_str());
  store.loadAtPriority(kPriorityPreference, &group_);
  EXPECT_STREQ(log_.getValue(), "*:stderr:30");
  EXPECT_EQ(log_.getPriority(), 10);
  EXPECT_EQ(level_.getValue(), 2);
  auto all = log_.getAllValues();
  EXPECT_EQ(all.size(), 2u);
}

// Within the policy layer the global application file comes after the exe common file, so 4 beats
// 3; a later preference-priority set cannot displace policy.
TEST_F(ConfigStoreTest, PolicyBeatsPreferencesAndTheCommandLine) {
  writeFile(at("global/config.d/common"), "Level=1\nLocal=1\n");
  writeFile(at("exe/wyl/policy.d/common"), "Level=3\nLocal=3\n");
  writeFile(at("global/policy.d/") + kApp, "Level=4\n");
  ConfigStoreFile store(exeDir().c_str());
  store.load(true, &group_);
  EXPECT_EQ(level_.getValue(), 4);
  EXPECT_EQ(level_.getPriority(), 30);
  // The command line comes later at the preference priority.
  EXPECT_TRUE(group_.setParam("level", "9", kPriorityPreference));
  EXPECT_EQ(level_.getValue(), 4);
  // A noPolicy parameter ignores the policy files.
  EXPECT_EQ(noPolicy_.getValue(), 1);
  EXPECT_FALSE(noPolicy_.hasPriority(30));
}

// load(false) skips policy.d; loadPolicy reads it separately afterwards.
TEST_F(ConfigStoreTest, LoadWithoutPolicyReadsOnlyPreferences) {
  writeFile(at("global/config.d/common"), "Level=1\n");
  writeFile(at("global/policy.d/common"), "Level=3\n");
  ConfigStoreFile store(exeDir().c_str());
  store.load(false, &group_);
  EXPECT_EQ(level_.getValue(), 1);
  store.loadPolicy(&group_);
  EXPECT_EQ(level_.getValue(), 3);
}

TEST_F(ConfigStoreTest, LineSyntaxOfConfigurationFiles) {
  writeFile(at("global/config.d/common"),
            "  Flag  \n"
            "Level =5\n"
            "# Level=6\n"
            "Log=a\\\\b\\n   \n"
            "Unknown=1\n"
            "Level=x\n");
  ConfigStoreFile store(exeDir().c_str());
  store.load(true, &group_);
  EXPECT_TRUE(flag_.getValue());
  EXPECT_EQ(level_.getValue(), 0);
  EXPECT_STREQ(log_.getValue(), "a\\b\n");
}

// Turning exe/wyl/config.d into a regular file makes paths below it fail with ENOTDIR; absent or
// unreachable files must neither throw nor log, even at level 0.
TEST_F(ConfigStoreTest, MissingFilesAndDirectoriesAreSilent) {
  plat::LogCapture capture("*", 0);
  std::string cmd = "rm -rf '" + root_ + "/global' '" + root_ + "/exe/wyl/config.d'";
  ASSERT_EQ(system(cmd.c_str()), 0);
  writeFile(at("exe/wyl/config.d"), "not a directory");  // ENOTDIR below it
  ConfigStoreFile store(exeDir().c_str());
  EXPECT_NO_THROW(store.load(true, &group_));
  EXPECT_EQ(level_.getPriority(), 0);
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(ConfigStoreTest, FileThatNamesNoParameterLoadsQuietly) {
  plat::LogCapture capture("*", 30);
  writeFile(at("global/config.d/common"), "Nothing=1\nElse\n");
  ConfigStoreFile store(exeDir().c_str());
  store.load(true, &group_);
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(ConfigStoreTest, UnreadableFileStopsLoadingWithItsPath) {
  writeFile(at("exe/wyl/config.d/common"), "Level=7\n");
  // A directory in place of the file cannot be read; loading stops there, so the next file's
  // Level=8 is never applied.
  ASSERT_EQ(mkdir(at("global/config.d/common").c_str(), 0755), 0);  // cannot be read
  writeFile(at("global/config.d/common.custom"), "Level=8\n");
  ConfigStoreFile store(exeDir().c_str());
  try {
    store.loadAtPriority(kPriorityPreference, &group_);
    FAIL() << "no exception";
  } catch (const plat::Exception& e) {
    std::string expected = "Error reading " + at("global/config.d/common") + ": ";
    EXPECT_EQ(std::string(e.message()).rfind(expected, 0), 0u) << e.message();
  }
  EXPECT_EQ(level_.getValue(), 7);  // what came before keeps its effect
}

// Runs in a child that switches to user and group 65534, so the file's mode 0 is enforced even
// when the tests run as root. Exit codes: 2 if the switch failed, 3 if no exception, 4 if the
// message lacks the path or errno 13.
TEST_F(ConfigStoreTest, PermissionDeniedStopsLoadingForAnOrdinaryUser) {
  writeFile(at("global/config.d/common"), "Level=7\n");
  chmod(at("global/config.d/common").c_str(), 0);
  // Flushing before fork keeps buffered output from being written twice.
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0)
      _exit(2);
    ConfigStoreFile store(exeDir().c_str());
    try {
      store.loadAtPriority(kPriorityPreference, &group_);
      _exit(3);
    } catch (const plat::Exception& e) {
      std::string expected = "Error reading " + at("global/config.d/common") + ": ";
      bool ok = std::string(e.message()).rfind(expected, 0) == 0 &&
                strstr(e.message(), "(13)") != nullptr;
      _exit(ok ? 0 : 4);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Both a bad UTF-8 value and an overlong line stop the load with the path in the message; Level=1
// before the bad line applies, Level=2 after it does not.
TEST_F(ConfigStoreTest, BadUtf8AndOverlongLinesAreReportedWithThePath) {
  struct Case {
    std::string content;
    std::string message;
  } cases[] = {
      {"Log=\xc3\x28\n", "Bad UTF-8 string for Log"},
      {"Log=" + std::string(262150, 'x') + "\n", "String exceeds maximum length"},
  };
  std::string path = at("global/config.d/common");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    writeFile(path, "Level=1\n" + c.content + "Level=2\n");
    ConfigStoreFile store(exeDir().c_str());
    try {
      store.loadAtPriority(kPriorityPreference, &group_);
      FAIL() << "no exception";
    } catch (const plat::Exception& e) {
      EXPECT_EQ(std::string(e.message()), "Error reading " + path + ": " + c.message);
    }
    EXPECT_EQ(level_.getValue(), 1);
  }
}

TEST_F(ConfigStoreTest, ANulByteInALineIsReportedWithTheFileAndTheLine) {
  using namespace std::string_literals;
  const std::string damaged = "Level=1\nLog=alice:d\0,bob:v\nFlag\n"s;
  const struct {
    const char* label;
    std::string path;
    int priority;
  } cases[] = {
      {"configuration file", at("global/config.d/common"), kPriorityPreference},
      {"policy file", at("exe/wyl/policy.d/") + kApp, kPriorityPolicy},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    writeFile(c.path, damaged);
    plat::LogCapture capture("*", 0);
    ConfigStoreFile store(exeDir().c_str());
    store.load(true, &group_);
    // The value as it has always been read, the lines after it as well.
    EXPECT_EQ(std::string(log_.getStringAt(c.priority).c_str()), "alice:d");
    EXPECT_TRUE(flag_.getValue());
    EXPECT_EQ(capture.texts(),
              std::vector<std::string>{c.path + ", line 2: a NUL byte; the line was read only up to it"});
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].source, "FileConfig");
    // Removed so the next case's file is the only damaged one.
    unlink(c.path.c_str());
  }

  // The user's settings file, read again before it is written.
  writeFile(settingsFile(), damaged);
  plat::LogCapture capture("FileConfig", 0);
  plat::SettingsMap map;
  ConfigStoreFile::readSettingsFile(settingsFile().c_str(), &map);
  EXPECT_STREQ(map.getValue("log"), "alice:d");
  EXPECT_EQ(capture.texts(),
            std::vector<std::string>{settingsFile() + ", line 2: a NUL byte; the line was read only up to it"});
}

TEST_F(ConfigStoreTest, ACarriageReturnInsideALineIsReportedWithTheFileAndTheLine) {
  // Line ends of another system: the lines are read as ever (the text after
  // a lone carriage return joins its line) and each such line is reported.
  const std::string damaged = "Flag\r\nLog=alice:d\rLevel=7\r\nLevel=3\r";
  const std::string path = at("global/config.d/common");
  writeFile(path, damaged);
  {
    plat::LogCapture capture("*", 0);
    ConfigStoreFile store(exeDir().c_str());
    store.load(true, &group_);
    EXPECT_EQ(std::string(log_.getStringAt(kPriorityPreference).c_str()), "alice:dLevel=7");
    EXPECT_EQ(level_.getValue(), 3);
    EXPECT_TRUE(flag_.getValue());
    EXPECT_EQ(capture.texts(), std::vector<std::string>{path + ", line 2: a carriage return inside the line; the "
                                                               "text after it was read as part of the same line"});
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].source, "FileConfig");
    EXPECT_EQ(capture.lines()[0].level, 0);
  }

  // The user's settings file, read again before it is written.
  writeFile(settingsFile(), damaged);
  plat::LogCapture capture("FileConfig", 0);
  plat::SettingsMap map;
  ConfigStoreFile::readSettingsFile(settingsFile().c_str(), &map);
  EXPECT_STREQ(map.getValue("log"), "alice:dLevel=7");
  EXPECT_EQ(capture.texts(), std::vector<std::string>{settingsFile() + ", line 2: a carriage return inside the "
                                                                       "line; the text after it was read as part "
                                                                       "of the same line"});
}

// 5000 lines followed by a 200000-character value; the last Level line holds 4999 % 1000 = 999,
// and the Flag line after the long value must still be read.
TEST_F(ConfigStoreTest, ReadsFilesLongerThanTheStreamBuffer) {
  std::string content;
  for (int i = 0; i < 5000; i++)
    content += "Level=" + std::to_string(i % 1000) + "\n";
  content += "Log=" + std::string(200000, 'y') + "\nFlag\n";
  std::string path = at("global/config.d/common");
  writeFile(path, content);
  ConfigStoreFile::readConfigFile(&group_, path.c_str(), 10);
  EXPECT_EQ(level_.getValue(), 999);
  EXPECT_EQ(strlen(log_.getValue()), 200000u);
  EXPECT_TRUE(flag_.getValue());
}

// The "Looking for" line is written at level 110 and "Reading" at 100, both naming the group; a
// missing file throws SystemException with ENOENT.
TEST_F(ConfigStoreTest, ReadConfigFileLogsWhatItReads) {
  plat::LogCapture capture("FileConfig", 110);
  std::string path = at("global/config.d/common");
  writeFile(path, "Level=1\n");
  ConfigStoreFile::readConfigFile(&group_, path.c_str(), 10);
  EXPECT_EQ(capture.texts(), (std::vector<std::string>{"Looking for Global config in " + path,
                                                       "Reading Global config from " + path}));
  EXPECT_EQ(capture.lines()[0].level, 110);
  EXPECT_EQ(capture.lines()[1].level, 100);
  try {
    ConfigStoreFile::readConfigFile(&group_, (path + ".none").c_str(), 10);
    FAIL() << "no exception";
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(e.error(), ENOENT);
  }
}

// ---------------------------------------------------------------------------
// The user settings file

TEST_F(ConfigStoreTest, SaveChangesWritesTheDifferencesInNameOrder) {
  plat::Configuration reference("Reference", nullptr);
  plat::IntParameter refLevel("Level", "x", 0, false, &reference, 0, 1000);
  plat::BoolParameter refFlag("Flag", "x", false, false, &reference);
  plat::ParameterAlias alias("Level");
  group_.addAlias("Lvl", &alias);
  writeFile(settingsFile(), "Zeta=keep\nLvl=3\nflag=0\n");
  ConfigStoreFile store(exeDir().c_str());

  store.saveChanges(&group_, &reference);  // nothing differs: untouched
  EXPECT_EQ(readFile(settingsFile()), "Zeta=keep\nLvl=3\nflag=0\n");

  level_.setInt(12, 10);
  flag_.setParam("1", 10);
  store.saveChanges(&group_, &reference);
  EXPECT_EQ(readFile(settingsFile()), "flag=1\nLevel=12\nZeta=keep\n");
  EXPECT_FALSE(exists(settingsFile() + ".tmp"));
}

// With no file and no differences nothing is created; the first difference creates the file.
TEST_F(ConfigStoreTest, SaveChangesCreatesAMissingFileOnlyWhenSomethingDiffers) {
  plat::Configuration reference("Reference", nullptr);
  plat::IntParameter refLevel("Level", "x", 0, false, &reference, 0, 1000);
  ConfigStoreFile store(exeDir().c_str());
  store.saveChanges(&group_, &reference);
  EXPECT_FALSE(exists(settingsFile()));
  EXPECT_FALSE(store.userSettingsExist());
  level_.setInt(3, 10);
  store.saveChanges(&group_, &reference);
  EXPECT_EQ(readFile(settingsFile()), "Level=3\n");
  EXPECT_TRUE(store.userSettingsExist());
}

// Removing a parameter when the file is absent creates none; saved values escape a newline as \n,
// and reading the file into a fresh group decodes it again.
TEST_F(ConfigStoreTest, SaveAndRemoveOneParameter) {
  ConfigStoreFile store(exeDir().c_str());
  store.removeParameter(&level_);
  EXPECT_FALSE(exists(settingsFile()));  // no file is created

  log_.setParam("line\none", 10);
  store.saveParameter(&log_);
  level_.setInt(5, 10);
  store.saveParameter(&level_);
  EXPECT_EQ(readFile(settingsFile()), "Level=5\nLog=line\\none\n");

  store.removeParameter(&log_);
  EXPECT_EQ(readFile(settingsFile()), "Level=5\n");
  // removeParameter rewrites the file even when the name was not in it.
  store.removeParameter(&log_);  // rewritten although nothing was removed
  EXPECT_EQ(readFile(settingsFile()), "Level=5\n");

  plat::Configuration fresh("Fresh", nullptr);
  plat::IntParameter freshLevel("Level", "x", 0, false, &fresh);
  plat::StringParameter freshLog("Log", "x", "", false, &fresh);
  store.saveParameter(&log_);
  ConfigStoreFile::readConfigFile(&fresh, settingsFile().c_str(), 10);
  EXPECT_EQ(freshLevel.getValue(), 5);
  EXPECT_STREQ(freshLog.getValue(), "line\none");
}

// addConfigFileDefault adds a name only when it is absent, compared without case, so "a" is
// ignored; saveConfigFileParam replaces the value under the existing spelling "A", and a null
// value writes a bare name.
TEST_F(ConfigStoreTest, ConfigFileParamAndDefault) {
  std::string path = at("user/other");
  ConfigStoreFile::addConfigFileDefault(path.c_str(), "A", "1", 0);
  ConfigStoreFile::addConfigFileDefault(path.c_str(), "a", "2", 0);
  EXPECT_EQ(readFile(path), "A=1\n");
  ConfigStoreFile::saveConfigFileParam(path.c_str(), "a", "3", 0);
  ConfigStoreFile::saveConfigFileParam(path.c_str(), "Bare", nullptr, 0);
  EXPECT_EQ(readFile(path), "A=3\nBare\n");
  plat::SettingsMap map;
  ConfigStoreFile::readSettingsFile(path.c_str(), &map);
  EXPECT_STREQ(map.getValue("a"), "3");
  EXPECT_TRUE(map.count("bare"));
}

// The map replaces the file's whole content; existing permission bits are kept unless kPrivate is
// passed, which removes group and other access.
TEST_F(ConfigStoreTest, WritingKeepsThePermissionBitsOrMakesPrivate) {
  std::string path = at("user/perm");
  writeFile(path, "A=1\n");
  chmod(path.c_str(), 0640);
  plat::SettingsMap map;
  map.set("B", "2");
  ConfigStoreFile::writeSettingsFile(path.c_str(), &map, 0);
  EXPECT_EQ(readFile(path), "B=2\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ConfigStoreFile::writeSettingsFile(path.c_str(), &map, plat::FilePtr::kPrivate);
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u);
}

// A missing directory makes the write throw without creating the directory.
TEST_F(ConfigStoreTest, FailedWriteLeavesNothingBehind) {
  std::string path = at("missing-dir/file");
  plat::SettingsMap map;
  map.set("A", "1");
  EXPECT_THROW(ConfigStoreFile::writeSettingsFile(path.c_str(), &map, 0), plat::SystemException);
  EXPECT_FALSE(exists(at("missing-dir")));
}

// Given the alias map, lines under an alias name are skipped, and keys are stored in lowercase.
TEST_F(ConfigStoreTest, ReadSettingsFileSkipsAliases) {
  writeFile(settingsFile(), "Lvl=3\nLevel=4\n");
  plat::ParameterAlias alias("Level");
  AliasMap aliases{{"lvl", &alias}};
  plat::SettingsMap map;
  ConfigStoreFile::readSettingsFile(settingsFile().c_str(), &map, &aliases);
  EXPECT_EQ(map.size(), 1u);
  EXPECT_STREQ(map.getValue("level"), "4");
}

}  // namespace
}  // namespace tdutil
