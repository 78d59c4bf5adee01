// plat::fileTryOpenOwnRegular: the open that a planted name cannot redirect.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "plat/File.h"
#include "plat/tests/PlantTestUtil.h"

namespace openownregular {

// A folder of the test's own with a file "own" (text "old text", mode 0640).
class OpenOwnRegular : public ::testing::Test {
protected:
  // Creates the folder and the file "own", then sets its mode explicitly, because the mode given
  // at creation is reduced by the umask.
  void SetUp() override {
    char tmpl[] = "/tmp/td-openown-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    int fd = open(at("own").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "old text", 8), 8);
    close(fd);
    ASSERT_EQ(chmod(at("own").c_str(), 0640), 0);
  }
  void TearDown() override {
    // rm -rf also removes the FIFO, socket and folder that the tests leave behind.
    std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  std::string at(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
};

// The outcome of one open: the descriptor's file text, or the refusal.
struct Outcome {
  int fd = -1;
  int openError = 0;     // the failed open's errno
  int refusal = 0;       // PathRefused's error number
  std::string message;  // PathRefused's message
};

// Opens with mode 0600 for new files; a refusal is caught and recorded, and a -1 return records
// errno right away, before any other call can change it.
Outcome openIt(const std::string& path, int flags, int allow = 0) {
  Outcome out;
  try {
    out.fd = plat::fileTryOpenOwnRegular(path, flags, 0600, allow);
    if (out.fd < 0)
      out.openError = errno;
  } catch (const plat::PathRefused& e) {
    out.refusal = e.error();
    out.message = e.message();
  }
  return out;
}

TEST_F(OpenOwnRegular, RefusesEverythingButAnOwnRegularFileWithOneLink) {
  ASSERT_EQ(symlink(at("own").c_str(), at("link").c_str()), 0);
  // "own" now has two links as well, so any case that truncated before refusing would show in its
  // text afterwards.
  ASSERT_EQ(link(at("own").c_str(), at("hard").c_str()), 0);
  ASSERT_EQ(mkfifo(at("fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(at("dir").c_str(), 0700), 0);
  {
    // bind() leaves a socket file at the path, which stays on disk after the socket is closed.
    int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string sockPath = at("sock");
    // The path is copied without a terminator, which works because address{} starts zeroed and the
    // length is checked to be below the array size.
    ASSERT_LT(sockPath.size(), sizeof address.sun_path);
    memcpy(address.sun_path, sockPath.data(), sockPath.size());
    ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(sock);
  }
  struct Case {
    const char* name;
    int flags;
    int allow;
    int refusal;
    const char* reason;
  };
  // No case passes an allow flag, so even /dev/null, a character device, is refused.
  const Case cases[] = {
      {"link", O_RDONLY, 0, ELOOP, "a symbolic link"},
      {"link", O_WRONLY | O_CREAT | O_TRUNC, 0, ELOOP, "a symbolic link"},
      {"hard", O_RDWR | O_TRUNC, 0, EMLINK, "a file with 2 links"},
      {"fifo", O_RDONLY, 0, EINVAL, "not a regular file"},
      {"fifo", O_WRONLY | O_CREAT | O_TRUNC, 0, EINVAL, "not a regular file"},
      {"dir", O_RDONLY, 0, EINVAL, "not a regular file"},
      {"sock", O_RDONLY, 0, EINVAL, "not a regular file"},
      {"sock", O_WRONLY | O_CREAT, 0, EINVAL, "not a regular file"},
      {"/dev/null", O_WRONLY | O_CREAT | O_TRUNC, 0, EINVAL, "not a regular file"},
  };
  for (const Case& c : cases) {
    std::string path = c.name[0] == '/' ? c.name : at(c.name);
    SCOPED_TRACE(path);
    // In a child within a time limit, so that a blocking open shows.
    int rc = planttest::inChildWithin(10, [&] {
      Outcome o = openIt(path, c.flags, c.allow);
      return o.refusal == c.refusal && o.message == path + ": refused: " + c.reason ? 0 : 1;
    });
    EXPECT_EQ(rc, 0);
  }
  EXPECT_EQ(planttest::readText(at("own")), "old text") << "no refusal truncated the file";
}

TEST_F(OpenOwnRegular, OpensCreatesAndTruncatesOnlyWhatPasses) {
  // A missing file without O_CREAT is a plain failure: -1 with ENOENT, not a refusal.
  Outcome missing = openIt(at("none"), O_RDONLY);
  EXPECT_EQ(missing.fd, -1);
  EXPECT_EQ(missing.openError, ENOENT);
  EXPECT_EQ(missing.refusal, 0);

  // The new file is made with mode 0600, so no group or other bits are set.
  Outcome made = openIt(at("new"), O_WRONLY | O_CREAT | O_EXCL);
  ASSERT_GE(made.fd, 0);
  struct stat st {};
  ASSERT_EQ(fstat(made.fd, &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u);
  // Checks that the returned descriptor is in blocking mode, not O_NONBLOCK.
  EXPECT_EQ(fcntl(made.fd, F_GETFL) & O_NONBLOCK, 0) << "the descriptor blocks as usual once open";
  EXPECT_NE(fcntl(made.fd, F_GETFD) & FD_CLOEXEC, 0);
  close(made.fd);

  Outcome kept = openIt(at("own"), O_RDONLY);
  ASSERT_GE(kept.fd, 0);
  close(kept.fd);
  EXPECT_EQ(planttest::readText(at("own")), "old text");

  // Once "own" passes the checks, O_TRUNC empties it.
  Outcome truncated = openIt(at("own"), O_WRONLY | O_TRUNC);
  ASSERT_GE(truncated.fd, 0);
  close(truncated.fd);
  EXPECT_EQ(planttest::readText(at("own")), "");

  // kOpenAllowCharDevice lets a character device pass where it would otherwise be refused as not a
  // regular file.
  Outcome device = openIt("/dev/null", O_WRONLY | O_CREAT | O_TRUNC, plat::kOpenAllowCharDevice);
  ASSERT_GE(device.fd, 0);
  ASSERT_EQ(fstat(device.fd, &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  close(device.fd);
}

TEST_F(OpenOwnRegular, AnotherUsersFileIsRefusedAndRootsOnlyWhenAllowed) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root";
  // The folder and "own" are opened to others, so that user 65534 can reach and read the file.
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  ASSERT_EQ(chmod(at("own").c_str(), 0644), 0);
  std::string theirs = at("theirs");
  {
    int fd = open(theirs.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  ASSERT_EQ(chown(theirs.c_str(), planttest::kAttacker, planttest::kAttacker), 0);
  // Root is refused a file owned by user 65534, even though it could open it.
  Outcome o = openIt(theirs, O_RDWR | O_TRUNC);
  EXPECT_EQ(o.refusal, EPERM);
  EXPECT_EQ(o.message, theirs + ": refused: owned by user 65534, not by user 0");

  // A user reads root's file only when told to accept root as its owner.
  std::string roots = at("own");
  // asAttacker runs the check as user 65534; the same root-owned file is refused at first and
  // opened once kOpenAllowRootOwner is given.
  int rc = planttest::asAttacker([&] {
    Outcome strict = openIt(roots, O_RDONLY);
    if (strict.refusal != EPERM || strict.message != roots + ": refused: owned by user 0, not by user 65534")
      return 1;
    Outcome allowed = openIt(roots, O_RDONLY, plat::kOpenAllowRootOwner);
    return allowed.fd >= 0 ? 0 : 2;
  });
  EXPECT_EQ(rc, 0);
}

}  // namespace openownregular
