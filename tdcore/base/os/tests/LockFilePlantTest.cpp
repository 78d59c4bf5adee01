// Lock files made by root in a folder another user controls: whatever that
// user plants at the lock's name is refused and left as it is, and no file of
// root's is truncated, written or given another mode through it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "ChildTestUtil.h"
#include "os/LockFile.h"
#include "plat/File.h"
#include "plat/tests/PlantTestUtil.h"

namespace lockfileplant {

using planttest::AttackerFolder;
using planttest::Plant;

// The error number of the plat::PathRefused that fn throws, 0 when it throws
// nothing, -1 for any other exception.
template <typename F>
int refusal(F fn, std::string* message = nullptr) {
  try {
    fn();
  } catch (const plat::PathRefused& e) {
    if (message)
      *message = e.message();
    return e.error();
  } catch (...) {
    return -1;
  }
  return 0;
}

using planttest::PlantCase;

TEST(LockFilePlanted, RootRefusesWhatAnotherUserPlantedAtTheLockName) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root";
  for (const PlantCase& c : planttest::refusedPlants()) {
    SCOPED_TRACE(planttest::plantName(c.what));
    AttackerFolder attacker;
    attacker.plant(c.what, "app.pid");
    std::string path = attacker.at("app.pid");
    // In a child within a time limit: an open that blocked on the FIFO
    // would show as a failure, not as a stuck test.
    int rc = planttest::inChildWithin(10, [&] {
      std::string message;
      int error = refusal([&] { os::LockFile lock(path.c_str()); }, &message);
      if (error != c.error)
        return 1;
      return message == path + ": refused: " + c.reason ? 0 : 2;
    });
    EXPECT_EQ(rc, 0) << "the pid file was not refused as " << c.reason;
    EXPECT_TRUE(attacker.plantIntact(c.what, "app.pid"));
    EXPECT_TRUE(attacker.victimIntact());
  }
}

TEST(LockFilePlanted, TestModeNeitherFollowsALinkNorBlocksOnAFifo) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root";
  for (Plant what : {Plant::kSymlinkToVictim, Plant::kFifo}) {
    SCOPED_TRACE(planttest::plantName(what));
    AttackerFolder attacker;
    attacker.plant(what, "app.lock");
    std::string path = attacker.at("app.lock");
    int rc = planttest::inChildWithin(10, [&] {
      int error = refusal([&] { os::LockFile test(path.c_str(), nullptr, true, false); });
      return error == (what == Plant::kFifo ? EINVAL : ELOOP) ? 0 : 1;
    });
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(attacker.plantIntact(what, "app.lock"));
  }
}

// The attacker flips the name between a symbolic link to root's file, a hard
// link to it and nothing while root makes and drops pid files there: every
// lock is either a fresh file of root's own or refused, and root's file
// keeps its mode, owner and text.
TEST(LockFilePlanted, RootFileSurvivesANameFlippedInALoop) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root";
  AttackerFolder attacker;
  std::string path = attacker.at("app.pid");
  int made = 0;
  int refused = 0;
  int intoRootsFile = 0;
  {
    planttest::NameFlipper flipper(attacker, "app.pid");
    for (int i = 0; i < 400; i++) {
      try {
        os::LockFile lock(path.c_str());
        if (lock.locked()) {
          struct stat st {};
          ASSERT_EQ(fstat(lock.fd(), &st), 0);
          if (st.st_ino == attacker.victimIno())
            intoRootsFile++;
          made++;
        }
      } catch (const plat::PathRefused&) {
        refused++;
      } catch (const plat::SystemException&) {
        // The name changed under the open itself (ENOENT, EEXIST): nothing
        // was touched.
      }
    }
  }
  EXPECT_EQ(intoRootsFile, 0) << "locks taken on root's file through the planted name";
  EXPECT_TRUE(attacker.victimIntact());
  EXPECT_GT(made, 0) << "no lock was ever made: the test proves nothing";
  RecordProperty("made", made);
  RecordProperty("refused", refused);
}

TEST(LockFilePlanted, ALinkOfTheCallersOwnIsRefusedToo) {
  testutil::TempDir dir;
  std::string target = dir.file("target");
  testutil::writeFile(target, "kept", 0600);
  std::string link = dir.file("app.pid");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_EQ(refusal([&] { os::LockFile lock(link.c_str()); }), ELOOP);
  EXPECT_EQ(testutil::readFile(target), "kept");
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(LockFilePlanted, AnOwnStaleLockFileIsTakenOverAndRewritten) {
  testutil::TempDir dir;
  std::string path = dir.file("app.pid");
  testutil::writeFile(path, "a much longer stale content\n", 0600);
  {
    os::LockFile lock(path.c_str());
    ASSERT_TRUE(lock.locked());
    char buf[64] = {};
    ssize_t n = pread(lock.fd(), buf, sizeof buf - 1, 0);
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0u), std::to_string(getpid()) + "\n");
    struct stat st {};
    ASSERT_EQ(fstat(lock.fd(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
  }
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

}  // namespace lockfileplant
