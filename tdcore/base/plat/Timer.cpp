/*
 * Schedules millisecond timers per thread: each thread's current TimerManager is held in a
 * thread_local pointer, and nested managers chain through outer_ so the previous one returns when
 * the inner one is destroyed. Armed timers sit in an intrusive doubly linked list ordered by due
 * time; processTimers moves every due timer into dueQueue_ and then calls them one by one. A
 * timer's manager_ is non-null exactly while it is armed, in the list or in the due queue, and is
 * cleared just before its call-back, so the call-back may restart or stop it. Every clock read
 * goes through checkTime, which re-bases all timers when a replacement clock reports a jump.
 */
#include "plat/Timer.h"

#include <climits>

#include "plat/LogSrc.h"
#include "plat/Time.h"

namespace plat {

namespace {

LogSrc vlog("TimerManager");

// Per thread, so each thread's timers belong to its own managers.
thread_local TimerManager* thrInst = nullptr;

// How long past the first due time a reading may lie before a clock that
// detects jumps reports one: 240 seconds.
constexpr int64_t kExpectedSlack = 2400000000LL;

// Millisecond counts are returned as int; far-off due times become INT_MAX instead of wrapping.
int clampToInt(int64_t v) {
  if (v > INT_MAX)
    return INT_MAX;
  if (v < INT_MIN)
    return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

void Timer::start(int milliseconds) {
  // The old manager may differ from the current one, e.g. after a nested manager was installed.
  if (manager_)
    manager_->removeTimer(this);
  TimerManager::current().addTimer(this, milliseconds);
}

void Timer::stop() {
  if (manager_)
    manager_->removeTimer(this);
}

int64_t Timer::getRemaining() const {
  // An unarmed timer compares its last due time with the monotonic clock directly.
  int64_t now = manager_ ? manager_->readClock(-1, nullptr) : getMonotonicTime();
  return due_ - now;
}

// Saves the previous current manager so the destructor can restore it.
TimerManager::TimerManager(bool nested) : outer_(thrInst) {
  PLAT_ASSERT(nested || !thrInst);
  thrInst = this;
}

TimerManager::~TimerManager() {
  // Armed timers lose their manager so a later stop or destructor call does not touch this object.
  while (head_) {
    Timer* t = head_;
    unlink(t);
    t->manager_ = nullptr;
  }
  detachDueQueue();
  PLAT_ASSERT(thrInst == this);
  thrInst = outer_;
}

TimerManager& TimerManager::current() {
  PLAT_ASSERT(thrInst);
  return *thrInst;
}

TimerManager* TimerManager::currentOrNull() { return thrInst; }

int64_t TimerManager::readClock(int64_t latestExpected, bool* jumped) {
  return getMonotonicTime(latestExpected, jumped);
}

int64_t TimerManager::checkTime() {
  // The slack gives a replacement clock the range to compare against; -1 tells it no timer is
  // armed.
  int64_t latest = head_ ? head_->due_ + kExpectedSlack : -1;
  bool jumped = false;
  int64_t now = readClock(latest, &jumped);
  if (jumped)
    rebase(now, latest);
  return now;
}

void TimerManager::rebase(int64_t now, int64_t latestExpected) {
  if (latestExpected >= 0 && now > latestExpected)
    vlog.info("Time has jumped forwards - restarting timers");
  else
    vlog.info("Time has moved backwards - restarting timers");
  // Each timer is detached and re-inserted with a fresh due time one interval from now, which
  // keeps the list sorted.
  Timer* list = head_;
  head_ = tail_ = nullptr;
  while (list) {
    Timer* t = list;
    list = t->next_;
    t->next_ = t->previous_ = nullptr;
    t->due_ = now + t->interval_ * kTicksPerMs;
    insert(t);
  }
  // Timers already collected for the current run stay due.
  for (size_t i = 0; i < dueQueue_.size(); i++)
    dueQueue_[i]->due_ = now;
}

bool TimerManager::isListed(const Timer* timer) const {
  // The head has no previous_, so it is tested separately; a timer with manager_ set that fails
  // this test sits in the due queue.
  return timer->previous_ != nullptr || head_ == timer;
}

void TimerManager::insert(Timer* timer) {
  // After every timer due at the same time or earlier: search from the tail,
  // where new timers usually belong.
  Timer* after = tail_;
  // Stops at the last timer due at or before the new one, so timers with equal due times fire in
  // the order they were started.
  while (after && after->due_ > timer->due_)
    after = after->previous_;
  timer->previous_ = after;
  timer->next_ = after ? after->next_ : head_;
  if (timer->next_)
    timer->next_->previous_ = timer;
  else
    tail_ = timer;
  if (after)
    after->next_ = timer;
  else
    head_ = timer;
}

void TimerManager::unlink(Timer* timer) {
  if (timer->previous_)
    timer->previous_->next_ = timer->next_;
  else
    head_ = timer->next_;
  if (timer->next_)
    timer->next_->previous_ = timer->previous_;
  else
    tail_ = timer->previous_;
  timer->next_ = timer->previous_ = nullptr;
}

void TimerManager::detachDueQueue() {
  while (!dueQueue_.empty())
    dueQueue_.popFront()->manager_ = nullptr;
}

void TimerManager::addTimer(Timer* timer, int milliseconds) {
  int64_t now = checkTime();
  timer->interval_ = milliseconds;
  // The int milliseconds are multiplied as int64, so large intervals do not overflow.
  timer->due_ = now + milliseconds * kTicksPerMs;
  timer->manager_ = this;
  insert(timer);
}

void TimerManager::removeTimer(Timer* timer) {
  if (isListed(timer))
    unlink(timer);
  else
    dueQueue_.remove(timer);
  timer->manager_ = nullptr;
}

int TimerManager::msToNextTimer(int64_t* now) {
  if (!head_)
    return -1;
  int64_t t = checkTime();
  if (now)
    *now = t;
  if (!head_)
    return -1;
  // Rounds up: 15000 ticks ahead gives (15000 + 9999) / 10000 = 2 ms.
  int64_t ms = (head_->due_ - t + (kTicksPerMs - 1)) / kTicksPerMs;
  return ms < 0 ? 0 : clampToInt(ms);
}

int TimerManager::processTimers() {
  if (!head_)
    return -1;
  int64_t now = checkTime();
  // Rounding is folded in: due - now = 1 tick gives ahead = 10000 and a return of 1; due - now = 0
  // gives 9999, so the timers run.
  int64_t ahead = head_->due_ + (kTicksPerMs - 1) - now;
  if (ahead > kTicksPerMs - 1)
    return clampToInt(ahead / kTicksPerMs);

  // Timers left queued from an earlier run are stopped before the new batch is collected.
  detachDueQueue();
  while (head_ && head_->due_ <= now) {
    Timer* t = head_;
    unlink(t);
    dueQueue_.pushBack(t);
  }

  while (!dueQueue_.empty()) {
    Timer* t = dueQueue_.popFront();
    // Cleared before the call so isStarted is false inside it and a start there re-arms the timer
    // normally.
    t->manager_ = nullptr;
    bool again;
    try {
      again = t->callback_->handleTimeout(t);
    } catch (...) {
      // The rest of this run will not be called: leave them stopped.
      detachDueQueue();
      throw;
    }
    // When the call-back already restarted the timer, its own interval and due time are kept.
    if (again && !t->manager_) {
      int64_t later = checkTime();
      int64_t due = t->due_ + t->interval_ * kTicksPerMs;
      // The next due time keeps the original cadence; when that is already past, missed periods
      // are skipped: interval 100 ms, due T, now T + 250 ms gives T + 100 ms, which is past, so
      // now + 100 ms.
      t->due_ = due > later ? due : later + t->interval_ * kTicksPerMs;
      t->manager_ = this;
      insert(t);
    }
  }
  return 0;
}

}  // namespace plat
