#include "plat/Timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int64_t kMs = 10000;  // ticks per millisecond

// A manager whose clock the test moves by hand.
class FakeClockManager : public plat::TimerManager {
public:
  explicit FakeClockManager(bool nested = false) : plat::TimerManager(nested) {}
  int64_t now = 1000 * kMs;

protected:
  int64_t readClock(int64_t, bool* jumped) override {
    if (jumped)
      *jumped = false;
    return now;
  }
};

// A timer whose call-back runs a function and records its name.
struct TestTimer : plat::Timer::Callback {
  TestTimer(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
  bool handleTimeout(plat::Timer*) override {
    log->push_back(name);
    return onFire ? onFire() : false;
  }
  std::string name;
  std::vector<std::string>* log;
  std::function<bool()> onFire;
  plat::Timer timer{this};
};

TEST(CircularVector, GrowsInPowersOfTwoAndKeepsOrder) {
  plat::CircularVector<int> v;
  EXPECT_EQ(v.capacity(), 0u);
  for (int i = 0; i < 5; i++)
    v.push_back(i);
  EXPECT_EQ(v.capacity(), 8u);
  EXPECT_EQ(v.pop_front(), 0);
  EXPECT_EQ(v.pop_front(), 1);
  for (int i = 5; i < 20; i++)
    v.push_back(i);  // wraps, then grows
  EXPECT_EQ(v.size(), 18u);
  EXPECT_TRUE(v.remove(10));
  EXPECT_FALSE(v.remove(99));
  std::vector<int> out;
  while (!v.empty())
    out.push_back(v.pop_front());
  std::vector<int> expected;
  for (int i = 2; i < 20; i++)
    if (i != 10)
      expected.push_back(i);
  EXPECT_EQ(out, expected);
}

TEST(Timer, EqualDueTimesFireInArmingOrder) {
  FakeClockManager mgr;
  std::vector<std::string> log;
  TestTimer a("a", &log), b("b", &log), c("c", &log);
  b.timer.start(10);
  a.timer.start(10);
  c.timer.start(5);
  EXPECT_TRUE(a.timer.isStarted());
  mgr.now += 10 * kMs;
  EXPECT_EQ(mgr.processTimers(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_FALSE(a.timer.isStarted());
  EXPECT_EQ(mgr.processTimers(), -1);
}

TEST(Timer, TimeToNextTimerRoundsUp) {
  FakeClockManager mgr;
  std::vector<std::string> log;
  TestTimer t("t", &log);
  EXPECT_EQ(mgr.msToNextTimer(), -1);
  t.timer.start(0);
  mgr.now += 5 * kMs;
  EXPECT_EQ(mgr.msToNextTimer(), 0) << "overdue";
  t.timer.start(0);
  mgr.now -= 1;  // head one tick in the future
  EXPECT_EQ(mgr.msToNextTimer(), 1);
  t.timer.stop();
  t.timer.start(1);
  mgr.now += kMs / 2;  // due in half a millisecond
  EXPECT_EQ(mgr.processTimers(), 1);
  EXPECT_TRUE(log.empty());
  int64_t now = 0;
  t.timer.start(250);
  EXPECT_EQ(mgr.msToNextTimer(&now), 250);
  EXPECT_EQ(now, mgr.now);
  EXPECT_EQ(mgr.processTimers(), 250);
  EXPECT_EQ(t.timer.getRemaining(), 250 * kMs);
}

TEST(Timer, RepeatingTimerKeepsPhaseButNeverCatchesUp) {
  FakeClockManager mgr;
  std::vector<std::string> log;
  TestTimer t("t", &log);
  t.onFire = [] { return true; };
  int64_t start = mgr.now;
  t.timer.start(100);

  mgr.now = start + 130 * kMs;  // 30 ms late: next due stays on the grid
  mgr.processTimers();
  EXPECT_EQ(t.timer.getRemaining(), start + 200 * kMs - mgr.now);

  mgr.now = start + 450 * kMs;  // 250 ms late: next due is now + interval
  mgr.processTimers();
  EXPECT_EQ(log.size(), 2u) << "missed slots are not replayed";
  EXPECT_EQ(t.timer.getRemaining(), 100 * kMs);
}

TEST(Timer, CallbackCanStopATimerDueInTheSameRun) {
  FakeClockManager mgr;
  std::vector<std::string> log;
  TestTimer a("a", &log), b("b", &log);
  a.onFire = [&] {
    b.timer.stop();
    return false;
  };
  a.timer.start(1);
  b.timer.start(1);
  mgr.now += kMs;
  mgr.processTimers();
  EXPECT_EQ(log, std::vector<std::string>{"a"});
  EXPECT_FALSE(b.timer.isStarted());
}

TEST(Timer, ZeroTimerStartedInCallbackRunsInTheNextRun) {
  FakeClockManager mgr;
  std::vector<std::string> log;
  TestTimer a("a", &log), b("b", &log);
  a.onFire = [&] {
    b.timer.start(0);
    return false;
  };
  a.timer.start(0);
  mgr.processTimers();
  EXPECT_EQ(log, std::vector<std::string>{"a"});
  EXPECT_EQ(mgr.processTimers(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST(Timer, RestartInsideOwnCallbackKeepsTheNewSchedule) {
  FakeClockManager mgr;
  std::vector<std::string> log;
  TestTimer t("t", &log);
  t.onFire = [&] {
    t.timer.start(7);
    return true;  // ignored: the timer is armed again already
  };
  t.timer.start(1);
  mgr.now += kMs;
  mgr.processTimers();
  EXPECT_EQ(t.timer.getRemaining(), 7 * kMs);
  EXPECT_EQ(t.timer.getInterval(), 7);
}

TEST(Timer, ThrowingCallbackDetachesTheRestOfTheRun) {
  FakeClockManager mgr;
  std::vector<std::string> log;
  TestTimer a("a", &log), b("b", &log);
  a.onFire = []() -> bool { throw std::runtime_error("boom"); };
  a.timer.start(1);
  b.timer.start(1);
  mgr.now += kMs;
  EXPECT_THROW(mgr.processTimers(), std::runtime_error);
  EXPECT_EQ(log, std::vector<std::string>{"a"});
  EXPECT_FALSE(a.timer.isStarted());
  EXPECT_FALSE(b.timer.isStarted()) << "a skipped timer must not look armed";
  EXPECT_EQ(mgr.processTimers(), -1);
  b.timer.start(0);  // and can be started again safely
  EXPECT_EQ(mgr.processTimers(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST(Timer, NestedManagerOwnsItsTimersAndStopsThemWhenDestroyed) {
  FakeClockManager outer;
  std::vector<std::string> log;
  TestTimer o("outer", &log), n("nested", &log);
  o.timer.start(0);
  {
    FakeClockManager nested(true);
    EXPECT_EQ(&plat::TimerManager::current(), &nested);
    n.timer.start(0);
    nested.processTimers();
    EXPECT_EQ(log, std::vector<std::string>{"nested"}) << "outer timers wait";
    n.timer.start(100);
  }
  EXPECT_FALSE(n.timer.isStarted());
  EXPECT_EQ(&plat::TimerManager::current(), &outer);
  outer.processTimers();
  EXPECT_EQ(log, (std::vector<std::string>{"nested", "outer"}));
}

TEST(Timer, DestroyingAnArmedTimerUnlinksIt) {
  FakeClockManager mgr;
  std::vector<std::string> log;
  {
    TestTimer gone("gone", &log);
    gone.timer.start(0);
  }
  EXPECT_EQ(mgr.processTimers(), -1);
  EXPECT_TRUE(log.empty());
}

struct Counted {
  explicit Counted(int* deaths) : deaths(deaths) {}
  virtual ~Counted() { ++*deaths; }
  int* deaths;
};

TEST(DeferredDeleter, DeletesAfterTheCurrentCallbackReturns) {
  FakeClockManager mgr;
  int deaths = 0;
  std::vector<std::string> log;
  TestTimer t("t", &log);
  t.onFire = [&] {
    plat::DeferredDeleter<Counted>::schedule(new Counted(&deaths));
    EXPECT_EQ(deaths, 0);
    return false;
  };
  t.timer.start(0);
  mgr.processTimers();
  EXPECT_EQ(deaths, 0);
  mgr.processTimers();
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(mgr.processTimers(), -1);
}

using TimerDeathTest = ::testing::Test;

TEST_F(TimerDeathTest, ManagerRulesAreFatal) {
  EXPECT_DEATH(
      {
        std::vector<std::string> log;
        TestTimer t("t", &log);
        t.timer.start(1);
      },
      "Assertion 'thrInst' failed");
  EXPECT_DEATH(
      {
        FakeClockManager a;
        FakeClockManager b;
      },
      "Assertion 'nested \\|\\| !thrInst' failed");
}

}  // namespace
