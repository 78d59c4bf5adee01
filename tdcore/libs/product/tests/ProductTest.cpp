// product::init runs once per process and changes the environment, so every
// case runs in a forked child: as the unprivileged account with HOME in a
// temporary folder, or as root in a private mount namespace where a temporary
// folder stands in for root's home.

#include "product/Product.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include "loc/Localize.h"
#include "os/AppInfo.h"
#include "plat/ConfigParameter.h"
#include "plat/ConfigStore.h"
#include "plat/Configuration.h"
#include "plat/LogDest.h"
#include "plat/LogDestFile.h"
#include "product/VersionInfo.h"
#include "product/tests/Sandbox.h"

namespace {

using product::testing::becomeNobody;
using product::testing::enterPrivateMounts;
using product::testing::expectChildOk;
using product::testing::giveToNobody;
using product::testing::makeTempDir;
using product::testing::removeTree;
using product::testing::rootHome;
using product::testing::runInChild;
using product::testing::writeFile;

// A parameter that only the configuration files in the tests set, so its value shows which file
// was applied.
plat::StringParameter testValue("ProductTestValue", "A value the configuration files set", "default");

std::string paramText(const char* name, int priority) {
  plat::ConfigParameter* p = plat::Configuration::global().getParam(name);
  // A missing parameter and a parameter without a value at that priority both give "<unset>",
  // which tests compare against.
  if (!p || !p->hasPriority(priority))
    return "<unset>";
  return p->getStringAt(priority).c_str();
}

int modeOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0)
    return -1;
  // Keeps the permission bits together with setuid, setgid and sticky; a failed stat gives -1, so
  // a missing directory never equals 0700.
  return static_cast<int>(st.st_mode & 07777);
}

// Each test gets a fresh temporary root with a home folder inside it, removed afterwards by the
// parent process.
class ProductInit : public ::testing::Test {
protected:
  void SetUp() override {
    root_ = makeTempDir("product-init");
    ASSERT_FALSE(root_.empty());
    home_ = root_ + "/home";
    ASSERT_EQ(mkdir(home_.c_str(), 0755), 0);
  }
  void TearDown() override { removeTree(root_); }

  // The child's environment: HOME, no profile variables.
  void prepareEnvironment() {
    // Profile variables set by whoever runs the tests would change the directories that init
    // derives.
    setenv("HOME", home_.c_str(), 1);
    unsetenv("WYL_PROFILE");
    unsetenv("WYL_CONFIG_PROFILE");
    unsetenv("WYL_PROFILE_DIR");
  }

  std::string root_;
  std::string home_;
};

// Expected directories relative to the base folder; an empty suffix means the base itself.
struct ProfileCase {
  const char* profile;        // WYL_PROFILE, null: unset
  const char* configProfile;  // WYL_CONFIG_PROFILE, null: unset
  const char* profileDir;     // after "$HOME/.wyl"
  const char* configDir;      // after "$HOME/.wyl"
};

