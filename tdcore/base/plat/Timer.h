// Millisecond timers on the monotonic clock, run by the calling thread's
// timer manager. A modal loop installs a nested manager for its duration.
#pragma once

#include <cstdint>
#include <memory>

#include "plat/CircularVector.h"

namespace plat {

class TimerManager;

class Timer {
public:
  class Callback {
  public:
    virtual ~Callback() = default;
    // Returns true to run again after the same interval.
    virtual bool handleTimeout(Timer* timer) = 0;
  };

  explicit Timer(Callback* callback) : callback_(callback) {}
  // A timer destroyed while armed is stopped first.
  ~Timer() { stop(); }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // (Re)arms on the calling thread's current manager.
  void start(int milliseconds);
  void stop();
  bool isStarted() const { return manager_ != nullptr; }
  int getInterval() const { return interval_; }
  // Ticks until due; negative when overdue.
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
  // Becomes the thread's current manager; a second one must say it is nested.
  explicit TimerManager(bool nested = false);
  virtual ~TimerManager();
  TimerManager(const TimerManager&) = delete;
  TimerManager& operator=(const TimerManager&) = delete;

  // The thread's current manager (fatal when there is none).
  static TimerManager& current();
  static TimerManager* currentOrNull();

  void addTimer(Timer* timer, int milliseconds);
  void removeTimer(Timer* timer);

  // -1 with no timer; else the ms until the first is due, rounded up, >= 0.
  int msToNextTimer(int64_t* now = nullptr);
  // Runs the due timers and returns 0; -1 with no timer; else the ms (>= 1)
  // until the first is due, without running anything.
  int processTimers();

protected:
  // The monotonic clock in ticks; tests replace it.
  virtual int64_t readClock(int64_t latestExpected, bool* jumped);

private:
  int64_t checkTime();
  void insert(Timer* timer);
  void unlink(Timer* timer);
  void detachDueQueue();
  void rebase(int64_t now);

  TimerManager* outer_ = nullptr;
  Timer* head_ = nullptr;
  Timer* tail_ = nullptr;
  friend class Timer;

  CircularVector<Timer*> dueQueue_;
};

// Deletes an object from a 0 ms timer, after the current call-back returns.
template <typename T>
class DeferredDeleter : private Timer::Callback {
public:
  // Hands `object` over; it is deleted on the next run of the timers.
  static void schedule(T* object) {
    if (object)
      new DeferredDeleter(object);
  }

private:
  explicit DeferredDeleter(T* object) : object_(object), timer_(this) { timer_.start(0); }
  ~DeferredDeleter() override { timer_.stop(); }

  bool handleTimeout(Timer*) override {
    delete this;
    return false;
  }

  std::unique_ptr<T> object_;
  Timer timer_;
};

}  // namespace plat
