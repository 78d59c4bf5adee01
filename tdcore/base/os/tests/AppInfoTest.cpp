/*
 * Tests os::AppInfo: storing and clearing the application identity, display names with translation
 * and a plain form, the executable's own path, and the order in which findProgram searches. A
 * static initializer lets the test binary double as a helper program. Run with RDR_FIND_PROGRAM
 * set, it prints findProgram's answer and exits, so a test can run a copy of itself placed in
 * another directory and read its output.
 */
#include "os/AppInfo.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "loc/Localize.h"
#include "plat/Exception.h"

namespace {

// When the test binary runs as a probe (a copy placed next to other files),
// it prints what findProgram finds for the name in RDR_FIND_PROGRAM and exits
// before any test runs.
[[maybe_unused]] const bool probe = [] {
  // Runs during static initialization, before main and before any test; _exit ends the process
  // without running tests or static destructors.
  if (const char* name = getenv("RDR_FIND_PROGRAM")) {
    plat::String found = os::findProgram(name, false, true);
    printf("%s", found ? found.get() : "(null)");
    fflush(stdout);
    _exit(0);
  }
  return false;
}();

std::string realPath(const char* path) {
  char resolved[PATH_MAX];
  // An empty string when the path cannot be resolved.
  return realpath(path, resolved) ? resolved : "";
}

TEST(AppInfo, UnsetValuesAreEmptyOnRequestAndFatalOtherwise) {
  // The thread-safe style re-executes the binary for each death test, so this child starts with no
  // identity set, as the first check needs.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A fresh process: nothing has been set yet.
  EXPECT_EXIT(
      {
        bool ok = std::string(os::getApp(true)).empty() && !os::hasApp() && !os::isAppInfoComplete() &&
                  std::string(os::getAppDisplayName(true)).empty();
        exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // The expected text is matched as a regular expression, hence the escaped '|' signs.
  EXPECT_DEATH(os::getApp(false), "Assertion 'emptyIfUnset \\|\\| app' failed");
  EXPECT_DEATH(os::getGroup(false), "Assertion 'emptyIfUnset \\|\\| group' failed");
  EXPECT_DEATH(os::setAppInfo(nullptr, "c", "p", nullptr, nullptr), "Assertion 'app' failed");
}

TEST(AppInfo, StoresTheIdentity) {
  os::setAppInfo("wylpermissionscreator", "Tandoro", "wyl", nullptr, nullptr);
  EXPECT_TRUE(os::hasApp());
  EXPECT_TRUE(os::isAppInfoComplete());
  EXPECT_STREQ(os::getApp(false), "wylpermissionscreator");
  EXPECT_STREQ(os::getCompany(false), "Tandoro");
  EXPECT_STREQ(os::getPathComp(false), "wyl");
  EXPECT_STREQ(os::getAppDisplayName(false), "wylpermissionscreator");

  // Null clears; an equal text keeps the stored copy.
  const char* before = os::getApp(false);
  // Same app text as before: the pointer comparison below requires that the stored string is kept,
  // not replaced.
  os::setAppInfo("wylpermissionscreator", nullptr, "wyl", nullptr, nullptr);
  EXPECT_EQ(os::getApp(false), before);
  EXPECT_FALSE(os::isAppInfoComplete());
  EXPECT_STREQ(os::getCompany(true), "");
  // The dying child reaches this call with the company cleared, because it runs the test's earlier
  // steps first.
  EXPECT_DEATH(os::getCompany(false), "Assertion 'emptyIfUnset \\|\\| company' failed");

  os::setApp("other");
  EXPECT_STREQ(os::getApp(false), "other");
  os::setGroup("admins");
  EXPECT_STREQ(os::getGroup(false), "admins");
}

TEST(AppInfo, DisplayNamePrefersTheTranslatedKey) {
  // A translation registered for the key wins over the plain display name passed with it.
  // setAppDisplayName then replaces it, and with neither given the app name is used.
  loc::Localize::instance().add("en", "os_test_app_display_name", "Translated Tool");
  os::setAppInfo("tool", "Tandoro", "wyl", "os_test_app_display_name", "Plain Tool");
  EXPECT_STREQ(os::getAppDisplayName(false), "Translated Tool");
  os::setAppDisplayName("Plain Tool");
  EXPECT_STREQ(os::getAppDisplayName(false), "Plain Tool");
  os::setAppInfo("tool", "Tandoro", "wyl", nullptr, nullptr);
  EXPECT_STREQ(os::getAppDisplayName(false), "tool");
}

TEST(AppInfo, PlainDisplayNameDropsRegisteredSigns) {
  os::setAppInfo("tool", "Tandoro", "wyl", nullptr, "WYL\xC2\xAE Permissions\xC2\xAE Creator \xC3\xA9");
  // The plain form removes each "\xC2\xAE" sequence and keeps "\xC3\xA9"; the ordinary form keeps
  // both.
  EXPECT_STREQ(os::getAppDisplayNamePlain(false), "WYL Permissions Creator \xC3\xA9");
  EXPECT_STREQ(os::getAppDisplayName(false), "WYL\xC2\xAE Permissions\xC2\xAE Creator \xC3\xA9");
}

}  // namespace

namespace {

TEST(AppInfo, ExecutablePathIsCanonicalAndCached) {
  std::string expected = realPath("/proc/self/exe");
  EXPECT_EQ(std::string(os::getExePath().get()), expected);
  // Pointer equality: the cached path is the same string on every call.
  EXPECT_EQ(os::getExePathCached(), os::getExePathCached());
  EXPECT_EQ(std::string(os::findProgram(nullptr, true, false).get()), expected);
  os::setAppInfo("tool", "Tandoro", "wyl", nullptr, nullptr);
  std::string dir = expected.substr(0, expected.rfind('/'));
  // The executable's directory joined with the path component given to setAppInfo.
  EXPECT_EQ(std::string(os::getExeDirPathComp().get()), dir + "/wyl");
}

TEST(AppInfo, FindProgramFallsBackToPathAndReportsMissingPrograms) {
  plat::String sh = os::findProgram("sh", true, true);
  ASSERT_TRUE(sh);
  // The program found is returned in canonical form.
  EXPECT_EQ(std::string(sh.get()), realPath(sh.get()));
  EXPECT_FALSE(os::findProgram("sh", false, false));
  EXPECT_FALSE(os::findProgram("no-such-program-here", false, true));
  try {
    os::findProgram("no-such-program-here", true, true);
    FAIL() << "no exception";
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(e.error(), ENOENT);
    // rfind from position 0 checks that the message starts with this text.
    EXPECT_EQ(std::string(e.message()).rfind("no-such-program-here does not exist or is not executable", 0), 0u)
        << e.message();
  }
}

TEST(AppInfo, ProgramNextToTheExecutableWinsOverPath) {
  char tmpl[] = "/tmp/findprogXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = realPath(tmpl);
  std::string exeCopy = dir + "/probe";
  std::string self = realPath("/proc/self/exe");
  // A hard link keeps the copy cheap; when linking fails, the binary is copied with cp instead.
  if (link(self.c_str(), exeCopy.c_str()) != 0) {
    ASSERT_EQ(std::system(("cp '" + self + "' '" + exeCopy + "'").c_str()), 0);
  }
  mkdir((dir + "/elsewhere").c_str(), 0700);
  // Empty files created with mode 0755, one next to the copy and one in the directory that PATH
  // names, are enough for findProgram to report.
  for (std::string path : {dir + "/tool", dir + "/elsewhere/tool"}) {
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0755);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  // Only the elsewhere directory is on PATH, so finding dir/tool shows that the directory of the
  // executable is searched first.
  std::string command = "RDR_FIND_PROGRAM=tool PATH='" + dir + "/elsewhere' '" + exeCopy + "'";
  auto run = [](const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[512];
    while (p && fgets(buf, sizeof buf, p))
      out += buf;
    if (p)
      pclose(p);
    return out;
  };
  EXPECT_EQ(run(command), dir + "/tool");
  // Without the neighbour, PATH decides.
  unlink((dir + "/tool").c_str());
  EXPECT_EQ(run(command), dir + "/elsewhere/tool");
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