TEST_F(ProductInit, ProfileDirectoriesFollowTheEnvironment) {
  // An empty variable counts as unset, the config profile defaults to the profile, and each '/' or
  // control character becomes '-', as in "a/b" to "a-b" and "x\001\177/" to "x---".
  const ProfileCase cases[] = {
      {nullptr, nullptr, "", ""},
      {"work", nullptr, "/profiles/work", "/profiles/work"},
      {"", nullptr, "", ""},
      {nullptr, "cfg", "", "/profiles/cfg"},
      {"", "", "", ""},
      {"a/b", "c/d", "/profiles/a-b", "/profiles/c-d"},
      {"x\001\177/", "", "/profiles/x---", "/profiles/x---"},
  };
  // As root, the home is handed to the unprivileged account so that the child can create the base
  // folder after dropping privileges; as another user this does nothing.
  giveToNobody(home_);
  for (const ProfileCase& c : cases) {
    std::string label = std::string(c.profile ? c.profile : "<unset>") + " / " +
                        (c.configProfile ? c.configProfile : "<unset>");
    std::string base = home_ + "/.wyl";
    // A new child per case, since init runs only once per process.
    expectChildOk(runInChild([&] {
                prepareEnvironment();
                if (c.profile)
                  setenv("WYL_PROFILE", c.profile, 1);
                if (c.configProfile)
                  setenv("WYL_CONFIG_PROFILE", c.configProfile, 1);
                ASSERT_TRUE(becomeNobody());
                product::init("/somewhere/else", "producttest", "producttest_app_name_r", nullptr, false, false);

                std::string profile = base + c.profileDir;
                std::string config = base + c.configDir;
                EXPECT_STREQ(product::getProfileBaseDir(), base.c_str());
                EXPECT_STREQ(product::getProfileDir(), profile.c_str());
                EXPECT_STREQ(product::getConfigProfileDir(), config.c_str());
                EXPECT_EQ(std::string(tdutil::getUserConfigDir()), config + "/config.d");
                EXPECT_EQ(std::string(tdutil::getUserSettingsFile()), config + "/config.d/producttest");
                // init exports the chosen profile directory to the environment.
                EXPECT_EQ(std::string(getenv("WYL_PROFILE_DIR")), profile);
                EXPECT_EQ(std::string(getenv("HOME")), home_) << "an ordinary user keeps HOME";
                // Every directory init creates is expected to be private to the user.
                for (const std::string& dir : {base, profile, config + "/config.d"})
                  EXPECT_EQ(modeOf(dir), 0700) << dir;
              }), label);
    // The parent removes the base folder so that the next case starts without one.
    removeTree(base);
  }
}

TEST_F(ProductInit, FixesIdentityDirectoriesAndDefaults) {
  giveToNobody(home_);
  expectChildOk(runInChild([&] {
              prepareEnvironment();
              ASSERT_TRUE(becomeNobody());
              product::init("/somewhere/else", "producttest", "producttest_app_name_r", nullptr, false, false);

              EXPECT_STREQ(os::getApp(false), "producttest");
              EXPECT_STREQ(os::getCompany(false), "Tandoro");
              EXPECT_STREQ(os::getPathComp(false), "wyl");
              EXPECT_STREQ(tdutil::getGlobalConfigDir(), "/etc/wyl");

              std::string exeDir = os::getExePathCached();
              exeDir.erase(exeDir.rfind('/'));
              const std::vector<std::string> dirs{home_ + "/.wyl", "/etc/wyl", exeDir + "/wyl"};
              // Search order: the user's base folder, the global configuration folder, then a
              // folder beside the executable.
              EXPECT_EQ(loc::Localize::instance().searchDirs(), dirs);

              // Defaults only: the log directory stays unexpanded for the file log.
              EXPECT_EQ(paramText("LogDir", 0), "$WYL_PROFILE_DIR");
              EXPECT_EQ(paramText("LogFile", 0), "producttest.log");
              EXPECT_EQ(paramText("Log", 0), "*:stderr:10");
              EXPECT_EQ(paramText("_ProductUri", 0), product::kProductUri);
              // Priority 0 here shows that only the default is set, with no preference or
              // command-line value over it.
              EXPECT_EQ(plat::Configuration::global().getParam("Log")->getPriority(), 0);
              EXPECT_NE(plat::LogDest::find("stderr"), nullptr);
              EXPECT_NE(plat::LogDest::find("file"), nullptr);

              // Nothing was set before init, so the version step's default applies to both texts.
              EXPECT_STREQ(product::productVersion.get(), "0.1");
              EXPECT_STREQ(product::productBuild.get(), "0.1");
            }));
}

