/*
 * Tests of io::FdKicker, a pipe whose read end joins the FdSelectManager that is current when the
 * kicker is built, and whose kick() writes one byte to wake the loop. Three callbacks drive the
 * tests: Recorder keeps each byte, Drainer throws the contents away through drain(), and Thrower
 * reads one byte and then fails. Kicks come from the test thread, from another thread and from a
 * signal handler, and the last tests check what happens when the kicker or the manager goes first.
 */
#include "io/FdKicker.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "IoTestUtil.h"
#include "io/FdManager.h"
#include "os/SocketUtil.h"
#include "plat/Exception.h"
#include "plat/Time.h"
#include "rdr/InStream.h"

namespace {

using iotest::nowMs;

// Reads every byte the pipe holds, releasing each one as it goes.
struct Recorder : io::FdKickerCallback {
  // The loop has no break, so it ends only when a stream call throws; the first test shows that
  // this throw does not escape processEvents.
  void kicked(io::FdKicker& k, rdr::InStream& in) override {
    EXPECT_EQ(&k, kicker);
    calls++;
    while (true) {
      if (in.nUnread() == 0)
        in.check(true, 1);
      bytes.push_back(in.readU8());
      in.setCheckpoint();
    }
  }
  io::FdKicker* kicker = nullptr;
  int calls = 0;
  std::vector<int> bytes;
};

TEST(FdKicker, KickedBytesReachTheCallbackInOrderWithinOnePass) {
  io::FdSelectManager mgr;
  Recorder rec;
  // Building the kicker registers its read end with mgr, the current manager, as the next check
  // confirms.
  io::FdKicker kicker(&rec);
  rec.kicker = &kicker;
  EXPECT_EQ(kicker.manager, &mgr);
  EXPECT_EQ(kicker.kick(3), 1);
  EXPECT_EQ(kicker.kick(17), 1);
  EXPECT_EQ(kicker.kick(255), 1);
  // All three bytes are waiting before the pass, so a single callback reads 3, 17 and 255 in that
  // order.
  EXPECT_TRUE(mgr.processEvents(1000));
  EXPECT_EQ(rec.calls, 1);
  EXPECT_EQ(rec.bytes, (std::vector<int>{3, 17, 255}));

  // Nothing left: the next pass times out without calling back.
  EXPECT_FALSE(mgr.processEvents(20));
  EXPECT_EQ(rec.calls, 1);
}

TEST(FdKicker, BothEndsAreNonBlockingAndNotInherited) {
  io::FdSelectManager mgr;
  Recorder rec;
  io::FdKicker kicker(&rec);
  for (int fd : {kicker.fd, kicker.writeFd}) {
    EXPECT_TRUE(fcntl(fd, F_GETFL) & O_NONBLOCK) << fd;
    EXPECT_FALSE(os::getInheritable(fd)) << fd;
  }
}

TEST(FdKicker, KickFromAnotherThreadWakesAnEndlessWait) {
  io::FdSelectManager mgr;
  Recorder rec;
  io::FdKicker kicker(&rec);
  rec.kicker = &kicker;
  int64_t start = nowMs();
  std::thread t([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kicker.kick(9);
  });
  // A timeout of -1 has no limit, so only the kick from t can end this pass.
  EXPECT_TRUE(mgr.processEvents(-1));
  t.join();
  EXPECT_GE(nowMs() - start, 40);
  EXPECT_EQ(rec.bytes, std::vector<int>{9});
}

// A plain signal handler receives only the signal number, so it reaches the kicker through this
// global.
io::FdKicker* signalKicker = nullptr;
void kickFromSignal(int signal) { signalKicker->kick(static_cast<rdr::u8>(signal)); }

TEST(FdKicker, KickFromASignalHandlerWakesTheWait) {
  io::FdSelectManager mgr;
  Recorder rec;
  io::FdKicker kicker(&rec);
  rec.kicker = &kicker;
  signalKicker = &kicker;
  struct sigaction action {};
  action.sa_handler = kickFromSignal;  // no SA_RESTART: select() sees EINTR
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGUSR2, &action, &previous), 0);
  pthread_t self = pthread_self();
  std::thread t([self] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // The signal goes to the test thread, the one blocked in processEvents.
    pthread_kill(self, SIGUSR2);
  });
  EXPECT_TRUE(mgr.processEvents(-1));
  t.join();
  sigaction(SIGUSR2, &previous, nullptr);
  signalKicker = nullptr;
  // The byte may be read in the interrupted pass or the next one.
  if (rec.bytes.empty()) {
    EXPECT_TRUE(mgr.processEvents(1000));
  }
  EXPECT_EQ(rec.bytes, std::vector<int>{SIGUSR2});
}

