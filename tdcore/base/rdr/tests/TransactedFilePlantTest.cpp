// Transacted writes by root to a name in a folder another user controls:
// what the user planted at the name is replaced, never followed, and gives
// root's new file neither its mode nor any set-id bit.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "plat/File.h"
#include "plat/FilePtr.h"
#include "plat/tests/PlantTestUtil.h"
#include "rdr/FileOutStream.h"

namespace transactedplant {

using planttest::AttackerFolder;
using planttest::Plant;

mode_t modeOf(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

mode_t umaskNow() {
  mode_t mask = umask(022);
  umask(mask);
  return mask;
}

TEST(TransactedFilePlanted, APlantedNameIsReplacedWithoutTakingItsMode) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root";
  for (Plant what : planttest::allPlants()) {
    for (int flags : {0, plat::FilePtr::kPrivate}) {
      SCOPED_TRACE(std::string(planttest::plantName(what)) + (flags ? ", private" : ""));
      AttackerFolder attacker;
      attacker.plant(what, "settings");
      std::string path = attacker.at("settings");
      int rc = planttest::inChildWithin(10, [&] {
        rdr::TransactedFileOutStream out(path.c_str(), flags);
        out.writeBytes("Mine=1\n", 7);
        out.commit();
        return 0;
      });
      EXPECT_EQ(rc, 0);
      struct stat st {};
      ASSERT_EQ(lstat(path.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_uid, 0u);
      EXPECT_EQ(st.st_nlink, 1u);
      mode_t made = (flags ? 0600 : 0664) & ~umaskNow();
      EXPECT_EQ(st.st_mode & 07777, made) << "the mode of the planted thing was taken";
      EXPECT_EQ(planttest::readText(path), "Mine=1\n");
      EXPECT_TRUE(attacker.victimIntact());
      if (what == Plant::kSymlinkToTheirs) {
        EXPECT_TRUE(attacker.theirFileIntact(attacker.theirFile()));
      }
    }
  }
}

// The caller's own target gives its permission bits, but never a set-user-id,
// set-group-id or sticky bit; a hard-linked one of its own gives nothing.
TEST(TransactedFilePlanted, OnlyPermissionBitsOfTheCallersOwnFileAreKept) {
  char tmpl[] = "/tmp/td-transacted-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  struct Case {
    mode_t target;
    bool hardLinked;
    mode_t expected;  // 0: the new file's own mode
  };
  const Case cases[] = {
      {0640, false, 0640},
      {04755, false, 0755},
      {02770, false, 0770},
      {01644, false, 0644},
      {0640, true, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string path = dir + "/file" + std::to_string(n++);
    SCOPED_TRACE(path);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    // Set-group-id needs the file's group among the caller's: the caller's own.
    ASSERT_EQ(chmod(path.c_str(), c.target), 0);
    if (c.hardLinked) {
      ASSERT_EQ(link(path.c_str(), (path + ".other").c_str()), 0);
    }
    {
      rdr::TransactedFileOutStream out(path.c_str());
      out.writeBytes("x", 1);
      out.commit();
    }
    mode_t expected = c.expected ? c.expected : (0664 & ~umaskNow());
    EXPECT_EQ(modeOf(path) & 07777, expected);
  }
  std::string cmd = "rm -rf '" + dir + "'";
  EXPECT_EQ(system(cmd.c_str()), 0);
}

// What took the temporary file's name after it was written (here a link to
// another file) never becomes the target, and is not removed.
TEST(TransactedFilePlanted, ATemporaryFileReplacedBeforeTheCommitIsRefused) {
  char tmpl[] = "/tmp/td-transacted-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::string path = dir + "/settings";
  std::string other = dir + "/other";
  {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_EQ(write(fd, "old\n", 4), 4);
    close(fd);
    fd = open(other.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    close(fd);
  }
  {
    rdr::TransactedFileOutStream out(path.c_str());
    out.writeBytes("new\n", 4);
    std::string staged = dir + "/staged";
    ASSERT_EQ(symlink(other.c_str(), staged.c_str()), 0);
    ASSERT_EQ(rename(staged.c_str(), out.tmpPath()), 0);
    try {
      out.commit();
      ADD_FAILURE() << "the replaced temporary file was committed";
    } catch (const plat::PathRefused& e) {
      EXPECT_EQ(std::string(e.message()), path + ".tmp: refused: replaced since it was written");
    }
  }
  EXPECT_EQ(planttest::readText(path), "old\n");
  EXPECT_TRUE(S_ISLNK(modeOf(path + ".tmp"))) << "what took the name stays";
  std::string cmd = "rm -rf '" + dir + "'";
  EXPECT_EQ(system(cmd.c_str()), 0);
}

}  // namespace transactedplant