TEST_F(ProductInit, WithoutANameTheExecutablesNameIsUsed) {
  giveToNobody(home_);
  expectChildOk(runInChild([&] {
              prepareEnvironment();
              ASSERT_TRUE(becomeNobody());
              // No application name is given, so the name comes from the running test executable,
              // not from the argv0 text.
              product::init("some/argv0.exe", nullptr, nullptr, "*:stderr:0", false, false);
              EXPECT_STREQ(os::getApp(false), "product_tests");
              EXPECT_EQ(paramText("LogFile", 0), "product_tests.log");
              EXPECT_EQ(paramText("Log", 0), "*:stderr:0") << "a given log specification is the default";
              EXPECT_EQ(std::string(tdutil::getUserSettingsFile()), home_ + "/.wyl/config.d/product_tests");
            }));
}

TEST_F(ProductInit, VersionTextsSetBeforeAreKept) {
  giveToNobody(home_);
  expectChildOk(runInChild([&] {
              prepareEnvironment();
              ASSERT_TRUE(becomeNobody());
              // Set before init, so the version step keeps it and copies it to the build.
              product::setProductText(product::productVersion, "7.19.0 (r13)");
              product::init("x", "producttest", nullptr, nullptr, false, false);
              EXPECT_STREQ(product::productVersion.get(), "7.19.0 (r13)");
              EXPECT_STREQ(product::productBuild.get(), "7.19.0 (r13)") << "the build defaults to the version";
            }));
}

TEST_F(ProductInit, AnExistingBaseDirectoryIsMadePrivate) {
  std::string base = home_ + "/.wyl";
  ASSERT_EQ(mkdir(base.c_str(), 0755), 0);
  // mkdir's mode is reduced by the umask; chmod makes the mode exactly 0755.
  chmod(base.c_str(), 0755);
  giveToNobody(home_);
  expectChildOk(runInChild([&] {
              prepareEnvironment();
              ASSERT_TRUE(becomeNobody());
              product::init("x", "producttest", nullptr, nullptr, false, false);
            }));
  // Checked by the parent after the child has ended.
  EXPECT_EQ(modeOf(base), 0700);
}

// The message of the plat::Exception that init throws, "" when none.
std::string initFailure() {
  try {
    product::init("x", "producttest", nullptr, nullptr, false, false);
  } catch (const plat::Exception& e) {
    return e.message();
  }
  return "";
}

