// A timer manager on a clock that the test moves by hand; it becomes the
// thread's current manager (nested over any other) for its lifetime.
#pragma once

#include <cstdint>

#include "plat/Time.h"
#include "plat/Timer.h"

namespace uitest {

class FakeClockManager : public plat::TimerManager {
public:
  FakeClockManager() : plat::TimerManager(true) {}

  void advanceMs(int64_t ms) { now += ms * plat::kTicksPerMs; }

  int64_t now = 1000000 * plat::kTicksPerMs;

protected:
  int64_t readClock(int64_t, bool* jumped) override {
    if (jumped)
      *jumped = false;
    return now;
  }
};

}  // namespace uitest
