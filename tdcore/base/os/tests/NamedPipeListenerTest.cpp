/*
 * Checks os::NamedPipeListener, which binds a Unix socket at cfg.path and passes accepted
 * connections to an io::IoAcceptor from an FdSelectManager loop. The tests cover the socket file's
 * mode and sticky bit, removal of the file with the listener, the 107-byte path limit, refusal of
 * a path still being served, making a 0700 folder and handing it to an owner, datagram sockets,
 * refresh after the file is touched or lost, conversion of the refresh interval, and pausing
 * accept while descriptors run out. ServingListener builds its loop, folder, listener and acceptor
 * in member order and attaches the acceptor in SetUp.
 */
#include "os/NamedPipeListener.h"

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChildTestUtil.h"
#include "io/FdManager.h"
#include "io/tests/IoTestUtil.h"
#include "os/UnixIo.h"
#include "plat/Time.h"

namespace {

using testutil::TempDir;
using testutil::systemErrorOf;

struct Acceptor : io::IoAcceptor {
  // Every accepted IoOwner is kept so its connection stays open until the test clears it. For each
  // one it records whether its flags hold "incoming".
  void ioAccept(io::IoOwner io) override {
    incoming.push_back(io->flags.count("incoming") == 1);
    accepted.push_back(std::move(io));
  }
  std::vector<io::IoOwner> accepted;
  std::vector<bool> incoming;
};

using iotest::runUntil;

os::NamedPipeListener::Config config(const std::string& path) {
  // Only the path is set, and every other field keeps its default.
  os::NamedPipeListener::Config cfg;
  cfg.path = path;
  return cfg;
}

// A listener on a fresh path serving an acceptor from the loop.
class ServingListener : public ::testing::Test {
protected:
  void SetUp() override { listener.setAcceptor(&acceptor); }

  io::FdSelectManager mgr{true};  // a loop of the test's own
  TempDir dir;
  std::string path = dir.file("sock");
  // Declared after dir and path because members are built in declaration order and the listener
  // needs the path.
  os::NamedPipeListener listener{config(path)};
  Acceptor acceptor;
};

TEST_F(ServingListener, AcceptsConnectionsForItsAcceptor) {
  // Both clients connect before the loop runs and wait in the backlog until runUntil lets the
  // listener accept them.
  int a = os::connectUnix(path.c_str(), false, false);
  int b = os::connectUnix(path.c_str(), false, false);
  EXPECT_TRUE(runUntil(mgr, [&] { return acceptor.accepted.size() == 2; }));
  EXPECT_EQ(acceptor.incoming, (std::vector<bool>{true, true}));
  EXPECT_NE(std::string(acceptor.accepted[0]->getName()).find("<unix-server-" + path), std::string::npos);
  acceptor.accepted.clear();
  close(a);
  close(b);
}

TEST(NamedPipeListener, SocketFileModeFollowsPrivacyAndCarriesTheStickyBit) {
  TempDir dir;
  for (bool priv : {false, true}) {
    std::string path = dir.file(priv ? "private" : "public");
    auto cfg = config(path);
    cfg.privateSocket = priv;
    os::NamedPipeListener listener(cfg);
    struct stat st {};
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, priv ? 0600u : 0666u);
    EXPECT_TRUE(st.st_mode & S_ISVTX);
  }
  // The process's umask is back as it was.
  mode_t mask = umask(022);
  umask(mask);
  EXPECT_NE(mask, 0177u);
}