TEST_F(ProductInit, AnOwnLinkIsFollowedButAnotherUsersLinkOrDirectoryIsRefusedUntouched) {
  // The user keeps the base directory elsewhere, behind a link of their own:
  // it is followed and the directory it names made private.
  const std::string kept = root_ + "/kept";
  ASSERT_EQ(mkdir(kept.c_str(), 0755), 0);
  chmod(kept.c_str(), 0755);
  // The link and its target are made by the test's own user, so the link counts as the user's own.
  ASSERT_EQ(symlink(kept.c_str(), (home_ + "/.wyl").c_str()), 0);
  giveToNobody(home_);
  // giveToNobody does not follow the link out of home, so the target folder is handed over
  // separately.
  giveToNobody(kept);
  expectChildOk(runInChild([&] {
              prepareEnvironment();
              ASSERT_TRUE(becomeNobody());
              EXPECT_EQ(initFailure(), "");
            }));
  EXPECT_EQ(modeOf(kept), 0700);
  EXPECT_TRUE(std::filesystem::is_directory(kept + "/config.d"));
  // Without root, the test cannot make a link owned by someone else, so the remaining cases are
  // skipped.
  if (geteuid() != 0)
    return;  // only root can plant a link that is not the user's

  // A link that somebody else put in its place, to a shared folder.
  const std::string victim = root_ + "/victim";
  ASSERT_EQ(mkdir(victim.c_str(), 0755), 0);
  chmod(victim.c_str(), 0755);
  writeFile(victim + "/keep", "kept");
  ASSERT_EQ(unlink((home_ + "/.wyl").c_str()), 0);
  // Made by root while home and target belong to the unprivileged account, so the link has a
  // different owner from the user who runs init.
  ASSERT_EQ(symlink(victim.c_str(), (home_ + "/.wyl").c_str()), 0);
  giveToNobody(victim);
  expectChildOk(runInChild([&] {
              prepareEnvironment();
              ASSERT_TRUE(becomeNobody());
              EXPECT_EQ(initFailure(), home_ + "/.wyl: refused: a symbolic link");
            }));
  // The refused target keeps its mode and holds only the file placed in it before.
  EXPECT_EQ(modeOf(victim), 0755);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(victim), std::filesystem::directory_iterator()), 1)
      << "nothing was made in it";

  // The last case needs root's home replaced inside a private mount namespace.
  if (!product::testing::privateMountsWork())
    return;
  // Root's base directory, made by another user: never taken over.
  const std::string fakeRootHome = root_ + "/roothome";
  ASSERT_EQ(mkdir(fakeRootHome.c_str(), 0700), 0);
  const std::string theirs = fakeRootHome + "/.wyl";
  ASSERT_EQ(mkdir(theirs.c_str(), 0755), 0);
  // World-writable and owned by the unprivileged account; the child stays root, so the folder
  // belongs to another user.
  chmod(theirs.c_str(), 0777);
  ASSERT_EQ(chown(theirs.c_str(), product::testing::kNobody, product::testing::kNobody), 0);
  const std::string realRootHome = rootHome();
  expectChildOk(runInChild([&] {
              prepareEnvironment();
              // The fake home is bind-mounted over root's real home, so init sees the planted
              // folder at the path from the account database.
              ASSERT_TRUE(enterPrivateMounts({{fakeRootHome, realRootHome}}));
              // The message names the path as the child sees it, that is, root's real home.
              EXPECT_EQ(initFailure(), realRootHome + "/.wyl: refused: owned by user 65534, not by user 0");
            }));
  struct stat st {};
  ASSERT_EQ(stat(theirs.c_str(), &st), 0);
  // Owner, mode and contents are checked afterwards to show that init changed nothing before
  // refusing.
  EXPECT_EQ(st.st_uid, product::testing::kNobody);
  EXPECT_EQ(st.st_mode & 07777, 0777u);
  EXPECT_FALSE(std::filesystem::exists(theirs + "/config.d"));
}

TEST_F(ProductInit, ConfigurationFilesApplyAtPreferencePriority) {
  // Preferences from the user's config.d, read only when asked for.
  writeFile(home_ + "/.wyl/config.d/common", "ProductTestValue=from common\nLog=*:stderr:0\n");
  writeFile(home_ + "/.wyl/config.d/producttest", "ProductTestValue=from the application's file\n");
  giveToNobody(home_);
  // With loading off, the same files must leave every value at its default.
  for (bool load : {true, false}) {
    expectChildOk(runInChild([&] {
                prepareEnvironment();
                ASSERT_TRUE(becomeNobody());
                product::init("x", "producttest", nullptr, nullptr, false, load);
                if (load) {
                  EXPECT_STREQ(testValue.getValue(), "from the application's file");
                  EXPECT_EQ(testValue.getPriority(), plat::kPriorityPreference);
                  EXPECT_EQ(paramText("Log", plat::kPriorityPreference), "*:stderr:0")
                      << "a preference overrides the default log specification";
                  // The preference sits at its own priority, so the default stays readable under
                  // it.
                  EXPECT_EQ(paramText("Log", 0), "*:stderr:10");
                } else {
                  EXPECT_STREQ(testValue.getValue(), "default");
                  EXPECT_EQ(paramText("Log", plat::kPriorityPreference), "<unset>");
                }
              }), load);
  }
}

