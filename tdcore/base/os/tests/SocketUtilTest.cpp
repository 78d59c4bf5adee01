/*
 * Checks the descriptor helpers of os::SocketUtil: each new socket, pipe or duplicate is expected
 * close-on-exec, and failures throw plat::SystemException with error() holding errno and a message
 * starting with the failing call's name. Process setup changes SIGPIPE and the descriptor limit in
 * ways that restoreProcessForFds can undo. Tests that change process-wide state run in a child
 * through testutil::inChild, whose return value is the status checked. Socket tests bind to
 * loopback on a port the kernel picks and read it back with getsockname.
 */
#include "os/SocketUtil.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "ChildTestUtil.h"
#include "plat/Exception.h"

namespace {

// FD_CLOEXEC is the descriptor flag that closes fd on exec; the masked value converts to bool.
bool closeOnExec(int fd) { return fcntl(fd, F_GETFD) & FD_CLOEXEC; }

TEST(SocketUtil, NewDescriptorsAreCloseOnExec) {
  int sv[2];
  io::socketPairNoInherit(sv);
  EXPECT_TRUE(closeOnExec(sv[0]));
  EXPECT_TRUE(closeOnExec(sv[1]));

  int fds[2];
  io::pipeNoInherit(fds);
  EXPECT_TRUE(closeOnExec(fds[0]));
  EXPECT_TRUE(closeOnExec(fds[1]));

  int copy = os::dupNoInherit(fds[0]);
  EXPECT_TRUE(closeOnExec(copy));
  EXPECT_FALSE(os::getInheritable(copy));
  // Making the copy inheritable clears its close-on-exec flag, which getInheritable then reports.
  os::setInheritable(copy, true, false);
  EXPECT_TRUE(os::getInheritable(copy));

  int target = os::dupNoInherit(fds[1]);
  // Plain dup2 clears FD_CLOEXEC on the new descriptor, so this helper must leave the overwritten
  // target close-on-exec.
  os::dup2NoInherit(sv[0], target);
  EXPECT_TRUE(closeOnExec(target));

  int sock = io::socketNoInherit(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(sock, 0);
  EXPECT_TRUE(closeOnExec(sock));

  for (int fd : {sv[0], sv[1], fds[0], fds[1], copy, target, sock})
    close(fd);
}

TEST(SocketUtil, Dup2OntoItselfIsEinval) {
  try {
    // Plain dup2 onto the same descriptor succeeds and does nothing; this helper must fail with
    // EINVAL and a "dup2: " message.
    os::dup2NoInherit(1, 1);
    FAIL();
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(e.error(), EINVAL);
    EXPECT_EQ(std::string(e.message()).rfind("dup2: ", 0), 0u);
  }
  errno = 0;
  // The NoThrow variant reports the same failure by returning false, with errno left at EINVAL.
  EXPECT_FALSE(os::dup2NoInheritNoThrow(1, 1));
  EXPECT_EQ(errno, EINVAL);
  // Descriptors the test never opened must also throw.
  EXPECT_THROW(os::dup2NoInherit(987, 988), plat::SystemException);
}

TEST(SocketUtil, ErrorsOnBadDescriptorsNameTheCall) {
  struct Case {
    void (*call)();
    const char* name;
  } cases[] = {
      {[] { os::setInheritable(-1, false, false); }, "setInheritable"},
      {[] { (void)os::getInheritable(-1); }, "getInheritable"},
      {[] { os::setBlocking(-1, true); }, "setBlocking"},
      {[] { (void)os::dupNoInherit(-1); }, "fcntl(F_DUPFD_CLOEXEC)"},
  };
  // Every call passes -1, so each must fail with EBADF. dupNoInherit's message names
  // fcntl(F_DUPFD_CLOEXEC), the call it is expected to make.
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.name;
    } catch (const plat::SystemException& e) {
      EXPECT_EQ(std::string(e.message()).rfind(std::string(c.name) + ": ", 0), 0u) << e.message();
      EXPECT_EQ(e.error(), EBADF);
    }
  }
}

TEST(SocketUtil, SetBlockingTogglesNonBlocking) {
  int fds[2];
  io::pipeNoInherit(fds);
  os::setBlocking(fds[0], false);
  EXPECT_TRUE(fcntl(fds[0], F_GETFL) & O_NONBLOCK);
  char c;
  // The pipe holds no data, so a non-blocking read returns -1 with EAGAIN instead of waiting.
  EXPECT_EQ(read(fds[0], &c, 1), -1);
  EXPECT_EQ(errno, EAGAIN);
  os::setBlocking(fds[0], true);
  EXPECT_FALSE(fcntl(fds[0], F_GETFL) & O_NONBLOCK);
  close(fds[0]);
  close(fds[1]);
}

TEST(SocketUtil, ProcessSetUpIgnoresSigpipeAndCapsTheLimit) {
  int status = testutil::inChild([] {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // A hard limit under 4096 means the soft limit cannot be raised that far, so the child returns
    // 0 and checks nothing.
    if (limit.rlim_max < 4096)
      return 0;  // cannot raise; nothing to check
    limit.rlim_cur = 4096;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
      return 0;
    // SIGPIPE starts at its default so the child can see initProcessForFds switch it to SIG_IGN.
    signal(SIGPIPE, SIG_DFL);
    os::initProcessForFds();
    getrlimit(RLIMIT_NOFILE, &limit);
    // Each nonzero code names the check that failed: 1 the soft limit cut to 1024, 2 SIGPIPE
    // ignored, 3 the 4096 limit restored, 4 the default action restored.
    if (limit.rlim_cur != 1024)
      return 1;
    struct sigaction sa {};
    sigaction(SIGPIPE, nullptr, &sa);
    if (sa.sa_handler != SIG_IGN)
      return 2;
    os::restoreProcessForFds(true);
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur != 4096)
      return 3;
    sigaction(SIGPIPE, nullptr, &sa);
    return sa.sa_handler == SIG_DFL ? 0 : 4;
  });
  EXPECT_EQ(status, 0);
}

