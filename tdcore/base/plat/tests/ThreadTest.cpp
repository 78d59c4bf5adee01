/*
 * Tests for plat::Thread's life cycle, the recursive plat::Mutex and plat::Condition. A Thread
 * runs either a Runnable passed to it or its own overridden run(); its state moves from created to
 * joined, and start, join, detach and the destructor are checked in and out of that order. A
 * thread not started by this layer gets a record with state kNative from Thread::current().
 * Several tests poll atomics with short sleeps, because finishing and self-deletion happen on the
 * worker thread.
 */
#include "plat/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "plat/LogCapture.h"

namespace {

// Counts run() calls and records whether Thread::current() inside run() is the Thread that called
// it.
class Counter : public plat::Runnable {
public:
  void run(plat::Thread* thread) override {
    ++calls;
    sawSelf = plat::Thread::current() == thread;
  }
  std::atomic<int> calls{0};
  std::atomic<bool> sawSelf{false};
};

TEST(Thread, RunsItsRunnableOnceAndJoins) {
  Counter counter;
  plat::Thread thread("worker", &counter);
  EXPECT_EQ(thread.state(), plat::Thread::kCreated);
  EXPECT_STREQ(thread.name(), "worker");
  thread.start();
  thread.start();  // a second start does nothing
  EXPECT_EQ(thread.join(), &thread);
  EXPECT_EQ(thread.state(), plat::Thread::kJoined);
  EXPECT_EQ(thread.join(), &thread);  // again: at once
  EXPECT_EQ(counter.calls, 1);
  EXPECT_TRUE(counter.sawSelf);
}

class Subclass : public plat::Thread {
public:
  Subclass() : plat::Thread("sub") {}
  // Joining here, before the derived members are destroyed, keeps run() from touching ran after it
  // is gone.
  ~Subclass() override { join(); }
  std::atomic<int> ran{0};

protected:
  void run() override { ++ran; }
};

TEST(Thread, SubclassesOverrideRun) {
  Subclass thread;
  thread.start();
  thread.join();
  EXPECT_EQ(thread.ran, 1);
}

TEST(Thread, JoiningAThreadNeverStartedMarksItJoined) {
  Counter counter;
  {
    plat::Thread thread("idle", &counter);
    EXPECT_EQ(thread.join(), &thread);
    EXPECT_EQ(thread.state(), plat::Thread::kJoined);
    thread.start();  // only a created thread starts
    EXPECT_EQ(thread.state(), plat::Thread::kJoined);
  }
  EXPECT_EQ(counter.calls, 0);
}

// The 30 ms sleep makes the scope end while run() is likely still going, so done can only be true
// if the destructor waited for it.
TEST(Thread, DestructorJoinsARunningThread) {
  std::atomic<bool> done{false};
  struct Slow : plat::Runnable {
    std::atomic<bool>* done;
    void run(plat::Thread*) override {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      *done = true;
    }
  } slow;
  slow.done = &done;
  {
    plat::Thread thread("slow", &slow);
    thread.start();
  }
  EXPECT_TRUE(done);
}

TEST(Thread, CurrentRecordOfAForeignThreadIsNative) {
  plat::Thread* main1 = plat::Thread::current();
  plat::Thread* main2 = plat::Thread::current();
  EXPECT_EQ(main1, main2);
  EXPECT_STREQ(main1->name(), "Native");
  EXPECT_EQ(main1->state(), plat::Thread::kNative);
  EXPECT_TRUE(pthread_equal(main1->handle(), pthread_self()));
  // The record of a native thread cannot be joined and returns null.
  EXPECT_EQ(main1->join(), nullptr);
  // A thread started outside this layer gets its own record, released with it.
  plat::Thread* other = nullptr;
  std::thread t([&] {
    other = plat::Thread::current();
    EXPECT_EQ(other, plat::Thread::current());
  });
  t.join();
  EXPECT_NE(other, main1);
}

// Counts its own destruction through gone_; with wait_ set, run() spins until release is set.
class SelfDeleting : public plat::Thread {
public:
  SelfDeleting(std::atomic<int>* gone, bool wait) : plat::Thread("detached"), gone_(gone), wait_(wait) {}
  ~SelfDeleting() override { ++*gone_; }
  std::atomic<bool> release{false};

protected:
  void run() override {
    while (wait_ && !release)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

private:
  std::atomic<int>* gone_;
  bool wait_;
};

// Polls for about two seconds at most (2000 steps of 1 ms).
void waitFor(const std::atomic<int>& value, int expected) {
  for (int i = 0; i < 2000 && value != expected; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(Thread, DetachedThreadDeletesItselfWhenItFinishes) {
  std::atomic<int> gone{0};
  auto* running = new SelfDeleting(&gone, true);
  running->start();
  running->detach();  // still running: it deletes itself at the end
  // A detached thread can no longer be joined and returns null.
  EXPECT_EQ(running->join(), nullptr);
  running->release = true;
  waitFor(gone, 1);
  EXPECT_EQ(gone, 1);

  auto* finished = new SelfDeleting(&gone, false);
  finished->start();
  while (finished->state() != plat::Thread::kFinished)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  finished->detach();  // already finished: deleted at once
  EXPECT_EQ(gone, 2);
}

// Captures messages of the "Threading" category at level 100; the first line is the creation
// record and the last the destruction record.
TEST(Thread, LogsItsLifeAtDebugLevel) {
  plat::LogCapture capture("Threading", 100);
  Counter counter;
  {
    plat::Thread thread("logged", &counter);
    thread.start();
  }
  auto lines = capture.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].text, "created   logged 0");
  EXPECT_EQ(lines[0].level, 100);
  for (const char* event : {"started", "stopped", "destroy", "join", "joined", "destroyed"})
    EXPECT_TRUE(capture.contains(std::string(event) + " ")) << event;
  EXPECT_EQ(lines.back().text.substr(0, 17), "destroyed logged ");
}

// The same thread locks twice and try_lock still succeeds, which a plain mutex would not allow;
// the attribute is one shared object, returned by each call.
TEST(Mutex, IsRecursive) {
  plat::Mutex mutex;
  std::lock_guard<plat::Mutex> outer(mutex);
  std::lock_guard<plat::Mutex> inner(mutex);
  EXPECT_TRUE(mutex.try_lock());
  mutex.unlock();
  int type = -1;
  pthread_mutexattr_gettype(plat::Thread::recursiveMutexAttr(), &type);
  EXPECT_EQ(type, PTHREAD_MUTEX_RECURSIVE);
  EXPECT_EQ(plat::Thread::recursiveMutexAttr(), plat::Thread::recursiveMutexAttr());
}

TEST(Mutex, ExcludesOtherThreads) {
  plat::Mutex mutex;
  long total = 0;
  auto add = [&] {
    for (int i = 0; i < 100000; ++i) {
      std::lock_guard<plat::Mutex> guard(mutex);
      ++total;
    }
  };
  std::thread a(add);
  std::thread b(add);
  a.join();
  b.join();
  EXPECT_EQ(total, 200000);
}

// The while loop covers both a signal sent before the wait starts and a wake-up with ready still
// false.
TEST(Condition, WakesAWaiter) {
  plat::Mutex mutex;
  plat::Condition cond(mutex);
  bool ready = false;
  std::thread t([&] {
    std::lock_guard<plat::Mutex> guard(mutex);
    ready = true;
    cond.signal();
  });
  {
    std::unique_lock<plat::Mutex> guard(mutex);
    while (!ready)
      EXPECT_TRUE(cond.wait());
  }
  t.join();
  EXPECT_TRUE(ready);
}

TEST(ConditionDeathTest, TimedWaitIsAFailedAssertion) {
  // The process already has threads, so the death test must re-execute itself rather than fork
  // from a threaded state; a timeout other than -1 fails an assertion.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        plat::Mutex mutex;
        plat::Condition cond(mutex);
        std::lock_guard<plat::Mutex> guard(mutex);
        cond.wait(0);
      },
      "timeoutMs == -1.*Condition timed wait not implemented yet");
}

}  // namespace
