// A child's output redirected to a file by name: a new file, a file of the
// caller's own (truncated or appended to) or a character device; whatever
// another user planted at the name is refused before anything is written.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "ChildTestUtil.h"
#include "os/LaunchProcess.h"
#include "plat/File.h"
#include "plat/tests/PlantTestUtil.h"

namespace launchredirect {

using os::LaunchProcess;
using planttest::AttackerFolder;
using planttest::Plant;

using planttest::PlantCase;

TEST(LaunchProcessRedirect, RootRefusesWhatAnotherUserPlantedAtTheOutputName) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root";
  for (const PlantCase& c : planttest::refusedPlants()) {
    for (bool append : {false, true}) {
      SCOPED_TRACE(std::string(planttest::plantName(c.what)) + (append ? ", appending" : ", truncating"));
      AttackerFolder attacker;
      attacker.plant(c.what, "out.log");
      std::string path = attacker.at("out.log");
      // In a child within a time limit: an open that blocked on the FIFO
      // shows as a failure, not as a stuck test.
      int rc = planttest::inChildWithin(10, [&] {
        try {
          LaunchProcess process(testutil::shell("echo written"));
          process.redirectStdoutToFile(path.c_str(), append);
          process.launch();
          process.wait(nullptr, -1);
        } catch (const plat::PathRefused& e) {
          return e.error() == c.error ? 0 : 1;
        }
        return 2;
      });
      EXPECT_EQ(rc, 0);
      EXPECT_TRUE(attacker.plantIntact(c.what, "out.log"));
      EXPECT_TRUE(attacker.victimIntact());
    }
  }
}

TEST(LaunchProcessRedirect, AnOwnFileIsTruncatedOrAppendedToAndADeviceTakenAsItIs) {
  testutil::TempDir dir;
  std::string path = dir.file("out");
  testutil::writeFile(path, "a long earlier text that must go\n", 0640);
  {
    LaunchProcess process(testutil::shell("echo new"));
    process.redirectStdoutToFile(path.c_str(), false);
    process.launch();
    process.wait(nullptr, -1);
  }
  EXPECT_EQ(testutil::readFile(path), "new\n");
  {
    LaunchProcess process(testutil::shell("echo more >&2"));
    process.redirectStdoutToFile(path.c_str(), true);
    process.launch();
    process.wait(nullptr, -1);
  }
  EXPECT_EQ(testutil::readFile(path), "new\nmore\n");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "an existing file keeps its mode";

  LaunchProcess quiet(testutil::shell("echo gone"));
  quiet.redirectStdoutToFile("/dev/null", false);
  quiet.launch();
  int status = -1;
  quiet.wait(&status, -1);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(LaunchProcessRedirect, ALinkOfTheCallersOwnIsRefusedAndItsTargetKept) {
  testutil::TempDir dir;
  std::string target = dir.file("target");
  testutil::writeFile(target, "kept", 0600);
  std::string link = dir.file("out");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  LaunchProcess process(testutil::shell("echo written"));
  std::string message;
  try {
    process.redirectStdoutToFile(link.c_str(), false);
    ADD_FAILURE() << "the link was followed";
  } catch (const plat::PathRefused& e) {
    EXPECT_EQ(e.error(), ELOOP);
    message = e.message();
  }
  EXPECT_EQ(message, link + ": refused: a symbolic link");
  EXPECT_EQ(testutil::readFile(target), "kept");
}

}  // namespace launchredirect
