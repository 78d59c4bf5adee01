/*
 * Tests the Unix-domain socket helpers and the UnixIo stream: path length limits, descriptor
 * cleanup when connecting fails, close-on-exec and blocking flags, liveness probing of socket
 * paths, display and peer names, and the peer-uid check. The local Listener binds a real socket
 * inside a TempDir so that connectUnix and UnixIo have something to reach. openFdCount is read
 * before and after a failing call, so a leaked socket shows up as a changed count. Failures are
 * checked by comparing systemErrorOf's result with errno values. The last test forks a child that
 * drops to uid 65534, so it runs only as root.
 */
#include "os/UnixIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "ChildTestUtil.h"
#include "os/SocketUtil.h"
#include "plat/Exception.h"

namespace {

using testutil::TempDir;
using testutil::systemErrorOf;

// A listening socket bound to a path.
struct Listener {
  // The backlog only matters for stream sockets; the full-queue test passes 0 so that the queue
  // fills after a few connections.
  Listener(const std::string& path, bool datagram = false, int backlog = 5) {
    fd = socket(AF_UNIX, (datagram ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    EXPECT_LT(path.size(), sizeof(address.sun_path));
    // address{} zeroes sun_path, so the copied path ends with a zero byte; the EXPECT_LT above
    // checks that there is room for it.
    memcpy(address.sun_path, path.c_str(), path.size());
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << strerror(errno);
    // Datagram sockets are only bound, since listen applies to stream sockets.
    if (!datagram) {
      EXPECT_EQ(listen(fd, backlog), 0);
    }
  }
  ~Listener() { stop(); }
  // Setting fd to -1 makes stop idempotent, so the destructor does not close the descriptor a
  // second time after an explicit stop.
  void stop() {
    if (fd >= 0)
      close(fd);
    fd = -1;
  }
  // Returns -1 with errno set on failure; the fork test retries on EINTR.
  int accept() { return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC); }
  int fd;
};

// Counts the entries of /proc/self/fd, which include "." and ".." and the directory's own
// descriptor; callers only compare two counts, so these extras cancel out.
int openFdCount() {
  int n = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (readdir(dir))
    n++;
  closedir(dir);
  return n;
}

// On Linux sun_path holds 108 bytes, so 107 characters plus the zero terminator is the longest
// path that fits. For example, with a 12-byte temp directory the "/" makes 13 and 94 's'
// characters bring the path to 107.
TEST(UnixIo, PathOf107BytesConnectsAnd108BytesIsTooLong) {
  TempDir dir;
  std::string path = dir.path() + "/";
  path += std::string(107 - path.size(), 's');
  ASSERT_EQ(path.size(), 107u);
  Listener listener(path);
  int fd = os::connectUnix(path.c_str(), false, false);
  EXPECT_GE(fd, 0);
  close(fd);

  std::string tooLong = path + "x";
  // Counted after the first client is closed, so an equal count afterwards shows the rejected call
  // left no socket open.
  int before = openFdCount();
  std::string message;
  EXPECT_EQ(systemErrorOf([&] { os::connectUnix(tooLong.c_str(), false, false); }, &message), ENAMETOOLONG);
  EXPECT_NE(message.find("UnixIo"), std::string::npos) << message;
  EXPECT_EQ(openFdCount(), before);
}

// The socket is created before connect finds no file at the path, so it has to be closed on the
// ENOENT path.
TEST(UnixIo, FailedConnectionClosesItsSocket) {
  TempDir dir;
  std::string path = dir.path() + "/nobody";
  int before = openFdCount();
  std::string message;
  EXPECT_EQ(systemErrorOf([&] { os::connectUnix(path.c_str(), false, true); }, &message), ENOENT);
  EXPECT_NE(message.find("connect"), std::string::npos) << message;
  EXPECT_EQ(openFdCount(), before);
}

TEST(UnixIo, ConnectedSocketIsNotInheritedAndBlockingAsAsked) {
  TempDir dir;
  std::string path = dir.path() + "/s";
  Listener listener(path);
  for (bool nonBlocking : {false, true}) {
    int fd = os::connectUnix(path.c_str(), false, nonBlocking);
    EXPECT_FALSE(os::getInheritable(fd));
    EXPECT_EQ((fcntl(fd, F_GETFL) & O_NONBLOCK) != 0, nonBlocking);
    close(fd);
  }
}

// Each stale path is a socket file with no listener behind it; a stale path, a missing path and a
// regular file must all read as not alive, for both socket types.
TEST(UnixIo, LivenessOfSocketPaths) {
  TempDir dir;
  std::string live = dir.path() + "/live", stale = dir.path() + "/stale", dgram = dir.path() + "/dgram",
              staleDgram = dir.path() + "/stale-dgram", plain = dir.path() + "/plain";
  Listener liveListener(live);
  Listener dgramListener(dgram, true);
  {
    // Closing a bound socket does not unlink its path, so these scopes leave stale socket files
    // behind.
    Listener gone(stale);
    Listener goneDgram(staleDgram, true);
  }  // the socket files stay behind
  // Opening with O_CREAT and closing at once leaves an empty regular file.
  close(open(plain.c_str(), O_CREAT | O_WRONLY, 0600));
  struct Case {
    std::string path;
    bool datagram;
    bool alive;
  } cases[] = {
      {live, false, true},       {stale, false, false},        {dir.path() + "/missing", false, false},
      {dgram, true, true},       {staleDgram, true, false},    {dir.path() + "/missing", true, false},
      {plain, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(os::isUnixSocketAlive(c.path.c_str(), c.datagram), c.alive) << c.path;
}

// With backlog 0 a non-blocking connect soon fails with EAGAIN; isUnixSocketAlive must still
// report the path as alive.
TEST(UnixIo, ListenerWithAFullQueueCountsAsAlive) {
  TempDir dir;
  std::string path = dir.path() + "/busy";
  Listener listener(path, false, 0);
  std::vector<int> queued;
  for (int i = 0; i < 64; i++) {
    try {
      queued.push_back(os::connectUnix(path.c_str(), false, true));
    } catch (const plat::SystemException& e) {
      EXPECT_EQ(e.error(), EAGAIN);
      break;
    }
  }
  // The cap of 64 bounds the loop; being below it shows that EAGAIN actually ended the loop.
  EXPECT_LT(queued.size(), 64u);
  EXPECT_TRUE(os::isUnixSocketAlive(path.c_str(), false));
  for (int fd : queued)
    close(fd);
}

// An over-long path must surface as ENAMETOOLONG instead of being reported as a dead socket.
TEST(UnixIo, OtherFailuresReachTheCaller) {
  TempDir dir;
  std::string tooLong = dir.path() + "/" + std::string(120, 'x');
  EXPECT_EQ(systemErrorOf([&] { os::isUnixSocketAlive(tooLong.c_str(), false); }), ENAMETOOLONG);
}

TEST(UnixIo, ClientAndServerNamesCarryThePeersUid) {
  TempDir dir;
  std::string path = dir.path() + "/named";
  Listener listener(path);
  // Given a path and fd -1 the UnixIo connects itself; given nullptr and a descriptor it wraps
  // that descriptor.
  os::UnixIo* client = new os::UnixIo(path.c_str(), -1, false);
  int accepted = listener.accept();
  ASSERT_GE(accepted, 0);
  os::UnixIo* server = new os::UnixIo(nullptr, accepted, false);
  // Both ends run in this process, so each side's peer uid is our own effective uid.
  std::string uid = std::to_string(geteuid());
  EXPECT_EQ(client->getName(), "<unix-client-" + path + "-uid-" + uid + ">");
  EXPECT_EQ(server->getName(), "<unix-server-anon-uid-" + uid + ">");
  EXPECT_TRUE(client->flags.count("secureTransport"));
  EXPECT_TRUE(server->flags.count("secureTransport"));
  EXPECT_TRUE(fcntl(client->fd, F_GETFL) & O_NONBLOCK);
  EXPECT_EQ(client->fdIn().timeoutMs, -1);
  EXPECT_EQ(client->fdOut().writeTimeoutMs(), -1);

  // The client's peer is the listener's path; the server's peer is unnamed.
  EXPECT_EQ(std::string(client->getPeerName()), "[unix:" + path + "]");
  EXPECT_STREQ(server->getPeerName(), "");

  // Bytes pass both ways.
  client->out->writeBytes("ping", 4);
  // Flushed so that the bytes leave the output buffer before the server reads them.
  client->out->flush();
  char buf[4];
  server->in->readBytes(buf, 4);
  EXPECT_EQ(std::string(buf, 4), "ping");

  // Saved before shutdown so that F_GETFD on it afterwards can show the descriptor was closed.
  int clientFd = client->fd;
  client->shutdown(false, false);
  server->shutdown(false, false);
  EXPECT_EQ(fcntl(clientFd, F_GETFD), -1);  // owned and closed
}

TEST(UnixIo, ConnectingToNothingThrowsFromTheConstructor) {
  TempDir dir;
  std::string path = dir.path() + "/none";
  EXPECT_EQ(systemErrorOf([&] { new os::UnixIo(path.c_str(), -1, false); }), ENOENT);
}

TEST(UnixIo, PeerNameEscapesEachPathComponent) {
  TempDir dir;
  std::string sub = dir.path() + "/a b%c";
  ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
  std::string path = sub + "/s:1";
  Listener listener(path);
  os::UnixIo* client = new os::UnixIo(path.c_str(), -1, false);
  // A percent sign becomes "%25" and a colon "%3A"; the blank and the slashes stay as they are.
  EXPECT_EQ(std::string(client->getPeerName()), "[unix:" + dir.path() + "/a b%25c/s%3A1]");
  client->shutdown(false, false);
}

// A leading zero byte in sun_path binds to the abstract namespace; the pid in the name keeps runs
// in parallel from colliding.
TEST(UnixIo, AbstractPeerHasNoPeerName) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string name = "unixio-test-" + std::to_string(getpid());
  memcpy(address.sun_path + 1, name.c_str(), name.size());
  // The length counts the family field, the leading zero byte and the name, with no terminator,
  // since abstract names are exactly length bytes.
  socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(listen(fd, 1), 0);
  int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), length), 0);
  os::UnixIo* io = new os::UnixIo(nullptr, client, false);
  EXPECT_STREQ(io->getPeerName(), "");
  io->shutdown(false, false);
  close(fd);
}

