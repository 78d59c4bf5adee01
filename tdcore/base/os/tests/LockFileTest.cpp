/*
 * Checks os::LockFile and the descriptor-closing helpers. A lock writes the holder's pid, or the
 * given text, with mode 0644, or 0600 in private mode. It holds a POSIX lock that another process
 * sees, and removes its file on release unless the file was replaced at its path or detached. Open
 * failures name the path. POSIX record locks belong to the process, so every check that needs a
 * second holder runs in testutil::inChild. Each test gets its own mkdtemp folder, which TearDown
 * deletes.
 */
#include "os/LockFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "ChildTestUtil.h"
#include "plat/Exception.h"

namespace {

class LockFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/lockfile-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  // The single quotes keep the mkdtemp path as one shell word for rm -rf.
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string path(const char* name) const { return dir_ + "/" + name; }

  static std::string readFile(const std::string& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // pread at offset 0 reads at most 64 bytes without moving the descriptor's offset and without
  // opening the file again, which would drop the lock.
  static std::string readFd(int fd) {
    char buf[64];
    ssize_t n = pread(fd, buf, sizeof buf, 0);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
  }

  static bool exists(const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0;
  }

  std::string dir_;
};

TEST_F(LockFileTest, PidFileHoldsPidAndSecondProcessIsRefused) {
  std::string p = path("app.pid");
  {
    os::LockFile lock(p.c_str());
    ASSERT_TRUE(lock.locked());
    // Opening and closing the file in this process would drop its POSIX lock,
    // so read through the locked descriptor.
    EXPECT_EQ(readFd(lock.fd()), std::to_string(getpid()) + "\n");
    struct stat st {};
    ASSERT_EQ(stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);

    // The child's LockFile must come back unlocked because the parent holds the lock. The child
    // returns 1 if it got the lock anyway.
    int status = testutil::inChild([&] {
      os::LockFile other(p.c_str());
      return other.locked() ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFd(lock.fd()), std::to_string(getpid()) + "\n") << "the refused process left the file alone";

    // Test mode from another process sees the lock.
    status = testutil::inChild([&] {
      // Test mode, the third argument, reports locked when another process holds the lock, and it
      // takes nothing itself.
      os::LockFile test(p.c_str(), nullptr, true, false);
      return test.locked() ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
  }
  EXPECT_FALSE(exists(p)) << "released lock removes its file";
}

TEST_F(LockFileTest, TestModeOnMissingOrUnlockedFileFindsNoHolder) {
  os::LockFile missing(path("none").c_str(), nullptr, true, false);
  EXPECT_FALSE(missing.locked());

  std::string p = path("plain");
  std::ofstream(p) << "x";
  {
    os::LockFile test(p.c_str(), nullptr, true, false);
    EXPECT_FALSE(test.locked());
  }
  EXPECT_TRUE(exists(p)) << "test mode never removes the file";
}

TEST_F(LockFileTest, PrivateModeIsOwnerOnly) {
  std::string p = path("private");
  // The fourth argument selects private mode, giving 0600 instead of the 0644 checked above.
  os::LockFile lock(p.c_str(), "secret", false, true);
  ASSERT_TRUE(lock.locked());
  struct stat st {};
  ASSERT_EQ(stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(readFile(p), "secret");
}

TEST_F(LockFileTest, RemovesRenamedFileButNotAReplacement) {
  // A lock file renamed while held is still removed on release. When a new file appears at the old
  // path after the rename, that new file stays and the moved one goes.
  std::string p = path("a.lock");
  {
    os::LockFile lock(p.c_str(), "1", false, false);
    ASSERT_TRUE(lock.locked());
    ASSERT_EQ(rename(p.c_str(), path("b.lock").c_str()), 0);
  }
  EXPECT_FALSE(exists(path("b.lock")));

  {
    os::LockFile lock(p.c_str(), "1", false, false);
    ASSERT_TRUE(lock.locked());
    ASSERT_EQ(rename(p.c_str(), path("moved").c_str()), 0);
    std::ofstream(p) << "someone else";
  }
  EXPECT_TRUE(exists(p)) << "a different file at the old path stays";
  EXPECT_FALSE(exists(path("moved")));
}

TEST_F(LockFileTest, DetachKeepsFileAndReleasesLock) {
  std::string p = path("d.lock");
  {
    os::LockFile lock(p.c_str(), "1", false, false);
    // detach gives up the lock but keeps the file, so a new LockFile at the same path can lock it
    // again.
    lock.detach();
    EXPECT_FALSE(lock.locked());
  }
  EXPECT_TRUE(exists(p));
  os::LockFile again(p.c_str(), "2", false, false);
  EXPECT_TRUE(again.locked());
}

TEST_F(LockFileTest, OpenFailureThrowsWithPath) {
  std::string p = path("no/such/dir/x.lock");
  try {
    os::LockFile lock(p.c_str(), "1", false, false);
    FAIL();
  } catch (const plat::SystemException& e) {
    // The message starts with "open(" followed by the path, and the error number stays ENOENT.
    EXPECT_EQ(std::string(e.message()).rfind("open(" + p + "): ", 0), 0u) << e.message();
    EXPECT_EQ(e.error(), ENOENT);
  }
}

// F_GETFD fails on a descriptor that is not open.
bool isOpen(int fd) { return fcntl(fd, F_GETFD) >= 0; }

TEST(CloseFds, FromKeepsStandardDescriptors) {
  // This runs in a child, so closing descriptors does not touch the test process. dup2 of stdin
  // fills 3 to 9, and the return code 10 marks a failed setup.
  int status = testutil::inChild([] {
    for (int fd = 3; fd < 10; fd++)
      if (dup2(0, fd) < 0)
        return 10;
    os::closeFdsFrom(3);
    if (!isOpen(0) || !isOpen(1) || !isOpen(2))
      return 1;
    for (int fd = 3; fd < 10; fd++)
      if (isOpen(fd))
        return 2;
    return 0;
  });
  EXPECT_EQ(status, 0);
}

TEST(CloseFds, ExceptKeepsTheNamedOnes) {
  int status = testutil::inChild([] {
    for (int fd = 3; fd < 12; fd++)
      if (dup2(0, fd) < 0)
        return 10;
    // Everything from 3 upward is closed except 5 and 7, and 2 stays open because it lies below
    // the start.
    os::closeFdsExcept(3, {5, 7});
    if (!isOpen(5) || !isOpen(7) || !isOpen(2))
      return 1;
    for (int fd : {3, 4, 6, 8, 9, 10, 11})
      if (isOpen(fd))
        return 2;
    return 0;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
