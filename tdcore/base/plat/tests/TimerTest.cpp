/*
 * Tests for the timer scheduler, the circular buffer and the deferred deletion helper. Most tests
 * drive a TimerManager subclass whose clock is a plain field they move by hand. They arm Probe
 * timers, call processTimers or msToNextTimer, and check which call-backs ran, in what order, and
 * the returned wait in milliseconds: -1 when nothing is armed, 0 after due timers fired. A timer
 * joins the thread's current manager when it is started, and a nested manager takes that role
 * until it is destroyed. The last timer tests use the real clock and check the fatal assertions on
 * misuse.
 */
#include "plat/Timer.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "plat/CircularVector.h"
#include "plat/DeferredDeleter.h"
#include "plat/LogCapture.h"
#include "plat/Time.h"

namespace {

using plat::kTicksPerMs;
using plat::Timer;
using plat::TimerManager;

// A manager on a clock that the test moves by hand.
class FakeClockManager : public TimerManager {
public:
  // A manager made with nested set to true may be created while another manager is current in the
  // same thread, as the death tests show.
  explicit FakeClockManager(bool nested = false) : TimerManager(nested) {}

  // Only the stored time moves here; the manager sees it at its next readClock call.
  void advanceMs(int64_t ms) { now += ms * kTicksPerMs; }