// Covers empty and root paths, doubled slashes kept as given, UTF-8 bytes passed through
// unchanged, and '#' escaped as "%23".
TEST(UnixIo, DisplayNames) {
  struct Case {
    const char* path;
    const char* display;
  } cases[] = {
      {"/tmp/a", "[unix:/tmp/a]"},
      {"/tmp/a b/c%d", "[unix:/tmp/a b/c%25d]"},
      {"rel/x:y", "[unix:rel/x%3Ay]"},
      {"/", "[unix:/]"},
      {"", "[unix:]"},
      {"//x//", "[unix://x//]"},
      {"/r\xc3\xa9p/#", "[unix:/r\xc3\xa9p/%23]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(os::unixDisplayName(c.path), c.display) << c.path;
}

TEST(UnixIo, PeerUidCheck) {
  int sv[2];
  // A socketpair has no path, so only the uid check is exercised here.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  os::UnixIo* io = new os::UnixIo(nullptr, sv[0], false);
  EXPECT_EQ(io->getPeerEuid(), geteuid());
  EXPECT_NO_THROW(io->checkPeerUid(geteuid()));
  try {
    io->checkPeerUid(geteuid() + 1);
    ADD_FAILURE() << "no exception";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ(e.message(), "namedPipeCredCheck: uid mismatch");
  }
  io->shutdown(false, false);
  close(sv[1]);
}

// A peer running as another user: the connecting child drops to uid 65534.
TEST(UnixIo, PeerOfAnotherUserFailsTheCheck) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root to run the peer as another user";
  TempDir dir;
  // The directory must be searchable and the socket writable by uid 65534, or the child's connect
  // would fail with EACCES.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  std::string path = dir.path() + "/cred";
  Listener listener(path);
  ASSERT_EQ(chmod(path.c_str(), 0777), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The gid is dropped first, because after setuid the process could no longer change it. Exit
    // codes 2 and 3 tell a failed drop from a failed connect.
    if (setgid(65534) != 0 || setuid(65534) != 0)
      _exit(2);
    try {
      int fd = os::connectUnix(path.c_str(), false, false);
      char c;
      // The child blocks until the server's shutdown gives end of file, so it stays connected
      // while the credentials are read.
      while (read(fd, &c, 1) < 0 && errno == EINTR) {
      }
    } catch (...) {
      _exit(3);
    }
    _exit(0);
  }
  int accepted;
  // accept4 is retried when a signal interrupts it.
  do {
    accepted = listener.accept();
  } while (accepted < 0 && errno == EINTR);
  ASSERT_GE(accepted, 0);
  os::UnixIo* io = new os::UnixIo(nullptr, accepted, false);
  EXPECT_STREQ(io->getName(), "<unix-server-anon-uid-65534>");
  EXPECT_EQ(io->getPeerEuid(), 65534u);
  EXPECT_NO_THROW(io->checkPeerUid(65534));
  try {
    io->checkPeerUid(0);
    ADD_FAILURE() << "no exception";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ(e.message(), "namedPipeCredCheck: uid mismatch");
  }
  io->shutdown(false, false);  // the child sees the end and exits
  int status = testutil::waitStatus(pid);
  ASSERT_NE(status, -1);
  // A normal exit with status 0 means the child dropped its uid, connected, and saw the connection
  // end.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
