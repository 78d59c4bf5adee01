/*
 * Tests FdIo, the Io built on a file descriptor, on socket pairs driven by an FdSelectManager:
 * handler callbacks, lazy flushing and its flush timer, the shutdown variants and when the object
 * deletes itself, write half-close, losing the manager, pending errors and state transfer. TestIo
 * exposes the protected timer and interest flags and sets a flag from its destructor so deletion
 * can be observed, and Handler counts callbacks and collects input. Tests hook an Io into the loop
 * by setting a handler, pump it with processEvents or runUntil, and end each object through
 * shutdown or an owner, never delete.
 */
#include "io/FdIo.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "IoTestUtil.h"
#include "io/FdManager.h"
#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"
#include "plat/LogCapture.h"
#include "plat/Time.h"
#include "rdr/Exceptions.h"
#include "rdr/MemInStream.h"
#include "rdr/MemOutStream.h"

namespace {

using iotest::nowMs;
using iotest::runUntil;
using iotest::SocketPair;

// An FdIo that reports its deletion and shows its timers.
class TestIo : public io::FdIo {
public:
  // Non-blocking, owning the descriptor and without timeouts; connectPending makes it wait for
  // writability before the first writable call.
  TestIo(int fd, bool* deleted, bool connectPending = false)
      : io::FdIo(fd, true, connectPending, -1, -1, true), deleted_(deleted) {}
  const plat::Timer& getFlushTimer() const { return flushTimer; }
  bool wantsRead() const { return readWanted; }
  bool wantsWrite() const { return writeWanted; }
  // Feeds an error through handleError so getError can be checked without a real failure.
  void error(int e) { handleError(e); }

protected:
  // Protected: the object is ended by shutdown, which deletes it, and the flag records when that
  // happens.
  ~TestIo() override {
    if (deleted_)
      *deleted_ = true;
  }

private:
  bool* deleted_;
};

// Records the calls it gets; each may run an extra action.
struct Handler : io::IoHandler {
  // Unless onRead replaces it, drains the buffered input into received and releases it with
  // setCheckpoint, asking for one more byte whenever the buffer is empty.
  void ioReadable(io::Io& io) override {
    readable++;
    if (onRead) {
      onRead(io);
      return;
    }
    // Read what is there, releasing it: a BlockException ends the call.
    while (true) {
      if (io.in->nUnread() == 0)
        io.in->check(true, 1);
      int n = io.in->nUnread();
      received.append(reinterpret_cast<const char*>(io.in->getPtr()), n);
      io.in->advance(n);
      io.in->setCheckpoint();
    }
  }
  void ioWritable(io::Io& io) override {
    writable++;
    if (onWrite)
      onWrite(io);
  }
  void ioClosed(io::Io&) override { closed++; }

