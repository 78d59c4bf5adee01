// Millisecond timers on the monotonic clock. Each thread that runs an event
// loop owns a TimerManager; a Timer started on a thread joins that thread's
// current manager. A modal loop installs a nested manager for its duration.
#pragma once

#include <cstdint>

#include "plat/CircularVector.h"

namespace plat {

class TimerManager;

class Timer {
public:
  class Callback {
  public:
    virtual ~Callback() = default;
    // Called when `timer` fires; true runs it again after its interval.
    virtual bool handleTimeout(Timer* timer) = 0;
  };

  explicit Timer(Callback* callback) : callback_(callback) {}
  // A timer destroyed while armed is stopped first.
  ~Timer() { stop(); }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Arms the timer on the calling thread's current manager, `milliseconds`
  // from now; an armed timer is first stopped. Allowed inside its own call-back.
  void start(int milliseconds);
  void stop();
  bool isStarted() const { return manager_ != nullptr; }
  // The interval given to the last start.
  int getInterval() const { return interval_; }
  // Ticks (100 ns) until the timer is due; negative when overdue.
  int64_t getRemaining() const;

private:
  friend class TimerManager;

  Timer* next_ = nullptr;
  Timer* previous_ = nullptr;
  int64_t due_ = 0;
  int interval_ = 0;
  Callback* callback_;
  TimerManager* manager_ = nullptr;
};

class TimerManager {
public:
  // Becomes the thread's current manager. A thread that has one already needs
  // `nested`; the previous manager is current again after this one is gone.
  explicit TimerManager(bool nested = false);
  // Stops every timer still armed here. Managers nest strictly.
  virtual ~TimerManager();
  TimerManager(const TimerManager&) = delete;
  TimerManager& operator=(const TimerManager&) = delete;

  // The thread's current manager; fatal when there is none.
  static TimerManager& current();
  // The thread's current manager, or null.
  static TimerManager* currentOrNull();

  void addTimer(Timer* timer, int milliseconds);
  void removeTimer(Timer* timer);

  // -1 without timers; else the milliseconds until the first timer is due,
  // rounded up, at least 0. `now` receives the time read.
  int msToNextTimer(int64_t* now = nullptr);
  // Runs the due timers and returns 0. Without timers -1; when the first one
  // is not due yet, the milliseconds until it is (at least 1), running nothing.
  int processTimers();

  // Reads the clock (and re-bases the timers when it reports a jump).
  int64_t checkTime();

protected:
  // The clock, in 100 ns ticks: the monotonic clock by default. A replacement
  // may set *jumped when it sees the time leave the expected range
  // (`latestExpected` is -1 when no timer is armed).
  virtual int64_t readClock(int64_t latestExpected, bool* jumped);

private:
  void insert(Timer* timer);
  void unlink(Timer* timer);
  bool isListed(const Timer* timer) const;
  // Stops the timers left in the due queue and empties it.
  void detachDueQueue();
  void rebase(int64_t now, int64_t latestExpected);

  TimerManager* outer_;
  Timer* head_ = nullptr;
  Timer* tail_ = nullptr;
  CircularVector<Timer*> dueQueue_;

  friend class Timer;
};

}  // namespace plat
