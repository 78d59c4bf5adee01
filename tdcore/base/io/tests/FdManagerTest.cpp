/*
 * Tests of FdSelectManager, the select()-based loop that calls registered FdHandlers. TestHandler
 * writes each call into a shared vector as its name plus ":r", ":w" or ":gone", so a test can
 * check both which calls happened and their order. Handlers are added and removed with
 * registerHandler(h, true/false), say what to wait for through setInterest, and can be marked
 * ready without a descriptor through markReadable.
 */
#include "io/FdManager.h"

#include <pthread.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "IoTestUtil.h"
#include "plat/Exception.h"
#include "plat/Time.h"

namespace {

using iotest::nowMs;
using iotest::SocketPair;

// A handler over one end of a socket pair that records its calls.
struct TestHandler : io::FdHandler {
  TestHandler(int fd, std::string name, std::vector<std::string>* log)
      : io::FdHandler(fd, true), name(std::move(name)), log(log) {}
  // onRead lets a test act from inside dispatch, for example by unregistering another handler or
  // marking this one again.
  void handleReadable() override {
    log->push_back(name + ":r");
    if (onRead)
      onRead();
  }
  void handleWritable() override { log->push_back(name + ":w"); }
  void managerDestroyed() override { log->push_back(name + ":gone"); }
  std::string name;
  std::vector<std::string>* log;
  std::function<void()> onRead;
};

TEST(FdSelectManager, TimeoutConversion) {
  struct Case {
    int ms;
    bool limited;
    long sec, usec;
  } cases[] = {
      {-1, false, 0, 0}, {0, true, 0, 0}, {5, true, 0, 6000}, {999, true, 1, 0}, {2147483647, true, 2147483, 647000},
  };
  // A value of -1 means no limit, and 0 stays zero. Other waits gain one millisecond before the
  // split, so 5 gives 6000 µs and 999 gives exactly 1 s, while 2147483647 splits unchanged into
  // 2147483 s and 647000 µs.
  for (const Case& c : cases) {
    timeval tv{};
    EXPECT_EQ(io::FdSelectManager::toTimeval(c.ms, &tv), c.limited) << c.ms;
    if (c.limited) {
      EXPECT_EQ(tv.tv_sec, c.sec) << c.ms;
      EXPECT_EQ(tv.tv_usec, c.usec) << c.ms;
    }
  }
}

TEST(FdSelectManager, DispatchesReadableThenWritableAndTimersFirst) {
  io::FdSelectManager mgr;
  std::vector<std::string> log;
  SocketPair p;
  TestHandler h(p.fds[0], "h", &log);
  mgr.registerHandler(&h, true);
  mgr.setInterest(&h, true, true, false);

  struct Cb : plat::Timer::Callback {
    std::vector<std::string>* log;
    bool handleTimeout(plat::Timer*) override {
      log->push_back("timer");
      return false;
    }
  } cb;
  cb.log = &log;
  plat::Timer timer(&cb);
  // A zero-delay timer is due at once, and the log shows that timers run before the handler calls
  // of the same pass.
  timer.start(0);

  // This makes h readable; the socket is writable anyway, so one pass gives both calls, the read
  // first.
  ASSERT_EQ(write(p.fds[1], "x", 1), 1);
  EXPECT_TRUE(mgr.processEvents(1000));
  EXPECT_EQ(log, (std::vector<std::string>{"timer", "h:r", "h:w"}));
  mgr.registerHandler(&h, false);
}

TEST(FdSelectManager, OwnTimeoutRunningOutReturnsFalse) {
  io::FdSelectManager mgr;
  int64_t start = nowMs();
  EXPECT_FALSE(mgr.processEvents(20));
  EXPECT_GE(nowMs() - start, 19);
}

TEST(FdSelectManager, TimerShortensTheWaitAndCountsAsActivity) {
  io::FdSelectManager mgr;
  struct Cb : plat::Timer::Callback {
    int fired = 0;
    bool handleTimeout(plat::Timer*) override {
      fired++;
      return false;
    }
  } cb;
  plat::Timer timer(&cb);
  // The 5 ms timer is shorter than the 5000 ms asked for, so it sets the wait, and its firing
  // makes the pass return true.
  timer.start(5);
  int64_t start = nowMs();
  EXPECT_TRUE(mgr.processEvents(5000));
  EXPECT_LT(nowMs() - start, 1000);
  // The wait rounds up, so the timer is due when the pass ends.
  EXPECT_EQ(cb.fired, 1);
}

TEST(FdSelectManager, HandlerUnregisteringAnotherReadyHandlerStopsItsCall) {
  io::FdSelectManager mgr;
  std::vector<std::string> log;
  SocketPair p1, p2;
  auto a = std::make_unique<TestHandler>(p1.fds[0], "a", &log);
  auto b = std::make_unique<TestHandler>(p2.fds[0], "b", &log);
  // Handlers run from the highest address down: the first of the pair runs first.
  TestHandler* first = a.get() > b.get() ? a.get() : b.get();
  TestHandler* second = first == a.get() ? b.get() : a.get();
  for (TestHandler* h : {first, second}) {
    mgr.registerHandler(h, true);
    mgr.setInterest(h, true, false, false);
  }
  // The first handler to run removes the second, which select had already reported as readable.
  first->onRead = [&] { mgr.registerHandler(second, false); };
  ASSERT_EQ(write(p1.fds[1], "x", 1), 1);
  ASSERT_EQ(write(p2.fds[1], "x", 1), 1);
  mgr.processEvents(1000);
  // Removal also cancels the second handler's pending call in the same pass.
  EXPECT_EQ(log, std::vector<std::string>{first->name + ":r"});
  mgr.registerHandler(first, false);
}

TEST(FdSelectManager, MarkedReadableRunsInTheNextPassAtOnce) {
  io::FdSelectManager mgr;
  std::vector<std::string> log;
  TestHandler h(-1, "h", &log);
  mgr.registerHandler(&h, true);
  int calls = 0;
  // On its first call the handler marks itself again, so a second call is waiting for the next
  // pass.
  h.onRead = [&] {
    if (++calls == 1)
      mgr.markReadable(&h);
  };
  mgr.markReadable(&h);
  EXPECT_TRUE(mgr.processEvents(-1));
  EXPECT_EQ(calls, 1);
  int64_t start = nowMs();
  EXPECT_TRUE(mgr.processEvents(-1)) << "the wake timer ends the wait";
  EXPECT_EQ(calls, 2);
  // The second pass is ended by the pending mark rather than by any limit, so it must finish well
  // under 500 ms.
  EXPECT_LT(nowMs() - start, 500);
  mgr.registerHandler(&h, false);
}

TEST(FdSelectManager, DescriptorsAtOrAbove1024AreNeverWatched) {
  io::FdSelectManager mgr;
  std::vector<std::string> log;
  TestHandler h(1024, "h", &log);
  // With ownFd false, the handler does not close descriptor 1024, which it never opened.
  h.ownFd = false;
  mgr.registerHandler(&h, true);
  mgr.setInterest(&h, true, true, true);
  EXPECT_FALSE(mgr.processEvents(0));
  EXPECT_TRUE(log.empty());
  // A mark needs no select set, so it still reaches a handler whose descriptor is never watched.
  mgr.markReadable(&h);
  mgr.processEvents(0);
  EXPECT_EQ(log, std::vector<std::string>{"h:r"});
  mgr.registerHandler(&h, false);
}

TEST(FdSelectManager, ExceptionalReadinessIsDeliveredAsReadable) {
  // Urgent TCP data puts the receiving socket in the exceptional state.
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t len = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &len);
  int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  int server = accept(listener, nullptr, nullptr);
  close(listener);

