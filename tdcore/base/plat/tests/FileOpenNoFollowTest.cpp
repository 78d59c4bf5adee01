// Opening a path without following a final link, checked with fstat.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "PlatTestUtil.h"
#include "plat/Exception.h"
#include "plat/File.h"

namespace {

using plat::FileCheck;
using plattest::writeFile;

// Each test gets a fresh temporary folder holding a plain file, a file with two names, a folder, a
// FIFO, and links to the file, to the folder and to a name that does not exist.
class FileOpenNoFollowTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/opennofollow.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    writeFile(at("file"), "content");
    writeFile(at("linked"), "content");
    // "second-name" is a hard link, so both it and "linked" have a link count of 2.
    ASSERT_EQ(link(at("linked").c_str(), at("second-name").c_str()), 0);
    ASSERT_EQ(mkdir(at("dir").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(at("fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink(at("file").c_str(), at("link").c_str()), 0);
    ASSERT_EQ(symlink(at("dir").c_str(), at("dirlink").c_str()), 0);
    // "nowhere" is never created; the test later checks that no open made it through "dangling".
    ASSERT_EQ(symlink(at("nowhere").c_str(), at("dangling").c_str()), 0);
  }
  void TearDown() override { plat::tryRmDir(dir_.c_str(), true); }
  std::string at(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
};

// Builds a FileCheck for a kind, with no single-link demand and any owner unless told otherwise.
FileCheck check(FileCheck::Kind kind, bool singleLink = false, uid_t owner = FileCheck::kAnyOwner) {
  FileCheck c;
  c.kind = kind;
  c.owner = owner;
  c.singleLink = singleLink;
  return c;
}

TEST_F(FileOpenNoFollowTest, OpensWhatPassesTheCheckAndRefusesTheRest) {
  using Kind = FileCheck::Kind;
  struct Case {
    const char* name;
    int flags;
    FileCheck check;
    int error;           // 0: opened
    const char* reason;  // the refusal, or null for a plain failure (-1 and errno)
  };
  // A refusal throws PathRefused with an error number and a reason; a plain failure returns -1 and
  // sets errno. Cases with a null reason and an error other than EPERM are plain failures.
  const Case cases[] = {
      {"file", O_RDONLY, check(Kind::kRegular, true, geteuid()), 0, nullptr},
      {"file", O_WRONLY, check(Kind::kAny), 0, nullptr},
      {"dir", O_RDONLY, check(Kind::kDirectory, true), 0, nullptr},
      {"dir/", O_RDONLY, check(Kind::kDirectory), 0, nullptr},
      {"fifo", O_RDONLY, check(Kind::kAny), 0, nullptr},
      {"linked", O_RDONLY, check(Kind::kAny), 0, nullptr},
      {"link", O_RDONLY, check(Kind::kAny), ELOOP, "a symbolic link"},
      {"link", O_WRONLY | O_CREAT, check(Kind::kRegular), ELOOP, "a symbolic link"},
      {"dangling", O_WRONLY | O_CREAT, check(Kind::kRegular), ELOOP, "a symbolic link"},
      {"dirlink", O_RDONLY, check(Kind::kDirectory), ELOOP, "a symbolic link"},
      {"dirlink/", O_RDONLY, check(Kind::kDirectory), ELOOP, "a symbolic link"},
      {"file", O_RDONLY, check(Kind::kDirectory), ENOTDIR, "not a directory"},
      {"dir", O_RDONLY, check(Kind::kRegular), EINVAL, "not a regular file"},
      {"dir", O_WRONLY, check(Kind::kRegular), EINVAL, "not a regular file"},
      // A FIFO without a reader neither blocks nor is taken for a file.
      {"fifo", O_WRONLY, check(Kind::kRegular), EINVAL, "not a regular file"},
      {"fifo", O_RDONLY, check(Kind::kRegular), EINVAL, "not a regular file"},
      {"linked", O_RDONLY, check(Kind::kRegular, true), EMLINK, "a file with 2 links"},
      {"second-name", O_WRONLY, check(Kind::kAny, true), EMLINK, "a file with 2 links"},
      {"file", O_RDONLY, check(Kind::kAny, false, geteuid() + 1), EPERM, nullptr},
      {"missing", O_RDONLY, check(Kind::kAny), ENOENT, nullptr},
      {"file", O_WRONLY | O_CREAT | O_EXCL, check(Kind::kRegular), EEXIST, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(c.flags));
    const std::string path = at(c.name);
    int fd = -1;
    try {
      // errno is reset so that the message after a failed open shows this call's error, not a
      // stale one.
      errno = 0;
      fd = plat::fileOpenNoFollow(AT_FDCWD, path, c.flags, c.check);
      if (c.error == 0) {
        EXPECT_GE(fd, 0) << strerror(errno);
        // Every descriptor that is opened must carry close-on-exec.
        EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
      } else if (c.reason || c.error == EPERM) {
        ADD_FAILURE() << "not refused";
      } else {
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(errno, c.error);
      }
    } catch (const plat::PathRefused& e) {
      EXPECT_EQ(e.error(), c.error) << e.message();
      if (c.reason)
        EXPECT_EQ(std::string(e.message()), path + ": refused: " + c.reason);
      else
        EXPECT_EQ(std::string(e.message()).rfind(path + ": refused: owned by user ", 0), 0u) << e.message();
    }
    if (fd >= 0)
      close(fd);
  }
  // Nothing was created through the links or truncated.
  EXPECT_FALSE(plat::fileExists(at("nowhere")));
  // "file" keeps its text: no case truncates it, and the O_CREAT|O_EXCL case fails with EEXIST.
  EXPECT_EQ(plattest::readFile(at("file")), "content");
}

TEST_F(FileOpenNoFollowTest, CreatesRelativeToADirectoryDescriptor) {
  int dirFd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dirFd, 0);
  // The name is resolved relative to dirFd and the file is created with the given mode 0640.
  int fd = plat::fileOpenNoFollow(dirFd, "new", O_WRONLY | O_CREAT | O_EXCL,
                                  check(FileCheck::Kind::kRegular, true, geteuid()), 0640);
  ASSERT_GE(fd, 0);
  struct stat st;
  ASSERT_EQ(fstat(fd, &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // umask can only be read by setting it, so the old mask is put straight back.
  const mode_t mask = umask(0);
  umask(mask);
  // For example, with a mask of 022 the file mode is 0640 & ~022 = 0640.
  EXPECT_EQ(st.st_mode & 0777, 0640u & ~mask);
  close(fd);
  EXPECT_TRUE(plat::fileExists(at("new")));
  // The check alone, on a descriptor that is open already.
  fd = open(at("linked").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // fileCheckFd applies the same check to a descriptor opened elsewhere; "linked" has two links,
  // so only the single-link check refuses it.
  EXPECT_THROW(plat::fileCheckFd(fd, "linked", check(FileCheck::Kind::kRegular, true)), plat::PathRefused);
  EXPECT_NO_THROW(plat::fileCheckFd(fd, "linked", check(FileCheck::Kind::kRegular)));
  close(fd);
  close(dirFd);
}

}  // namespace
