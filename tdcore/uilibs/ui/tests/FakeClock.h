// Shared pieces of the auto-hider tests: a timer manager on a clock that the
// test moves by hand, and a log of the slides.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plat/Time.h"
#include "plat/Timer.h"
#include "ui/AutoHider.h"

namespace uitest {

// Becomes the thread's current manager (nested over any other) for its
// lifetime.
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

// Records each start and end of a slide.
struct SlideLog : ui::AutoHider::Callback {
  void slideChanged(bool started, bool showing, ui::AutoHider*) override {
    events.push_back(std::string(started ? "start " : "end ") + (showing ? "show" : "hide"));
  }
  std::string last() const { return events.empty() ? "" : events.back(); }
  std::vector<std::string> events;
};

}  // namespace uitest