// Drains on every call, as a wake-up-only user does.
struct Drainer : io::FdKickerCallback {
  void kicked(io::FdKicker& k, rdr::InStream&) override {
    calls++;
    // drain() empties the pipe, so one call covers every byte, however many were kicked.
    k.drain();
  }
  int calls = 0;
};

TEST(FdKicker, DrainDiscardsEverythingThePipeHolds) {
  io::FdSelectManager mgr;
  Drainer drainer;
  io::FdKicker kicker(&drainer);
  // More than one drain step, and more than the stream's buffer.
  int written = 0;
  // Kicking stops once the pipe is full, which is when kick no longer returns 1, or at 20000
  // bytes.
  while (written < 20000 && kicker.kick(1) == 1)
    written++;
  EXPECT_GE(written, 4096 * 2);
  EXPECT_TRUE(mgr.processEvents(1000));
  EXPECT_EQ(drainer.calls, 1);
  EXPECT_FALSE(mgr.processEvents(20));
  EXPECT_EQ(drainer.calls, 1);
  // The pipe takes bytes again after the drain.
  EXPECT_EQ(kicker.kick(1), 1);
  EXPECT_TRUE(mgr.processEvents(1000));
  EXPECT_EQ(drainer.calls, 2);
}

TEST(FdKicker, AFullPipeRefusesTheKickWithoutBlocking) {
  io::FdSelectManager mgr;
  Drainer drainer;
  io::FdKicker kicker(&drainer);
  ssize_t r;
  do {
    r = kicker.kick(0);
  } while (r == 1);
  // The write end is non-blocking, so a full pipe makes kick fail with EAGAIN instead of stalling
  // the caller.
  EXPECT_EQ(r, -1);
  EXPECT_EQ(errno, EAGAIN);
  // The bytes already there still wake the loop.
  EXPECT_TRUE(mgr.processEvents(1000));
  EXPECT_EQ(drainer.calls, 1);
}

struct Thrower : io::FdKickerCallback {
  void kicked(io::FdKicker&, rdr::InStream& in) override {
    calls++;
    // The byte is read before the throw, and only one was kicked, so the pipe is empty afterwards.
    in.readU8();
    throw plat::Exception("callback failed");
  }
  int calls = 0;
};

TEST(FdKicker, ExceptionFromTheCallbackReachesTheLoopAndReleasesTheByte) {
  io::FdSelectManager mgr;
  Thrower thrower;
  io::FdKicker kicker(&thrower);
  kicker.kick(1);
  // Unlike the stream exception that ends Recorder's loop, the callback's exception leaves
  // processEvents.
  EXPECT_THROW(mgr.processEvents(1000), plat::Exception);
  EXPECT_EQ(thrower.calls, 1);
  // There is no second call: the byte read before the throw is not seen again.
  EXPECT_FALSE(mgr.processEvents(20));
  EXPECT_EQ(thrower.calls, 1);
}

TEST(FdKicker, DestroyedKickerLeavesTheManager) {
  io::FdSelectManager mgr;
  Recorder rec;
  int readFd;
  {
    io::FdKicker kicker(&rec);
    readFd = kicker.fd;
    kicker.kick(1);
  }
  // The read end is closed and the manager no longer watches it.
  EXPECT_EQ(fcntl(readFd, F_GETFD), -1);
  EXPECT_FALSE(mgr.processEvents(20));
  EXPECT_EQ(rec.calls, 0);
}

TEST(FdKicker, ManagerGoingFirstIsForgotten) {
  Recorder rec;
  std::unique_ptr<io::FdKicker> kicker;
  {
    io::FdSelectManager mgr;
    kicker = std::make_unique<io::FdKicker>(&rec);
  }
  EXPECT_EQ(kicker->manager, nullptr);
  // The pipe is still open, so the kick succeeds even though no manager watches it.
  EXPECT_EQ(kicker->kick(1), 1);
  // The manager's destruction cleared the kicker's manager pointer, so the destructor has nothing
  // to unregister from.
  kicker.reset();  // touches no manager
}

TEST(FdKicker, WriteEndNotOwnedStaysOpen) {
  io::FdSelectManager mgr;
  Recorder rec;
  int writeFd;
  {
    io::FdKicker kicker(&rec);
    // With ownWriteFd false, the destructor leaves writeFd open, and the test must close it
    // itself.
    kicker.ownWriteFd = false;
    writeFd = kicker.writeFd;
  }
  EXPECT_NE(fcntl(writeFd, F_GETFD), -1);
  close(writeFd);
}

}  // namespace