TEST_F(ProductInit, FileLogIsActivatedOnlyWhenAsked) {
  giveToNobody(home_);
  for (bool fileLog : {true, false}) {
    expectChildOk(runInChild([&] {
                prepareEnvironment();
                ASSERT_TRUE(becomeNobody());
                product::init("x", "producttest", nullptr, nullptr, fileLog, false);
                // The file destination exists in both runs; only the file name tells whether it
                // was activated.
                auto* dest = dynamic_cast<plat::LogDestFile*>(plat::LogDest::find("file"));
                ASSERT_NE(dest, nullptr);
                plat::String name = dest->getFileName();
                if (fileLog)
                  EXPECT_EQ(std::string(name.c_str()), home_ + "/.wyl/producttest.log");
                else
                  EXPECT_EQ(name.get(), nullptr);
              }), fileLog);
  }
  // Neither child wrote any log message, so even the activated destination created no file.
  EXPECT_FALSE(std::filesystem::exists(home_ + "/.wyl/producttest.log")) << "nothing was logged to the file";
}

TEST_F(ProductInit, WithoutHomeTheAccountsHomeIsUsed) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to run as the unprivileged account, whose home does not exist";
  struct passwd* pw = getpwuid(product::testing::kNobody);
  ASSERT_NE(pw, nullptr);
  std::string accountHome = pw->pw_dir;
  // The test needs init to fail while creating the base folder, which cannot happen if that home
  // exists.
  if (access(accountHome.c_str(), F_OK) == 0)
    GTEST_SKIP() << "the unprivileged account's home exists here: " << accountHome;
  expectChildOk(runInChild([&] {
              prepareEnvironment();
              unsetenv("HOME");
              ASSERT_TRUE(becomeNobody());
              try {
                product::init("x", "producttest", nullptr, nullptr, false, false);
                ADD_FAILURE() << "a profile directory that cannot be created must fail";
              } catch (const plat::SystemException& e) {
                // Only the start of the message is compared: it names the mkDir of the base folder
                // under the account's home.
                EXPECT_EQ(std::string(e.message()).rfind("mkDir(" + accountHome + "/.wyl)", 0), 0u) << e.message();
              }
              // HOME is filled in from the account database even though init then fails.
              EXPECT_EQ(std::string(getenv("HOME")), accountHome);
            }));
}

TEST_F(ProductInit, RootTakesItsHomeFromTheAccountDatabase) {
  if (!product::testing::privateMountsWork())
    GTEST_SKIP() << "needs root and a private mount namespace";
  std::string fakeRootHome = root_ + "/roothome";
  ASSERT_EQ(mkdir(fakeRootHome.c_str(), 0700), 0);
  std::string realRootHome = rootHome();
  expectChildOk(runInChild([&] {
              prepareEnvironment();
              // The child stays root; the fake home is bound over root's home, so files init
              // creates land in the temporary folder.
              ASSERT_TRUE(enterPrivateMounts({{fakeRootHome, realRootHome}}));
              product::init("x", "producttest", nullptr, nullptr, true, false);
              // prepareEnvironment set HOME to the test home, but as root init replaces it with
              // the account's home.
              EXPECT_EQ(std::string(getenv("HOME")), realRootHome);
              EXPECT_EQ(std::string(product::getProfileBaseDir()), realRootHome + "/.wyl");
              EXPECT_EQ(paramText("LogDir", 0), "/var/log");
              auto* dest = dynamic_cast<plat::LogDestFile*>(plat::LogDest::find("file"));
              ASSERT_NE(dest, nullptr);
              EXPECT_STREQ(dest->getFileName().c_str(), "/var/log/producttest.log");
            }));
  // Seen from the parent through the source of the bind mount.
  EXPECT_TRUE(std::filesystem::is_directory(fakeRootHome + "/.wyl/config.d"));
  // Nothing was made under the HOME the child started with.
  EXPECT_FALSE(std::filesystem::exists(home_ + "/.wyl")) << "HOME was replaced before anything was created";
  // The file log was activated but nothing was written, so no file exists in the system log
  // folder.
  EXPECT_FALSE(std::filesystem::exists("/var/log/producttest.log"));
}

}  // namespace