  int readable = 0, writable = 0, closed = 0;
  std::string received;
  std::function<void(io::Io&)> onRead, onWrite;
};

// Fills the socket's send direction until it takes nothing more.
void fillSocket(int fd) {
  // The descriptor is made non-blocking so the loop stops at the first refused write instead of
  // hanging, then its flags are restored.
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  char buf[4096] = {};
  while (write(fd, buf, sizeof buf) > 0) {
  }
  fcntl(fd, F_SETFL, flags);
}

// F_GETFD fails on a closed descriptor.
bool isOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

std::string pattern(size_t n) {
  // The i / 251 term breaks the 26-byte period of i * 7, so a chunk delivered at the wrong offset
  // is unlikely to compare equal.
  std::string s(n, '\0');
  for (size_t i = 0; i < n; i++)
    s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return s;
}

TEST(FdIo, NameIsTheDescriptorNumber) {
  // Not owned and never read, so descriptor 7 is only used for the name; getPeerName gives an
  // empty string here.
  io::FdIo* fdio = new io::FdIo(7, false, false, -1, -1, false);
  EXPECT_STREQ(fdio->getName(), "<fd7>");
  EXPECT_STREQ(fdio->getPeerName(), "");
  fdio->shutdown(false, false);
}

TEST(FdIo, ShutdownWithoutHandlerDeletesAtOnce) {
  SocketPair p;
  bool deleted = false;
  TestIo* fdio = new TestIo(p.fds[0], &deleted);
  // With no handler there is no loop pass to wait for, so the object is deleted inside shutdown
  // and its owned descriptor closed.
  fdio->shutdown(false, false);
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(isOpen(p.fds[0]));  // owned descriptor closed
}

TEST(FdIo, ConstructorMakesTheDescriptorNonBlockingWhenAsked) {
  SocketPair p;
  io::FdIo* blocking = new io::FdIo(p.fds[0], false, false, -1, -1, false);
  // The second constructor argument asks for non-blocking mode, the fourth and fifth are read and
  // write timeouts that setTimeout sets together, and the last decides whether shutdown closes the
  // descriptor.
  EXPECT_FALSE(fcntl(p.fds[0], F_GETFL) & O_NONBLOCK);
  blocking->shutdown(false, false);
  EXPECT_TRUE(isOpen(p.fds[0]));  // not owned
  io::FdIo* nonBlocking = new io::FdIo(p.fds[0], true, false, 250, 500, true);
  EXPECT_TRUE(fcntl(p.fds[0], F_GETFL) & O_NONBLOCK);
  EXPECT_EQ(nonBlocking->fdIn().timeoutMs, 250);
  EXPECT_EQ(nonBlocking->fdOut().writeTimeoutMs(), 500);
  nonBlocking->setTimeout(40);
  EXPECT_EQ(nonBlocking->fdIn().timeoutMs, 40);
  EXPECT_EQ(nonBlocking->fdOut().writeTimeoutMs(), 40);
  nonBlocking->shutdown(false, false);
}

TEST(FdIo, SetFdLaterServesTheDescriptor) {
  SocketPair p;
  // Descriptor -1 leaves the streams null until setFd supplies one.
  io::FdIo* fdio = new io::FdIo(-1, true, false, -1, -1, false);
  EXPECT_EQ(fdio->fd, -1);
  EXPECT_EQ(fdio->in, nullptr);
  fdio->setFd(p.fds[0], true, -1, -1, false);
  ASSERT_NE(fdio->in, nullptr);
  ASSERT_EQ(write(p.fds[1], "x", 1), 1);
  EXPECT_EQ(fdio->in->readU8(), 'x');
  fdio->shutdown(false, false);
}

TEST(FdIo, ReadableDataReachesTheHandler) {
  io::FdSelectManager mgr;
  SocketPair p;
  bool deleted = false;
  TestIo* fdio = new TestIo(p.fds[0], &deleted);
  Handler h;
  fdio->setHandler(&h, true);
  EXPECT_TRUE(fdio->wantsRead());
  EXPECT_FALSE(fdio->wantsWrite());
  ASSERT_EQ(write(p.fds[1], "hello", 5), 5);
  runUntil(mgr, [&] { return h.received.size() >= 5; });
  EXPECT_EQ(h.received, "hello");
  // Resetting the owner ends the Io at the next pass.
  io::IoOwner owner(fdio);
  owner.reset();
  mgr.processEvents(0);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(h.closed, 0);  // the owner's flags do not tell the handler
}

TEST(FdIo, NewHandlerIsToldItMayWriteInTheNextPass) {
  io::FdSelectManager mgr;
  SocketPair p;
  TestIo* fdio = new TestIo(p.fds[0], nullptr);
  Handler h;
  fdio->setHandler(&h, true);
  // setHandler with true schedules one ioWritable for the next pass instead of calling it at once.
  EXPECT_EQ(h.writable, 0);
  EXPECT_TRUE(mgr.processEvents(1000));
  EXPECT_EQ(h.writable, 1);
  // With nothing written, nothing more comes.
  EXPECT_FALSE(mgr.processEvents(20));
  EXPECT_EQ(h.writable, 1);
  fdio->shutdown(false, false);
  mgr.processEvents(0);
}

TEST(FdIo, BufferedInputIsReportedWithoutNewData) {
  io::FdSelectManager mgr;
  SocketPair p;
  TestIo* fdio = new TestIo(p.fds[0], nullptr);
  ASSERT_EQ(write(p.fds[1], "abcdef", 6), 6);
  // A blocking read before any handler buffers all six bytes.
  EXPECT_EQ(fdio->in->readU8(), 'a');
  fdio->in->setCheckpoint();
  Handler h;
  fdio->setHandler(&h, true);
  // Buffered bytes count as readable although the socket has nothing new; the checkpoint after 'a'
  // leaves the other five for the handler.
  EXPECT_TRUE(mgr.processEvents(0));
  EXPECT_EQ(h.readable, 1);
  EXPECT_EQ(h.received, "bcdef");
  fdio->shutdown(false, false);
  mgr.processEvents(0);
}

TEST(FdIo, MarkReadableCallsTheHandlerInTheNextPass) {
  io::FdSelectManager mgr;
  SocketPair p;
  TestIo* fdio = new TestIo(p.fds[0], nullptr);
  Handler h;
  h.onRead = [](io::Io&) {};
  fdio->setHandler(&h, true);
  mgr.processEvents(0);
  EXPECT_EQ(h.readable, 0);
  fdio->markReadable();
  // markReadable forces a readable call in the next pass even with no data.
  EXPECT_TRUE(mgr.processEvents(1000));
  EXPECT_EQ(h.readable, 1);
  fdio->shutdown(false, false);
  fdio->markReadable();  // shutting down: ignored
  mgr.processEvents(0);
  EXPECT_EQ(h.readable, 1);
}

TEST(FdIo, ConnectPendingWaitsForTheDescriptorToBecomeWritable) {
  io::FdSelectManager mgr;
  SocketPair p;
  // The filled socket stays unwritable, so the pending connect is not reported until drainPeer
  // makes room, after which write interest is dropped.
  fillSocket(p.fds[0]);
  bool deleted = false;
  TestIo* fdio = new TestIo(p.fds[0], &deleted, true);
  Handler h;
  fdio->setHandler(&h, true);
  EXPECT_TRUE(fdio->wantsWrite());
  mgr.processEvents(0);
  EXPECT_FALSE(mgr.processEvents(30));
  EXPECT_EQ(h.writable, 0);
  p.drainPeer();
  runUntil(mgr, [&] { return h.writable > 0; });
  EXPECT_EQ(h.writable, 1);
  EXPECT_FALSE(fdio->wantsWrite());
  fdio->shutdown(false, false);
  mgr.processEvents(0);
  EXPECT_TRUE(deleted);
}

TEST(FdIo, PeerClosingEndsInACleanShutdown) {
  plat::LogCapture capture("FdIo", 100);
  io::FdSelectManager mgr;
  SocketPair p;
  bool deleted = false;
  TestIo* fdio = new TestIo(p.fds[0], &deleted);
  Handler h;
  fdio->setHandler(&h, true);
  ASSERT_EQ(write(p.fds[1], "bye", 3), 3);
  p.closePeer();
  // The buffered "bye" is delivered before the end of stream is logged as a read error; then the
  // handler is told once and the object deletes itself.
  runUntil(mgr, [&] { return deleted; });
  EXPECT_TRUE(deleted);
  EXPECT_EQ(h.received, "bye");
  EXPECT_EQ(h.closed, 1);
  EXPECT_TRUE(capture.contains("Read error: End of IO stream"));
  EXPECT_TRUE(capture.contains("shutdown complete"));
  // Nothing is left to serve: the loop waits idle.
  EXPECT_FALSE(mgr.processEvents(30));
}

TEST(FdIo, LargeOutputIsFlushedLazilyAndArrivesWhole) {
  io::FdSelectManager mgr;
  SocketPair p;
  TestIo* fdio = new TestIo(p.fds[0], nullptr);
  Handler h;
  const std::string data = pattern(1 << 20);
  // Only the first writable call writes, so the 1 MiB is queued once; what the lazy flush leaves
  // behind goes out as the peer drains, and afterwards the flush timer is stopped.
  h.onWrite = [&](io::Io& io) {
    if (h.writable == 1) {
      io.out->writeBytes(data.data(), static_cast<int>(data.size()));
      io.out->flush();  // lazy: writes what the socket takes now
    }
  };
  fdio->setHandler(&h, true);
  std::string got;
  runUntil(mgr, [&] {
    got += p.drainPeer();
    return got.size() >= data.size();
  }, 10000);
  EXPECT_EQ(got.size(), data.size());
  EXPECT_TRUE(got == data);
  EXPECT_EQ(fdio->out->unflushedBytes(), 0);
  EXPECT_FALSE(fdio->getFlushTimer().isStarted());
  fdio->shutdown(false, false);
  mgr.processEvents(0);
}

TEST(FdIo, BlockedOutputAsksForWritabilityAndArmsTheFlushTimer) {
  io::FdSelectManager mgr;
  SocketPair p;
  TestIo* fdio = new TestIo(p.fds[0], nullptr);
  Handler h;
  fdio->setHandler(&h, true);
  mgr.processEvents(0);
  const std::string data = pattern(1 << 20);
  fdio->out->writeBytes(data.data(), static_cast<int>(data.size()));
  fdio->out->flush();
  // Output the socket would not take leaves write interest on and starts the flush timer, here at
  // 60000 ms.
  EXPECT_GT(fdio->out->unflushedBytes(), 0);
  EXPECT_TRUE(fdio->wantsWrite());
  EXPECT_TRUE(fdio->getFlushTimer().isStarted());
  EXPECT_EQ(fdio->getFlushTimer().getInterval(), 60000);
  fdio->shutdown(false, false);
  mgr.processEvents(0);
}

TEST(FdIo, FlushTimerIntervalFollowsLazyFlushTimeout) {
  struct Case {
    int seconds, ms;
  } cases[] = {{0, 0}, {1, 1000}, {60, 60000}, {2147483, 2147483000}, {2147484, INT_MAX}, {3000000, INT_MAX},
               {INT_MAX, INT_MAX}};
  // Seconds are scaled to milliseconds and clamped: 2147483 s gives 2147483000, within INT_MAX,
  // while 2147484 s would give 2147484000 and is clamped.
  for (const Case& c : cases)
    EXPECT_EQ(io::FdIo::lazyFlushMs(c.seconds), c.ms) << c.seconds;

  // The guard restores the global configuration after the test, so the raised LazyFlushTimeout
  // does not reach other tests.
  plat::ConfigTestGuard guard;
  ASSERT_TRUE(plat::Configuration::global().setParam("LazyFlushTimeout", "3000000", 10));
  io::FdSelectManager mgr;
  SocketPair p;
  fillSocket(p.fds[0]);
  TestIo* fdio = new TestIo(p.fds[0], nullptr);
  Handler h;
  fdio->setHandler(&h, true);
  fdio->out->writeU8(1);
  fdio->out->flush();
  EXPECT_EQ(fdio->getFlushTimer().getInterval(), INT_MAX);
  fdio->shutdown(false, false);
  mgr.processEvents(0);
}

TEST(FdIo, FlushShutdownWaitsForTheOutputThenTellsAndDeletes) {
  io::FdSelectManager mgr;
  SocketPair p;
  bool deleted = false;
  TestIo* fdio = new TestIo(p.fds[0], &deleted);
  Handler h;
  fdio->setHandler(&h, true);
  mgr.processEvents(0);
  const std::string data = pattern(600000);
  fdio->out->writeBytes(data.data(), static_cast<int>(data.size()));
  // Flushing shutdown that tells the handler: the Io lives on until the 600000 queued bytes reach
  // the peer, then reports ioClosed once, deletes itself and closes the descriptor, so the peer
  // reads end of stream.
  fdio->shutdown(true, true);
  for (int i = 0; i < 5; i++)
    mgr.processEvents(10);
  EXPECT_FALSE(deleted);  // the peer has not read yet
  EXPECT_EQ(h.closed, 0);
  std::string got;
  runUntil(mgr, [&] {
    got += p.drainPeer();
    return deleted;
  }, 10000);
  got += p.drainPeer();
  EXPECT_TRUE(deleted);
  EXPECT_EQ(h.closed, 1);
  EXPECT_TRUE(got == data);
  EXPECT_EQ(recv(p.fds[1], &got[0], 1, 0), 0);  // end of stream after the data
}

TEST(FdIo, FlushShutdownGivesUpOnAPeerThatReadsNothing) {
  plat::ConfigTestGuard guard;
  ASSERT_TRUE(plat::Configuration::global().setParam("LazyFlushTimeout", "1", 10));
  io::FdSelectManager mgr;
  SocketPair p;
  bool deleted = false;
  TestIo* fdio = new TestIo(p.fds[0], &deleted);
  Handler h;
  fdio->setHandler(&h, true);
  mgr.processEvents(0);
  const std::string data = pattern(1 << 20);
  fdio->out->writeBytes(data.data(), static_cast<int>(data.size()));
  int64_t start = nowMs();
  fdio->shutdown(true, true);
  // With LazyFlushTimeout at 1 s, a peer that reads nothing makes the flushing shutdown give up
  // after about a second; 900 to 3000 ms allows for timer slack.
  runUntil(mgr, [&] { return deleted; }, 5000);
  int64_t took = nowMs() - start;
  EXPECT_TRUE(deleted);
  EXPECT_EQ(h.closed, 1);
  EXPECT_GE(took, 900);
  EXPECT_LT(took, 3000);
}

TEST(FdIo, UnresponsivePeerMakesTheNextReadTimeOut) {
  plat::ConfigTestGuard guard;
  ASSERT_TRUE(plat::Configuration::global().setParam("LazyFlushTimeout", "1", 10));
  plat::LogCapture capture("FdIo", 100);
  io::FdSelectManager mgr;
  SocketPair p;
  bool deleted = false;
  TestIo* fdio = new TestIo(p.fds[0], &deleted);
  Handler h;
  fdio->setHandler(&h, true);
  mgr.processEvents(0);
  const std::string data = pattern(1 << 20);
  fdio->out->writeBytes(data.data(), static_cast<int>(data.size()));
  fdio->out->flush();
  int64_t start = nowMs();
  // No shutdown here: the expired flush timer is logged and turns into a read timeout that ends
  // the connection.
  runUntil(mgr, [&] { return deleted; }, 5000);
  EXPECT_TRUE(deleted);
  EXPECT_GE(nowMs() - start, 900);
  EXPECT_EQ(h.closed, 1);
  EXPECT_TRUE(capture.contains("flush timer"));
  EXPECT_TRUE(capture.contains("Read error: Timed out"));
}

TEST(FdIo, PeerResetWhileWritingEndsInAWriteErrorWithoutSigpipe) {
  plat::LogCapture capture("FdIo", 100);
  io::FdSelectManager mgr;
  SocketPair p;
  bool deleted = false;
  TestIo* fdio = new TestIo(p.fds[0], &deleted);
  Handler h;
  h.onRead = [](io::Io&) {};  // the handler only writes
  fdio->setHandler(&h, false);
  mgr.processEvents(0);
  const std::string data = pattern(1 << 20);
  fdio->out->writeBytes(data.data(), static_cast<int>(data.size()));
  fdio->out->flush();
  ASSERT_GT(fdio->out->unflushedBytes(), 0);
  p.closePeer();  // unread data: the peer resets the connection
  runUntil(mgr, [&] { return deleted; });
  EXPECT_TRUE(deleted);
  EXPECT_EQ(h.closed, 1);
  EXPECT_TRUE(capture.contains("Write error: write"));
  // The failing write is logged and ends the connection rather than the process, and SIGPIPE is
  // found set to be ignored.
  struct sigaction action {};
  sigaction(SIGPIPE, nullptr, &action);
  EXPECT_EQ(action.sa_handler, SIG_IGN);
  EXPECT_FALSE(mgr.processEvents(30));
}

TEST(FdIo, ShutdownWithoutTellingForgetsTheHandler) {
  io::FdSelectManager mgr;
  SocketPair p;
  bool deleted = false;
  TestIo* fdio = new TestIo(p.fds[0], &deleted);
  Handler h;
  fdio->setHandler(&h, true);
  ASSERT_EQ(write(p.fds[1], "data", 4), 4);
  fdio->shutdown(false, false);
  EXPECT_FALSE(deleted);  // completes from the loop
  mgr.processEvents(0);
  EXPECT_TRUE(deleted);
  // Neither the waiting data nor the close reaches the handler.
  EXPECT_EQ(h.readable, 0);
  EXPECT_EQ(h.closed, 0);
}

TEST(FdIo, HandlerMayShutDownFromInsideItsCall) {
  io::FdSelectManager mgr;
  SocketPair p;
  bool deleted = false;
  TestIo* fdio = new TestIo(p.fds[0], &deleted);
  Handler h;
  // Shutting down from inside ioReadable is allowed; ioClosed follows once.
  h.onRead = [](io::Io& io) { io.shutdown(false, true); };
  fdio->setHandler(&h, true);
  ASSERT_EQ(write(p.fds[1], "x", 1), 1);
  runUntil(mgr, [&] { return deleted; });
  EXPECT_EQ(h.readable, 1);
  EXPECT_EQ(h.closed, 1);
}

TEST(FdIo, WriteShutdownWithPendingOutputHalfClosesOnceFlushed) {
  io::FdSelectManager mgr;
  SocketPair p;
  TestIo* fdio = new TestIo(p.fds[0], nullptr);
  Handler h;
  fdio->setHandler(&h, true);
  mgr.processEvents(0);
  const std::string data = pattern(500000);
  fdio->out->writeBytes(data.data(), static_cast<int>(data.size()));
  fdio->out->flush();
  ASSERT_GT(fdio->out->unflushedBytes(), 0);
  // With output still queued, shutdownWrite returns true and the half-close waits for the queue to
  // drain; the test expects state 1 meanwhile.
  EXPECT_TRUE(fdio->out->shutdownWrite());
  EXPECT_EQ(fdio->getState(), 1);
  std::string got;
  bool eof = false;
  int64_t end = nowMs() + 10000;
  while (!eof && nowMs() < end) {
    mgr.processEvents(10);
    char buf[65536];
    ssize_t n;
    // With MSG_DONTWAIT, 0 means end of stream, and -1 with nothing to read keeps the outer loop
    // going.
    while ((n = recv(p.fds[1], buf, sizeof buf, MSG_DONTWAIT)) > 0)
      got.append(buf, static_cast<size_t>(n));
    eof = n == 0;
  }
  EXPECT_TRUE(eof);
  EXPECT_TRUE(got == data);
  // The read direction still works.
  ASSERT_EQ(write(p.fds[1], "more", 4), 4);
  runUntil(mgr, [&] { return h.received == "more"; });
  EXPECT_EQ(h.received, "more");
  fdio->shutdown(false, false);
  mgr.processEvents(0);
}

TEST(FdIo, WriteShutdownAfterAFullFlushEndsThePeersInput) {
  io::FdSelectManager mgr;
  SocketPair p;
  TestIo* fdio = new TestIo(p.fds[0], nullptr);
  Handler h;
  fdio->setHandler(&h, true);
  fdio->out->writeBytes("Permissions=x", 13);
  fdio->out->flush();
  ASSERT_EQ(fdio->out->unflushedBytes(), 0);
  // With nothing queued the half-close is immediate: the peer reads the 13 bytes and then end of
  // stream, and the writable call setHandler scheduled never arrives.
  fdio->out->shutdownWrite();
  EXPECT_EQ(fdio->getState(), 1);
  char buf[32];
  EXPECT_EQ(recv(p.fds[1], buf, sizeof buf, 0), 13);
  EXPECT_EQ(recv(p.fds[1], buf, sizeof buf, 0), 0);
  // Writability after the half-close no longer reaches the handler.
  runUntil(mgr, [] { return false; }, 50);
  EXPECT_EQ(h.writable, 0);
  fdio->shutdown(false, false);
  mgr.processEvents(0);
}

TEST(FdIo, ManagerGoingAwayCompletesAShutdownAndForgetsAnOpenIo) {
  SocketPair p1, p2;
  bool deleted1 = false, deleted2 = false;
  TestIo* closing = new TestIo(p1.fds[0], &deleted1);
  TestIo* open = new TestIo(p2.fds[0], &deleted2);
  Handler h1, h2;
  {
    io::FdSelectManager mgr;
    closing->setHandler(&h1, true);
    open->setHandler(&h2, true);
    fillSocket(p1.fds[0]);
    closing->out->writeU8(1);
    closing->shutdown(true, true);
  }
  // Leaving the scope destroyed the manager, which finished the flushing shutdown although the
  // peer never read, and detached the open Io's handler without deleting it.
  EXPECT_TRUE(deleted1);
  EXPECT_EQ(h1.closed, 1);
  EXPECT_FALSE(deleted2);
  EXPECT_EQ(open->getHandler(), nullptr);
  open->shutdown(false, false);  // no manager left: deleted at once
  EXPECT_TRUE(deleted2);
  EXPECT_EQ(h2.closed, 0);
}

TEST(FdIo, DetachingTheHandlerLeavesTheManager) {
  io::FdSelectManager mgr;
  SocketPair p;
  bool deleted = false;
  TestIo* fdio = new TestIo(p.fds[0], &deleted);
  Handler h;
  fdio->setHandler(&h, true);
  // A null handler takes the Io out of the loop: no interest, no calls, and reads block again.
  fdio->setHandler(nullptr, false);
  EXPECT_FALSE(fdio->wantsRead());
  ASSERT_EQ(write(p.fds[1], "x", 1), 1);
  mgr.processEvents(0);
  EXPECT_FALSE(mgr.processEvents(30));
  EXPECT_EQ(h.readable, 0);
  EXPECT_EQ(h.writable, 0);
  // Blocking reads again.
  EXPECT_EQ(fdio->in->readU8(), 'x');
  fdio->shutdown(false, false);
  EXPECT_TRUE(deleted);
}

void ignoreSignal(int) {}

TEST(FdIo, SignalsDuringTheWaitLoseNoData) {
  struct sigaction action {};
  action.sa_handler = ignoreSignal;  // no SA_RESTART: select() fails with EINTR
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
  io::FdSelectManager mgr;
  SocketPair p;
  TestIo* fdio = new TestIo(p.fds[0], nullptr);
  Handler h;
  fdio->setHandler(&h, true);
  mgr.processEvents(0);
  pthread_t self = pthread_self();
  int peer = p.fds[1];
  std::thread t([self, peer] {
    for (int i = 0; i < 5; i++) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      pthread_kill(self, SIGUSR1);
    }
    ASSERT_EQ(write(peer, "late", 4), 4);
  });
  // The loop repeats processEvents(-1), an unbounded wait, until "late" arrives; the five SIGUSR1
  // interrupts before it must not lose it.
  while (h.received.size() < 4)
    mgr.processEvents(-1);
  t.join();
  // The previous SIGUSR1 disposition is restored for later tests.
  sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_EQ(h.received, "late");
  fdio->shutdown(false, false);
  mgr.processEvents(0);
}