  int64_t now = 1000000 * kTicksPerMs;
  // A one-shot flag: the next readClock that gets a jumped pointer reports it and clears it, so
  // only one read sees the jump.
  bool reportJump = false;
  // Holds the latest acceptable time the manager passed to its last clock read, so
  // ClockJumpRestartsTimers can check how that bound is formed.
  int64_t lastExpected = 0;

protected:
  // The manager reads time only through this override. When jumped is null the flag stays set for
  // a later read that does pass a pointer.
  int64_t readClock(int64_t latestExpected, bool* jumped) override {
    lastExpected = latestExpected;
    if (jumped) {
      *jumped = reportJump;
      reportJump = false;
    }
    return now;
  }
};

// A timer that records its firings in a shared log and runs an optional action.
struct Probe : Timer::Callback {
  Probe(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
  // The checks show the timer is already unarmed when its call-back runs. Returning repeat set to
  // true asks the manager to arm it again; an action that restarts the timer itself takes
  // precedence (see CallbacksMayStopAndStartTimersOfTheSameRun).
  bool handleTimeout(Timer* t) override {
    EXPECT_EQ(t, &timer);
    EXPECT_FALSE(timer.isStarted());
    log->push_back(name);
    fired++;
    if (action)
      action();
    return repeat;
  }
  std::string name;
  std::vector<std::string>* log;
  std::function<void()> action;
  bool repeat = false;
  int fired = 0;
  // Declared last, so name and log are set before the timer is built with this probe as its
  // call-back.
  Timer timer{this};
};

// d, due at 5 ms, fires first. a, b and c, all due at 10 ms, fire in arming order even though late
// (11 ms) was armed between b and c.
TEST(TimerManager, FiresTiesInArmingOrderAfterEarlierTimers) {
  FakeClockManager m;
  std::vector<std::string> log;
  Probe a("a", &log), b("b", &log), c("c", &log), d("d", &log), late("late", &log);
  a.timer.start(10);
  b.timer.start(10);
  late.timer.start(11);
  c.timer.start(10);
  d.timer.start(5);
  m.advanceMs(10);
  EXPECT_EQ(m.processTimers(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"d", "a", "b", "c"}));
  EXPECT_FALSE(a.timer.isStarted());
  EXPECT_TRUE(late.timer.isStarted());
  // late was armed for 11 ms and the clock moved 10, so 1 ms remains.
  EXPECT_EQ(m.processTimers(), 1);
}

TEST(TimerManager, ReportsTimeToTheNextTimer) {
  FakeClockManager m;
  std::vector<std::string> log;
  Probe p("p", &log);
  EXPECT_EQ(m.msToNextTimer(), -1);
  EXPECT_EQ(m.processTimers(), -1);
  p.timer.start(0);
  const int64_t base = m.now;
  // The clock is set relative to the due time, at ten thousand ticks per millisecond. The
  // remaining wait is rounded up: 10001 ticks gives 2 ms, 10000 and 1 tick give 1 ms, and a due or
  // overdue timer gives 0.
  struct {
    int64_t offsetTicks;  // the clock relative to the due time
    int expected;
  } cases[] = {
      {-10001, 2}, {-10000, 1}, {-9999, 1}, {-1, 1}, {0, 0}, {1, 0}, {1000000000, 0},
  };
  for (const auto& c : cases) {
    m.now = base + c.offsetTicks;
    int64_t read = 0;
    EXPECT_EQ(m.msToNextTimer(&read), c.expected) << c.offsetTicks;
    // The optional out-parameter receives the clock value the call used.
    EXPECT_EQ(read, m.now);
  }
  // Due in half a millisecond: processTimers waits 1 ms and calls nothing.
  m.now = base - 5000;
  EXPECT_EQ(m.processTimers(), 1);
  EXPECT_TRUE(log.empty());
  // 70000 ticks before the due time is exactly 7 ms, so nothing rounds up.
  m.now = base - 70000;
  EXPECT_EQ(m.processTimers(), 7);
  m.now = base;
  EXPECT_EQ(m.processTimers(), 0);
  EXPECT_EQ(log.size(), 1u);
  // The timer did not repeat, so nothing is armed any more.
  EXPECT_EQ(m.processTimers(), -1);
}

// INT_MAX milliseconds does not overflow: the remaining time is kept in 64-bit ticks, and both
// wait calls return exactly INT_MAX.
TEST(TimerManager, LongIntervalsStayInRange) {
  FakeClockManager m;
  std::vector<std::string> log;
  Probe p("p", &log);
  p.timer.start(INT_MAX);
  EXPECT_EQ(m.msToNextTimer(), INT_MAX);
  EXPECT_EQ(m.processTimers(), INT_MAX);
  EXPECT_EQ(p.timer.getRemaining(), INT64_C(2147483647) * kTicksPerMs);
  EXPECT_EQ(p.timer.getInterval(), INT_MAX);
}

TEST(TimerManager, RepeatingTimerKeepsItsPhaseUnlessTooLate) {
  FakeClockManager m;
  std::vector<std::string> log;
  Probe p("p", &log);
  p.repeat = true;
  p.timer.start(100);
  // 30 ms late: the next due time is the old one plus the interval.
  m.advanceMs(130);
  EXPECT_EQ(m.processTimers(), 0);
  EXPECT_TRUE(p.timer.isStarted());
  // Due at 100, run at 130: the next due time is 200, so 70 ms remain.
  EXPECT_EQ(p.timer.getRemaining(), 70 * kTicksPerMs);
  // 250 ms late: next due 100 ms from now, no catching up.
  m.advanceMs(70 + 250);
  EXPECT_EQ(m.processTimers(), 0);
  EXPECT_EQ(p.fired, 2);
  EXPECT_EQ(p.timer.getRemaining(), 100 * kTicksPerMs);
  m.advanceMs(100);
  EXPECT_EQ(m.processTimers(), 0);
  EXPECT_EQ(p.fired, 3);
}

TEST(TimerManager, CallbacksMayStopAndStartTimersOfTheSameRun) {
  FakeClockManager m;
  std::vector<std::string> log;
  Probe first("first", &log), stopped("stopped", &log), self("self", &log), zero("zero", &log);
  first.action = [&] {
    stopped.timer.stop();
    zero.timer.start(0);
  };
  // Restarted inside its own call-back: the new schedule holds, not the interval.
  self.repeat = true;
  self.action = [&] { self.timer.start(50); };
  first.timer.start(1);
  stopped.timer.start(1);
  self.timer.start(1);
  m.advanceMs(1);
  EXPECT_EQ(m.processTimers(), 0);
  // stopped never runs, because first's action stopped it before its turn in the run; zero was
  // started during the run and is not called in it.
  EXPECT_EQ(log, (std::vector<std::string>{"first", "self"}));
  EXPECT_FALSE(stopped.timer.isStarted());
  // self returned repeat but had restarted itself for 50 ms, so 50 ms remain rather than its 1 ms
  // interval.
  EXPECT_EQ(self.timer.getRemaining(), 50 * kTicksPerMs);
  // The 0 ms timer started from a call-back runs in the next run only.
  EXPECT_TRUE(zero.timer.isStarted());
  EXPECT_EQ(m.processTimers(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "self", "zero"}));
}

TEST(TimerManager, RestartMovesAnArmedTimer) {
  FakeClockManager m;
  std::vector<std::string> log;
  Probe a("a", &log), b("b", &log);
  a.timer.start(10);
  b.timer.start(20);
  // Starting an armed timer again moves it: a is now due at 30, after b at 20.
  a.timer.start(30);
  EXPECT_EQ(m.msToNextTimer(), 20);
  m.advanceMs(30);
  m.processTimers();
  EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
  a.timer.stop();
  // A second stop on a stopped timer leaves it stopped.
  a.timer.stop();
  EXPECT_FALSE(a.timer.isStarted());
}