void onPipe(int) {}

TEST(SocketUtil, ProcessSetUpKeepsAProgramsOwnSigpipeHandler) {
  int status = testutil::inChild([] {
    // initProcessForFds must leave a handler the program already set in place.
    signal(SIGPIPE, onPipe);
    os::initProcessForFds();
    struct sigaction sa {};
    sigaction(SIGPIPE, nullptr, &sa);
    return sa.sa_handler == onPipe ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

TEST(SocketUtil, BindAcceptAndConnectOnLoopback) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The zeroed port asks the kernel for a free one; getsockname then writes the chosen port back
  // into address for the connect.
  int listener = io::bindSocket(reinterpret_cast<sockaddr*>(&address), sizeof address, SOCK_STREAM, false);
  ASSERT_GE(listener, 0);
  EXPECT_TRUE(closeOnExec(listener));
  ASSERT_EQ(listen(listener, 4), 0);
  socklen_t len = sizeof address;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &len), 0);

  os::setBlocking(listener, false);
  // With the listener non-blocking and nothing pending, acceptNoInherit returns -1 instead of
  // throwing or waiting.
  EXPECT_EQ(io::acceptNoInherit(listener), -1) << "nothing pending";

  int client = io::connectNew(reinterpret_cast<sockaddr*>(&address), sizeof address, SOCK_STREAM, true);
  ASSERT_GE(client, 0);
  // Back to blocking, so the accept waits for the connection just made.
  os::setBlocking(listener, true);
  int server = io::acceptNoInherit(listener);
  ASSERT_GE(server, 0);
  EXPECT_TRUE(closeOnExec(server));
  ASSERT_EQ(write(client, "hi", 2), 2);
  char buf[2];
  ASSERT_EQ(read(server, buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), "hi");
  close(client);
  close(server);
  close(listener);
}

TEST(SocketUtil, ConnectFailureClosesAndThrows) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int listener = io::bindSocket(reinterpret_cast<sockaddr*>(&address), sizeof address, SOCK_STREAM, false);
  socklen_t len = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &len);
  close(listener);  // nobody listens there any more
  try {
    // The bound port has no listener, so the connect must be refused and reported as ECONNREFUSED
    // with a "connect: " message.
    io::connectNew(reinterpret_cast<sockaddr*>(&address), sizeof address, SOCK_STREAM, true);
    FAIL();
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(e.error(), ECONNREFUSED);
    EXPECT_EQ(std::string(e.message()).rfind("connect: ", 0), 0u);
  }
}

TEST(SocketUtil, DscpMarksNewDatagramSockets) {
  // DSCP fills the top six bits of the TOS byte, so 46 reads back as 46 << 2 = 184. Setting it
  // back to 0 keeps later sockets unmarked.
  io::setDscp(46);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int sock = io::bindSocket(reinterpret_cast<sockaddr*>(&address), sizeof address, SOCK_DGRAM, false);
  io::setDscp(0);
  int tos = 0;
  socklen_t len = sizeof tos;
  ASSERT_EQ(getsockopt(sock, IPPROTO_IP, IP_TOS, &tos, &len), 0);
  EXPECT_EQ(tos, 184);
  close(sock);
}

TEST(SocketUtil, BufferSizesGrowToAtLeastTheCurrentSize) {
  int sv[2];
  io::socketPairNoInherit(sv);
  int before = 0;
  socklen_t len = sizeof before;
  getsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &before, &len);
  // A request for half the current size leaves the buffer unchanged and returns the current size.
  EXPECT_EQ(io::setSocketBufferSize(sv[0], before / 2, SO_SNDBUF, "SO_SNDBUF"), before) << "never shrinks";
  // The kernel may cap or round the request, so only that the size did not fall is checked.
  int after = io::setSocketBufferSize(sv[0], before + 65536, SO_SNDBUF, "SO_SNDBUF");
  EXPECT_GE(after, before);
  try {
    io::setSocketBufferSize(-1, 1, SO_RCVBUF, "SO_RCVBUF");
    FAIL();
  } catch (const plat::SystemException& e) {
    // The bad descriptor fails at the first getsockopt, and the message carries the option label
    // passed in.
    EXPECT_EQ(std::string(e.message()).rfind("getsockopt(SO_RCVBUF): ", 0), 0u);
  }
  close(sv[0]);
  close(sv[1]);
}

TEST(SocketUtil, PathMtuDiscoveryOnUdp) {
  int sock = io::socketNoInherit(AF_INET, SOCK_DGRAM, 0);
  EXPECT_TRUE(io::setPathMtuDiscovery(sock, AF_INET, true));
  EXPECT_TRUE(io::setPathMtuDiscovery(sock, AF_INET, false));
  close(sock);
  EXPECT_FALSE(io::setPathMtuDiscovery(-1, AF_INET, true));
  // For AF_INET a failure returns false, while for AF_INET6 the test expects true even with a bad
  // descriptor.
  EXPECT_TRUE(io::setPathMtuDiscovery(-1, AF_INET6, true)) << "IPv6 failures still report true";
}

}  // namespace