TEST(FdIo, PendingSocketError) {
  SocketPair p;
  TestIo* fdio = new TestIo(p.fds[0], nullptr);
  EXPECT_EQ(fdio->getError(), 0);
  // An error passed to handleError is what getError reports afterwards.
  fdio->error(ECONNRESET);
  EXPECT_EQ(fdio->getError(), ECONNRESET);
  fdio->shutdown(false, false);

  // The test relies on descriptor 1000 being unopened, so getsockopt fails with EBADF and getError
  // throws.
  io::FdIo* bad = new io::FdIo(1000, false, false, -1, -1, false);
  try {
    bad->getError();
    ADD_FAILURE() << "no exception";
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(e.error(), EBADF);
    EXPECT_NE(strstr(e.message(), "getsockopt"), nullptr);
  }
  bad->shutdown(false, false);
}

TEST(FdIo, StateTransferCarriesFlagsAndUnreadInput) {
  SocketPair p1, p2;
  io::FdIo* from = new io::FdIo(p1.fds[0], true, false, -1, -1, false);
  from->flags = {"incoming", "secureTransport"};
  ASSERT_EQ(write(p1.fds[1], "xyz123", 6), 6);
  EXPECT_EQ(from->in->readU8(), 'x');
  rdr::MemOutStream saved;
  // saveState writes the flags and the input buffered but not yet read; the 'x' already consumed
  // is not carried.
  from->saveState(saved);
  from->shutdown(false, false);

  io::FdIo* to = new io::FdIo(p2.fds[0], true, false, -1, -1, false);
  to->flags = {"incoming"};
  rdr::MemInStream is(saved.data(), static_cast<size_t>(saved.length()));
  // The restored object ends with the source's flags and reads the five remaining bytes from its
  // buffer, though its own socket has no data.
  to->restoreState(is);
  EXPECT_EQ(to->flags, (std::set<std::string>{"incoming", "secureTransport"}));
  char buf[5];
  to->in->readBytes(buf, 5);
  EXPECT_EQ(std::string(buf, 5), "yz123");
  to->shutdown(false, false);
}

}  // namespace