TEST(TimerManager, ThrowingCallbackLeavesTheRestOfTheRunStopped) {
  FakeClockManager m;
  std::vector<std::string> log;
  Probe thrower("thrower", &log), waiting("waiting", &log), later("later", &log);
  thrower.repeat = true;
  thrower.action = [] { throw std::runtime_error("boom"); };
  thrower.timer.start(1);
  waiting.timer.start(1);
  later.timer.start(5);
  m.advanceMs(1);
  // The exception leaves processTimers. thrower is not armed again although it asked to repeat,
  // and waiting, due in the same run, is left unarmed and uncalled. later, not yet due, stays
  // armed.
  EXPECT_THROW(m.processTimers(), std::runtime_error);
  EXPECT_FALSE(thrower.timer.isStarted());
  EXPECT_FALSE(waiting.timer.isStarted());
  EXPECT_TRUE(later.timer.isStarted());
  // Stopping or starting them later is safe; the next run does not call them.
  waiting.timer.stop();
  m.advanceMs(4);
  EXPECT_EQ(m.processTimers(), 0);
  // waiting is absent from the log: it was never called after the throw.
  EXPECT_EQ(log, (std::vector<std::string>{"thrower", "later"}));
  // Restarting it afterwards works as usual; it fires in the next run.
  waiting.timer.start(0);
  EXPECT_EQ(m.processTimers(), 0);
  EXPECT_EQ(waiting.fired, 1);
}

TEST(TimerManager, NestedManagerRunsOnlyItsOwnTimersAndCancelsThemAtTheEnd) {
  FakeClockManager outer;
  std::vector<std::string> log;
  Probe o("outer", &log), n("nested", &log);
  o.timer.start(0);
  {
    FakeClockManager nested(true);
    // Constructing the nested manager made it the thread's current one.
    EXPECT_EQ(&TimerManager::current(), &nested);
    n.timer.start(0);
    // o is due too but belongs to the outer manager, so only n runs here.
    EXPECT_EQ(nested.processTimers(), 0);
    EXPECT_EQ(log, std::vector<std::string>{"nested"});
    n.timer.start(10);
    EXPECT_TRUE(n.timer.isStarted());
  }
  // Destroying the nested manager cancelled n. The outer manager is current again, and o is still
  // armed and fires in the next run.
  EXPECT_FALSE(n.timer.isStarted());
  EXPECT_TRUE(o.timer.isStarted());
  EXPECT_EQ(&TimerManager::current(), &outer);
  EXPECT_EQ(outer.processTimers(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"nested", "outer"}));
}

TEST(TimerManager, EachThreadHasItsOwnCurrentManager) {
  FakeClockManager m;
  TimerManager* seen = &m;
  std::thread([&seen] {
    // The current manager is per thread: a new thread sees none until it builds its own, and the
    // main thread keeps m.
    seen = TimerManager::currentOrNull();
    TimerManager own;
    EXPECT_EQ(TimerManager::currentOrNull(), &own);
  }).join();
  EXPECT_EQ(seen, nullptr);
  EXPECT_EQ(TimerManager::currentOrNull(), &m);
}

TEST(TimerManager, ClockJumpRestartsTimers) {
  // Captures the log lines of the TimerManager source so the two restart messages can be compared
  // below.
  plat::LogCapture capture("TimerManager", 30);
  FakeClockManager m;
  std::vector<std::string> log;
  Probe a("a", &log), b("b", &log);
  a.timer.start(100);
  b.timer.start(40);
  // The clock is told the latest time it may show: the first due time (a's,
  // when b was armed) plus 240 seconds.
  EXPECT_EQ(m.lastExpected, m.now + 100 * kTicksPerMs + 2400000000LL);
  EXPECT_EQ(m.msToNextTimer(), 40);
  // Once b is armed its due time is the earliest, so the bound moves to now plus 40 ms.
  EXPECT_EQ(m.lastExpected, m.now + 40 * kTicksPerMs + 2400000000LL);
  m.advanceMs(1000000);
  m.reportJump = true;
  // Re-based at the time read plus each interval, so nothing is due yet.
  EXPECT_EQ(m.msToNextTimer(), 40);
  EXPECT_EQ(a.timer.getRemaining(), 100 * kTicksPerMs);
  m.now -= 5000000 * kTicksPerMs;
  m.reportJump = true;
  // A backward move of 5000000 ms is flagged the same way. Timers are rebased again, nothing
  // fires, and the wait is b's 40 ms.
  EXPECT_EQ(m.processTimers(), 40);
  EXPECT_EQ(capture.texts(), (std::vector<std::string>{"Time has jumped forwards - restarting timers",
                                                        "Time has moved backwards - restarting timers"}));
  EXPECT_TRUE(log.empty());
}

