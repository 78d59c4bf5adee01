/*
 * Tests the environment helpers: setting and unsetting variables, clearing the whole environment,
 * hiding a value for a scope, and the short host name. Clearing and changing the host name are
 * done in forked children, so the test process keeps its own state.
 */
#include "os/Environment.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

// Declared to check that clearEnv leaves the environment array with no entries.
extern char** environ;

namespace {

TEST(Environment, SetsAndUnsetsVariables) {
  os::setEnv("RDR_TEST_VAR", "one");
  EXPECT_STREQ(getenv("RDR_TEST_VAR"), "one");
  os::setEnv("RDR_TEST_VAR", "two");
  EXPECT_STREQ(getenv("RDR_TEST_VAR"), "two");
  EXPECT_EQ(os::unsetEnv("RDR_TEST_VAR"), 0);
  EXPECT_EQ(getenv("RDR_TEST_VAR"), nullptr);
}

TEST(Environment, ClearEnvEmptiesTheEnvironment) {
  // Clearing is done in a child so other tests keep PATH and the rest of the environment.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("RDR_TEST_VAR", "x", 1);
    os::clearEnv();
    bool ok = getenv("RDR_TEST_VAR") == nullptr && getenv("PATH") == nullptr && environ[0] == nullptr;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Environment, HiderMakesAVariableReadEmptyForItsLifetime) {
  os::setEnv("RDR_HIDDEN", "secret");
  {
    // While the hider lives the variable still exists, but its value is empty.
    os::EnvValueHider hider("RDR_HIDDEN");
    ASSERT_NE(getenv("RDR_HIDDEN"), nullptr);
    EXPECT_STREQ(getenv("RDR_HIDDEN"), "");
  }
  EXPECT_STREQ(getenv("RDR_HIDDEN"), "secret");

  // A variable replaced in the meantime is left alone.
  {
    // The hider restores the old value only when the variable still holds what it set; a value set
    // in the meantime stays.
    os::EnvValueHider hider("RDR_HIDDEN");
    os::setEnv("RDR_HIDDEN", "new");
  }
  EXPECT_STREQ(getenv("RDR_HIDDEN"), "new");
  os::unsetEnv("RDR_HIDDEN");

  // An unset variable stays unset.
  { os::EnvValueHider hider("RDR_NEVER_SET"); }
  EXPECT_EQ(getenv("RDR_NEVER_SET"), nullptr);
}

TEST(Environment, ShortHostNameIsTheFirstLabel) {
  // The array is zeroed and one byte longer than gethostname is allowed to fill, so the name
  // always ends in a terminator.
  char full[257] = "";
  ASSERT_EQ(gethostname(full, 256), 0);
  std::string expected(full);
  // Everything before the first dot: "host.lan" gives "host", and a name with no dot is kept
  // whole.
  expected = expected.substr(0, expected.find('.'));
  EXPECT_EQ(std::string(os::getShortHostName().get()), expected);

  // A dotted name in a private UTS namespace (needs privileges; CI runs as root).
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Exit code 2 means the namespace or host name could not be set, and the parent turns that
    // into a skip.
    if (unshare(CLONE_NEWUTS) != 0)
      _exit(2);
    const char name[] = "alpha.example.org";
    if (sethostname(name, strlen(name)) != 0)
      _exit(2);
    _exit(strcmp(os::getShortHostName().get(), "alpha") == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2)
    GTEST_SKIP() << "no permission for a private UTS namespace";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
