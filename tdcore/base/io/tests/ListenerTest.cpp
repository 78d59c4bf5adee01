/*
 * Tests io::FdListener through TestListener, which accepts on a real Unix socket set up by
 * ListeningSocket and hands each connection to an Acceptor. Attaching an acceptor registers the
 * listener with the live FdSelectManager and makes the socket non-blocking; detaching makes it
 * blocking again and stops accept calls. Further tests cover turning listening off and on, the
 * pause timer, waitReadable's timeout, a manager destroyed first, and the other-events handler.
 */
#include "io/Listener.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "IoTestUtil.h"
#include "io/FdIo.h"
#include "io/FdManager.h"
#include "os/SocketUtil.h"

namespace {

// A listening Unix socket at a fresh path, removed at the end.
class ListeningSocket {
public:
  ListeningSocket() {
    char tmpl[] = "/tmp/td-listener-XXXXXX";
    // mkdtemp creates a fresh directory, so the socket path cannot collide with another run; the
    // socket lives inside it.
    dir_ = mkdtemp(tmpl);
    path_ = dir_ + "/sock";
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    strcpy(address.sun_path, path_.c_str());
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(fd_, 5), 0);
  }
  // The socket file is removed before the directory because rmdir only succeeds on an empty
  // directory.
  ~ListeningSocket() {
    unlink(path_.c_str());
    rmdir(dir_.c_str());
  }
  // Hands the descriptor to the listener and leaves -1 behind, so this object no longer holds it.
  int release() { return std::exchange(fd_, -1); }

  // A client connected to the socket; the caller closes it.
  int connectClient() const {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    strcpy(address.sun_path, path_.c_str());
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return fd;
  }

private:
  std::string dir_, path_;
  int fd_ = -1;
};

// Accepts plain descriptor connections.
class TestListener : public io::FdListener {
public:
  using io::FdListener::FdListener;
  io::IoOwner acceptIo() override {
    acceptCalls++;
    // A negative result, such as when no connection is pending, yields an empty IoOwner.
    int fd = io::acceptNoInherit(this->fd);
    if (fd < 0)
      return {};
    return io::IoOwner(new io::FdIo(fd, true, false, -1, -1, true));
  }
  // Counts every attempt, failed ones included, so a test can prove no accept happened while
  // detached.
  int acceptCalls = 0;
};

struct Acceptor : io::IoAcceptor {
  void ioAccept(io::IoOwner io) override {
    // The flags are read before the move, since io is empty afterwards.
    flags.push_back(io->flags);
    accepted.push_back(std::move(io));
  }
  std::vector<io::IoOwner> accepted;
  std::vector<std::set<std::string>> flags;
};

// A listener with its acceptor attached, served from the loop.
class AttachedListener : public ::testing::Test {
protected:
  void SetUp() override { listener.setAcceptor(&acceptor); }

  io::FdSelectManager mgr;
  ListeningSocket sock;
  // Members initialize in declaration order, so sock exists before listener takes its descriptor.
  TestListener listener{sock.release()};
  Acceptor acceptor;
};

bool isBlocking(int fd) { return (fcntl(fd, F_GETFL) & O_NONBLOCK) == 0; }

TEST(FdListener, AcceptsConnectionsMarkedIncomingWhileAnAcceptorIsAttached) {
  io::FdSelectManager mgr;
  ListeningSocket sock;
  TestListener listener(sock.release());
  Acceptor acceptor;
  // The listener starts blocking; setAcceptor switches the socket to non-blocking for the loop.
  EXPECT_TRUE(isBlocking(listener.fd));
  listener.setAcceptor(&acceptor);
  EXPECT_FALSE(isBlocking(listener.fd));
  int a = sock.connectClient(), b = sock.connectClient();
  EXPECT_TRUE(iotest::runUntil(mgr, [&] { return acceptor.accepted.size() == 2; }));
  for (const auto& flags : acceptor.flags)
    EXPECT_TRUE(flags.count("incoming"));

  listener.setAcceptor(nullptr);
  EXPECT_TRUE(isBlocking(listener.fd));
  int c = sock.connectClient();
  // Snapshot of acceptCalls: thirty units of event processing while detached must not call
  // acceptIo.
  int calls = listener.acceptCalls;
  mgr.processEvents(30);
  EXPECT_EQ(listener.acceptCalls, calls);
  EXPECT_EQ(acceptor.accepted.size(), 2u);
  // Attached again, the connection that queued meanwhile is taken at once.
  listener.setAcceptor(&acceptor);
  EXPECT_TRUE(iotest::runUntil(mgr, [&] { return acceptor.accepted.size() == 3; }, 1000));
  acceptor.accepted.clear();
  close(a);
  close(b);
  close(c);
}

TEST_F(AttachedListener, NotListeningLeavesConnectionsQueued) {
  // With listening off the connection stays in the backlog: waitReadable(0) sees it pending, and
  // once listening is on again one pass accepts it and empties the backlog.
  listener.setListening(false);
  EXPECT_FALSE(listener.isListening());
  int a = sock.connectClient();
  mgr.processEvents(30);
  EXPECT_TRUE(acceptor.accepted.empty());
  EXPECT_TRUE(listener.waitReadable(0));
  listener.setListening(true);
  mgr.processEvents(0);
  EXPECT_EQ(acceptor.accepted.size(), 1u);
  EXPECT_FALSE(listener.waitReadable(0));
  close(a);
}

TEST_F(AttachedListener, PauseTimerTurnsListeningBackOn) {
  listener.setListening(false);
  int a = sock.connectClient();
  plat::Timer* unused = nullptr;
  // Acts as the pause timer firing: it must turn listening back on, and the test expects false
  // from it.
  EXPECT_FALSE(listener.handleTimeout(unused));
  EXPECT_TRUE(listener.isListening());
  EXPECT_TRUE(iotest::runUntil(mgr, [&] { return acceptor.accepted.size() == 1; }, 1000));
  close(a);
}

TEST(FdListener, WaitReadableTimesOutWithoutAConnection) {
  ListeningSocket sock;
  TestListener listener(sock.release());
  int64_t start = plat::getMonotonicTime();
  EXPECT_FALSE(listener.waitReadable(50));
  EXPECT_GE(plat::getMonotonicTime() - start, 45 * 10000);
}

TEST(FdListener, ADestroyedManagerIsLeftAlone) {
  ListeningSocket sock;
  TestListener listener(sock.release());
  Acceptor acceptor;
  {
    // The manager is destroyed at the end of this block while the listener is attached; the
    // listener is then expected to report no acceptor.
    io::FdSelectManager mgr;
    listener.setAcceptor(&acceptor);
  }
  EXPECT_EQ(listener.acceptor(), nullptr);
  // Nothing to unregister from any more.
  listener.setAcceptor(nullptr);
}

struct Other : io::FdListener::OtherHandler {
  void handleOther(io::FdListener&) override { calls++; }
  int calls = 0;
};

TEST_F(AttachedListener, OtherEventsAreNotOfferedByTheSelectManager) {
  Other other;
  // Under the select manager, setting an other-events handler returns false, while handleOther can
  // still be called directly and reaches the handler; clearing it returns true.
  EXPECT_FALSE(listener.setOtherHandler(&other));
  listener.handleOther();
  EXPECT_EQ(other.calls, 1);
  EXPECT_TRUE(listener.setOtherHandler(nullptr));
}

}  // namespace