TEST(TimerManager, RealClockRunsDueTimers) {
  TimerManager m;
  std::vector<std::string> log;
  Probe p("p", &log);
  p.timer.start(20);
  // On the real clock the 20 ms timer is not due at once, so the wait is positive and nothing
  // runs.
  EXPECT_GT(m.processTimers(), 0);
  EXPECT_TRUE(log.empty());
  plat::sleepMs(25);
  EXPECT_EQ(m.processTimers(), 0);
  EXPECT_EQ(log.size(), 1u);
}

TEST(TimerManagerDeathTest, MisuseIsFatal) {
  // Starting a timer while the thread has no manager asserts.
  EXPECT_DEATH(
      {
        Probe p("p", nullptr);
        p.timer.start(1);
      },
      "Assertion 'thrInst' failed");
  // Two non-nested managers in one thread assert on the second.
  EXPECT_DEATH(
      {
        TimerManager first;
        TimerManager second;
      },
      "Assertion 'nested \\|\\| !thrInst' failed");
  // Deleting a manager that is not the current one asserts; here the nested second is current.
  EXPECT_DEATH(
      {
        auto* first = new TimerManager;
        TimerManager second(true);
        delete first;
      },
      "Assertion 'thrInst == this' failed");
}

TEST(CircularVector, GrowsInPowersOfTwoKeepingOrderAcrossTheWrap) {
  plat::CircularVector<int> v;
  // No storage is allocated before the first push.
  EXPECT_EQ(v.capacity(), 0u);
  for (int i = 0; i < 6; i++)
    v.pushBack(i);
  // Six elements need a capacity of eight, the next power of two.
  EXPECT_EQ(v.capacity(), 8u);
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(v.popFront(), i);
  // Wrap around the end of the array, then fill it and grow.
  for (int i = 6; i < 14; i++)
    v.pushBack(i);
  // After four pops, pushing eight more wraps past the array end. Ten elements exceed eight slots,
  // so the buffer grows to 16.
  EXPECT_EQ(v.size(), 10u);
  EXPECT_EQ(v.capacity(), 16u);
  for (size_t i = 0; i < v.size(); i++)
    EXPECT_EQ(v[i], static_cast<int>(i) + 4);
  // remove takes a value and reports whether it was found: 9 is removed, 99 is not present.
  EXPECT_TRUE(v.remove(9));
  EXPECT_FALSE(v.remove(99));
  v.removeAt(0);
  std::vector<int> rest;
  while (!v.empty())
    rest.push_back(v.popFront());
  EXPECT_EQ(rest, (std::vector<int>{5, 6, 7, 8, 10, 11, 12, 13}));
  v.pushBack(1);
  // clear empties the buffer but keeps its storage, so the capacity stays 16.
  v.clear();
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(v.capacity(), 16u);
}

struct Tracked {
  explicit Tracked(bool* deleted) : deleted(deleted) {}
  // Virtual, so deleting through a Tracked pointer also runs the child's destructor.
  virtual ~Tracked() { *deleted = true; }
  bool* deleted;
};

struct TrackedChild : Tracked {
  TrackedChild(bool* deleted, bool* childDeleted) : Tracked(deleted), childDeleted(childDeleted) {}
  ~TrackedChild() override { *childDeleted = true; }
  bool* childDeleted;
};

TEST(DeferredDeleter, DeletesFromTheLoopAfterTheCurrentCallback) {
  FakeClockManager m;
  bool deleted = false, childDeleted = false;
  std::vector<std::string> log;
  Probe closer("closer", &log);
  closer.action = [&] {
    // The test keeps no pointer to the deleter. The object must survive the rest of this
    // call-back.
    new plat::DeferredDeleter<Tracked>(new TrackedChild(&deleted, &childDeleted));
    EXPECT_FALSE(deleted);
  };
  closer.timer.start(0);
  EXPECT_EQ(m.processTimers(), 0);
  // Still alive after the run that created the deleter; deletion happens in the following run.
  EXPECT_FALSE(deleted);
  EXPECT_EQ(m.processTimers(), 0);
  // Through the virtual destructor.
  EXPECT_TRUE(deleted);
  EXPECT_TRUE(childDeleted);
  // Nothing stays armed once the deletion has run.
  EXPECT_EQ(m.processTimers(), -1);
}

TEST(DeferredDeleter, DeletingTheDeleterEarlyDeletesTheObject) {
  FakeClockManager m;
  bool deleted = false;
  std::unique_ptr<plat::DeferredDeleter<Tracked>> d(new plat::DeferredDeleter<Tracked>(new Tracked(&deleted)));
  // Creating the deleter arms work that is due at once.
  EXPECT_EQ(m.msToNextTimer(), 0);
  d.reset();
  // Destroying the deleter before the loop runs deletes the object immediately and disarms its
  // timer.
  EXPECT_TRUE(deleted);
  EXPECT_EQ(m.msToNextTimer(), -1);
}

}  // namespace