  io::FdSelectManager mgr;
  std::vector<std::string> log;
  TestHandler h(server, "h", &log);
  mgr.registerHandler(&h, true);
  // Only the exceptional state is wanted, yet the expected log entry is a readable call.
  mgr.setInterest(&h, false, false, true);
  ASSERT_EQ(send(client, "!", 1, MSG_OOB), 1);
  // Urgent data may take more than one pass to arrive, so the test tries up to 50 passes of 20 ms.
  for (int i = 0; i < 50 && log.empty(); i++)
    mgr.processEvents(20);
  EXPECT_EQ(log, std::vector<std::string>{"h:r"});
  mgr.registerHandler(&h, false);
  close(client);
}

TEST(FdSelectManager, ThrowingHandlerLeavesTheOthersMarkedForTheNextPass) {
  io::FdSelectManager mgr;
  std::vector<std::string> log;
  TestHandler a(-1, "a", &log), b(-1, "b", &log);
  a.ownFd = b.ownFd = false;
  TestHandler* first = &a > &b ? &a : &b;
  TestHandler* second = first == &a ? &b : &a;
  mgr.registerHandler(&a, true);
  mgr.registerHandler(&b, true);
  bool thrown = false;
  // It throws on its first call only, so a later call would succeed.
  first->onRead = [&] {
    if (!thrown) {
      thrown = true;
      throw plat::Exception("boom");
    }
  };
  mgr.markReadable(&a);
  mgr.markReadable(&b);
  EXPECT_THROW(mgr.processEvents(0), plat::Exception);
  EXPECT_EQ(log, std::vector<std::string>{first->name + ":r"});
  // The second handler's mark survived the throw and runs now; the first is not called again,
  // because its mark was used.
  mgr.processEvents(0);
  EXPECT_EQ(log, (std::vector<std::string>{first->name + ":r", second->name + ":r"}));
  mgr.registerHandler(&a, false);
  mgr.registerHandler(&b, false);
}