TEST(NamedPipeListener, SocketFileGoesWithTheListener) {
  TempDir dir;
  std::string path = dir.file("sock");
  {
    os::NamedPipeListener listener(config(path));
    EXPECT_EQ(access(path.c_str(), F_OK), 0);
  }
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST(NamedPipeListener, PathOf107BytesIsTakenAnd108BytesIsTooLong) {
  TempDir dir;
  std::string base = dir.path() + "/";
  // sun_path holds 108 bytes including the terminating NUL, so 107 characters is the longest path.
  // The 108-byte path fails with ENAMETOOLONG, and nothing is made at it.
  std::string ok = base + std::string(107 - base.size(), 'p');
  std::string tooLong = base + std::string(108 - base.size(), 'q');
  ASSERT_EQ(ok.size(), 107u);
  os::NamedPipeListener listener(config(ok));
  std::string message;
  EXPECT_EQ(systemErrorOf([&] { os::NamedPipeListener tooMuch(config(tooLong)); }, &message), ENAMETOOLONG);
  EXPECT_EQ(message.rfind("NamedPipeListener", 0), 0u) << message;
  EXPECT_NE(access(tooLong.c_str(), F_OK), 0);
}

TEST(NamedPipeListener, ASecondListenerOnAServedPathIsRefusedUnlessTold) {
  TempDir dir;
  std::string path = dir.file("sock");
  os::NamedPipeListener first(config(path));
  std::string message;
  // While the first listener is live, a second bind is refused with EADDRINUSE and the served file
  // stays. skipBoundCheck lets a takeover replace it.
  EXPECT_EQ(systemErrorOf([&] { os::NamedPipeListener second(config(path)); }, &message), EADDRINUSE);
  EXPECT_EQ(message.rfind("name already bound", 0), 0u) << message;
  EXPECT_EQ(access(path.c_str(), F_OK), 0) << "the refused listener leaves the served file alone";
  auto cfg = config(path);
  cfg.skipBoundCheck = true;
  os::NamedPipeListener takeover(cfg);
  // A stale file (nobody listening) is simply replaced.
  std::string stale = dir.file("stale");
  testutil::writeFile(stale, "not a socket");
  os::NamedPipeListener fresh(config(stale));
  struct stat st {};
  ASSERT_EQ(lstat(stale.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
}

TEST(NamedPipeListener, MakesItsPrivateFolder) {
  TempDir dir;
  std::string folder = dir.file("sub");
  auto cfg = config(folder + "/sock");
  // makeDir creates the missing folder with mode 0700.
  cfg.makeDir = true;
  os::NamedPipeListener listener(cfg);
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A missing folder without makeDir is a bind failure.
  std::string message;
  // Without makeDir, the missing folder shows up as a bind failure with ENOENT.
  EXPECT_EQ(systemErrorOf([&] { os::NamedPipeListener none(config(dir.file("missing/sock"))); }, &message), ENOENT);
  EXPECT_EQ(message.rfind("bind", 0), 0u) << message;
}

TEST(NamedPipeListener, RootHandsFolderAndSocketToTheOwner) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root";
  TempDir dir;
  std::string folder = dir.file("owned");
  auto cfg = config(folder + "/sock");
  cfg.makeDir = true;
  cfg.owner = 4242;
  os::NamedPipeListener listener(cfg);
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4242u);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(lstat(cfg.path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4242u);
}

TEST(NamedPipeListener, RootNeverHandsOverThroughASymbolicLink) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root";
  TempDir dir;
  std::string target = dir.file("target");
  ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
  std::string link = dir.file("link");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  // The folder part is a symbolic link to a directory owned by root with mode 0755. The listener
  // must fail with ENOTDIR or ELOOP, and the target must keep uid 0 and mode 0755.
  auto cfg = config(link + "/sock");
  cfg.makeDir = true;
  cfg.owner = 4242;
  int error = systemErrorOf([&] { os::NamedPipeListener listener(cfg); });
  EXPECT_TRUE(error == ENOTDIR || error == ELOOP) << error;
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST(NamedPipeListener, RootNeverHandsOverAThirdUsersFolder) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root";
  TempDir dir;
  std::string folder = dir.file("theirs");
  ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  chmod(folder.c_str(), 0777);
  // An existing world-writable folder owned by a different uid is refused with EPERM, and its
  // owner and mode stay unchanged.
  ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
  auto cfg = config(folder + "/sock");
  cfg.makeDir = true;
  cfg.owner = 4242;
  std::string message;
  EXPECT_EQ(systemErrorOf([&] { os::NamedPipeListener listener(cfg); }, &message), EPERM);
  EXPECT_EQ(message, folder + ": refused: owned by user 65534, not by user 4242");
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0777u);
  EXPECT_NE(access(cfg.path.c_str(), F_OK), 0);

  // Without handing over, the own folder must be the process's.
  cfg.owner = os::NamedPipeListener::kNoOwner;
  EXPECT_EQ(systemErrorOf([&] { os::NamedPipeListener listener(cfg); }, &message), EPERM);
  EXPECT_EQ(message, folder + ": refused: owned by user 65534, not by user 0");
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0777u);
}

TEST(NamedPipeListener, DatagramSocketIsMadeButNotListenedOn) {
  TempDir dir;
  std::string path = dir.file("dgram");
  auto cfg = config(path);
  cfg.datagram = true;
  os::NamedPipeListener listener(cfg);
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  int type = 0;
  socklen_t length = sizeof type;
  // SO_TYPE confirms that the descriptor is a datagram socket.
  ASSERT_EQ(getsockopt(listener.fd, SOL_SOCKET, SO_TYPE, &type, &length), 0);
  EXPECT_EQ(type, SOCK_DGRAM);
}

