#include "plat/Timer.h"

#include <climits>

#include "plat/LogSrc.h"
#include "plat/Time.h"

namespace plat {

namespace {

LogSrc vlog("TimerManager");

thread_local TimerManager* thrInst = nullptr;

// How far past the first due time the clock may be read before a reading
// counts as a jump.
constexpr int64_t kLatestSlack = 2400000000LL;

int clampMs(int64_t ms) {
  if (ms > INT_MAX)
    return INT_MAX;
  if (ms < 0)
    return 0;
  return static_cast<int>(ms);
}

}  // namespace

void Timer::start(int milliseconds) {
  if (manager_)
    manager_->removeTimer(this);
  PLAT_ASSERT(thrInst);
  thrInst->addTimer(this, milliseconds);
}

void Timer::stop() {
  if (manager_)
    manager_->removeTimer(this);
}

int64_t Timer::getRemaining() const { return due_ - (manager_ ? manager_->readClock(-1, nullptr) : getMonotonicTime()); }

TimerManager::TimerManager(bool nested) {
  PLAT_ASSERT(nested || !thrInst);
  outer_ = thrInst;
  thrInst = this;
}

TimerManager::~TimerManager() {
  while (head_)
    removeTimer(head_);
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
  bool jumped = false;
  int64_t now = readClock(head_ ? head_->due_ + kLatestSlack : -1, &jumped);
  if (jumped)
    rebase(now);
  return now;
}

void TimerManager::rebase(int64_t now) {
  int64_t latest = head_ ? head_->due_ + kLatestSlack : -1;
  vlog.info(latest >= 0 && now > latest ? "Time has jumped forwards - restarting timers"
                                        : "Time has moved backwards - restarting timers");
  Timer* list = head_;
  head_ = tail_ = nullptr;
  while (list) {
    Timer* timer = list;
    list = list->next_;
    timer->next_ = timer->previous_ = nullptr;
    timer->due_ = now + timer->interval_ * kTicksPerMs;
    insert(timer);
  }
  for (size_t i = 0; i < dueQueue_.size(); i++)
    dueQueue_[i]->due_ = now;
}

void TimerManager::insert(Timer* timer) {
  // After every timer due at the same time or earlier.
  Timer* after = tail_;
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

void TimerManager::addTimer(Timer* timer, int milliseconds) {
  int64_t now = checkTime();
  timer->interval_ = milliseconds;
  timer->due_ = now + static_cast<int64_t>(milliseconds) * kTicksPerMs;
  timer->manager_ = this;
  insert(timer);
}

void TimerManager::removeTimer(Timer* timer) {
  if (timer->manager_ != this)
    return;
  if (timer->previous_ || timer->next_ || head_ == timer)
    unlink(timer);
  else
    dueQueue_.remove(timer);
  timer->manager_ = nullptr;
}

void TimerManager::detachDueQueue() {
  while (!dueQueue_.empty())
    dueQueue_.pop_front()->manager_ = nullptr;
}

int TimerManager::msToNextTimer(int64_t* nowOut) {
  int64_t now = checkTime();
  if (nowOut)
    *nowOut = now;
  if (!head_)
    return -1;
  return clampMs((head_->due_ - now + kTicksPerMs - 1) / kTicksPerMs);
}

int TimerManager::processTimers() {
  if (!head_)
    return -1;
  int64_t now = checkTime();
  if (!head_)
    return -1;
  int64_t ahead = head_->due_ + kTicksPerMs - 1 - now;
  if (ahead > kTicksPerMs - 1)
    return clampMs(ahead / kTicksPerMs);

  detachDueQueue();
  while (head_ && head_->due_ <= now) {
    Timer* timer = head_;
    unlink(timer);
    dueQueue_.push_back(timer);
  }

  while (!dueQueue_.empty()) {
    Timer* timer = dueQueue_.pop_front();
    timer->manager_ = nullptr;
    bool again;
    try {
      again = timer->callback_->handleTimeout(timer);
    } catch (...) {
      // The timers still waiting in this run are not called; they must not
      // look armed on a queue that no longer holds them.
      detachDueQueue();
      throw;
    }
    if (again && !timer->manager_) {
      int64_t reread = checkTime();
      int64_t next = timer->due_ + static_cast<int64_t>(timer->interval_) * kTicksPerMs;
      timer->due_ = next > reread ? next : reread + static_cast<int64_t>(timer->interval_) * kTicksPerMs;
      timer->manager_ = this;
      insert(timer);
    }
  }
  return 0;
}

}  // namespace plat