// Does nothing; it only has to exist so the signal interrupts select instead of ending the
// process.
void onUsr1(int) {}

TEST(FdSelectManager, SignalDuringSelectRetriesWithTheTimeLeft) {
  struct sigaction sa {};
  sa.sa_handler = onUsr1;  // no SA_RESTART: select() fails with EINTR
  sigaction(SIGUSR1, &sa, nullptr);
  io::FdSelectManager mgr;
  pthread_t self = pthread_self();
  std::thread interrupter([self] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pthread_kill(self, SIGUSR1);
  });
  int64_t start = nowMs();
  // The interrupted select is restarted with the rest of the 100 ms, so the pass still returns
  // false.
  EXPECT_FALSE(mgr.processEvents(100));
  int64_t took = nowMs() - start;
  interrupter.join();
  // At least 99 ms shows the retry kept the full wait, and under 1000 ms shows it did not wait
  // without limit.
  EXPECT_GE(took, 99);
  EXPECT_LT(took, 1000);
  signal(SIGUSR1, SIG_DFL);
}

TEST(FdManager, DestructionTellsHandlersAndRestoresThePreviousManager) {
  std::vector<std::string> log;
  TestHandler h(-1, "h", &log);
  {
    io::FdSelectManager outer;
    EXPECT_EQ(io::FdManager::current(), &outer);
    {
      io::FdSelectManager nested(true);
      EXPECT_EQ(io::FdManager::current(), &nested);
      nested.registerHandler(&h, true);
    }
    // Destroying nested calls managerDestroyed on the handlers registered with it.
    EXPECT_EQ(log, std::vector<std::string>{"h:gone"});
    EXPECT_EQ(io::FdManager::current(), &outer);
  }
  EXPECT_EQ(io::FdManager::current(), nullptr);
}

TEST(FdManager, UnregisteredHandlerIsNoLongerWatched) {
  io::FdSelectManager mgr;
  std::vector<std::string> log;
  SocketPair p;
  auto h = std::make_unique<TestHandler>(p.fds[0], "h", &log);
  h->ownFd = false;
  mgr.registerHandler(h.get(), true);
  mgr.setInterest(h.get(), true, true, true);
  mgr.registerHandler(h.get(), false);
  h.reset();  // the handler is gone; its descriptor stays readable
  ASSERT_EQ(write(p.fds[1], "x", 1), 1);
  // The descriptor is readable but no longer watched, so the pass finds nothing and never reaches
  // the deleted handler.
  EXPECT_FALSE(mgr.processEvents(0));
  EXPECT_TRUE(log.empty());
  close(p.fds[0]);
}

TEST(FdManager, DroppingInterestDropsPendingMarks) {
  io::FdSelectManager mgr;
  std::vector<std::string> log;
  TestHandler h(-1, "h", &log);
  mgr.registerHandler(&h, true);
  mgr.markReadable(&h);
  mgr.markWritable(&h, true);
  // Setting no interest is accepted and clears both pending marks, so the pass below calls
  // nothing.
  EXPECT_TRUE(mgr.setInterest(&h, false, false, false));
  mgr.processEvents(0);
  EXPECT_TRUE(log.empty());
  // When its last flag is set, the six-argument form is refused and returns false.
  EXPECT_FALSE(mgr.setInterest(&h, false, false, false, false, true)) << "no fifth kind";
  mgr.registerHandler(&h, false);
}

}  // namespace