TEST_F(ServingListener, RefreshTouchesTheFileOrRecreatesTheSocket) {

  // Both times are set 1,000,000 seconds after the epoch, so a later mtime shows that refresh
  // touched the file.
  struct timespec old[2] = {{1000000, 0}, {1000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW), 0);
  listener.refresh();
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_GT(st.st_mtime, 1000000);

  // With the file gone, refresh binds a new socket, keeps the acceptor and serves a new client.
  ASSERT_EQ(unlink(path.c_str()), 0);
  listener.refresh();
  EXPECT_EQ(access(path.c_str(), F_OK), 0);
  EXPECT_NE(listener.fd, -1);
  EXPECT_EQ(listener.acceptor(), &acceptor);
  int client = os::connectUnix(path.c_str(), false, false);
  EXPECT_TRUE(runUntil(mgr, [&] { return acceptor.accepted.size() == 1; }));
  acceptor.accepted.clear();
  close(client);
}

// While the socket cannot be made again the listener keeps its acceptor but
// has no descriptor; the loop must go on, and a later refresh serves again.
TEST(NamedPipeListener, AFailedRecreationKeepsTheLoopRunningUntilALaterRefresh) {
  io::FdSelectManager mgr{true};  // a loop of the test's own
  TempDir dir;
  std::string folder = dir.file("gone");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  std::string path = folder + "/sock";
  os::NamedPipeListener listener(config(path));
  Acceptor acceptor;
  listener.setAcceptor(&acceptor);
  // Removing both the socket and its folder makes the rebind fail because makeDir is off. refresh
  // must not throw, and it leaves fd at -1.
  ASSERT_EQ(unlink(path.c_str()), 0);
  ASSERT_EQ(rmdir(folder.c_str()), 0);
  listener.refresh();
  EXPECT_EQ(listener.fd, -1);
  EXPECT_EQ(listener.acceptor(), &acceptor);
  // Two loop passes while the listener has no descriptor must not throw.
  EXPECT_NO_THROW(mgr.processEvents(0));
  EXPECT_NO_THROW(mgr.processEvents(0));

  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  listener.refresh();
  ASSERT_NE(listener.fd, -1);
  int client = os::connectUnix(path.c_str(), false, false);
  EXPECT_TRUE(runUntil(mgr, [&] { return acceptor.accepted.size() == 1; }));
  acceptor.accepted.clear();
  close(client);
}

TEST(NamedPipeListener, RefreshIntervalIsCappedAndZeroMeansNever) {
  // Seconds become milliseconds, capped at 2147483647. 2147483 s gives 2147483000, which fits,
  // while 2147484 s would give 2147484000 and is capped. 0 stays 0, meaning never.
  EXPECT_EQ(os::NamedPipeListener::refreshMs(3600), 3600000);
  EXPECT_EQ(os::NamedPipeListener::refreshMs(2147483), 2147483000);
  EXPECT_EQ(os::NamedPipeListener::refreshMs(2147484), 2147483647);
  EXPECT_EQ(os::NamedPipeListener::refreshMs(0), 0);
}

// Lowers the soft descriptor limit so that the next descriptor cannot be made.
class NoDescriptorsLeft {
public:
  NoDescriptorsLeft() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    // dup returns the lowest free descriptor. Closing it and setting the soft limit to that number
    // makes the next descriptor, such as one from accept, fail.
    int probe = dup(0);
    close(probe);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(probe);
    EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  }
  ~NoDescriptorsLeft() { restore(); }
  // The saved limit is put back only once, whether restore is called directly or from the
  // destructor.
  void restore() {
    if (!restored_)
      setrlimit(RLIMIT_NOFILE, &saved_);
    restored_ = true;
  }

private:
  rlimit saved_{};
  bool restored_ = false;
};

TEST_F(ServingListener, WithoutDescriptorsItPausesAndLosesNoConnection) {
  mgr.processEvents(0);
  int client = os::connectUnix(path.c_str(), false, false);
  int64_t pausedAt = 0;
  {
    NoDescriptorsLeft limit;
    // Out of descriptors, the listener stops listening within 1000 ms, and the pending client
    // stays queued rather than accepted.
    EXPECT_TRUE(runUntil(mgr, [&] { return !listener.isListening(); }, 1000));
    pausedAt = plat::getMonotonicTime();
    EXPECT_TRUE(acceptor.accepted.empty());
    mgr.processEvents(20);
    EXPECT_TRUE(acceptor.accepted.empty());
  }
  EXPECT_TRUE(runUntil(mgr, [&] { return acceptor.accepted.size() == 1; }));
  // Once the limit is restored, the queued client is accepted, but only at least 90 * 10000
  // monotonic-time units after the pause began.
  EXPECT_GE(plat::getMonotonicTime() - pausedAt, 90 * 10000);
  EXPECT_TRUE(listener.isListening());
  acceptor.accepted.clear();
  close(client);
}

}  // namespace
