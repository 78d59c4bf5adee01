// Shared pieces of the auto-hider tests: a timer manager on a clock that the
// test moves by hand (the widget tests' one), and a log of the slides.
#pragma once

#include <string>
#include <vector>

#include "ui/AutoHider.h"
#include "wvw/tests/WvwTestUtil.h"

namespace uitest {

// Becomes the thread's current manager (nested over any other) for its
// lifetime; advanceMs also runs what is due.
using wvwtest::FakeClockManager;

// Records each start and end of a slide.
struct SlideLog : ui::AutoHider::Callback {
  void slideChanged(bool started, bool showing, ui::AutoHider*) override {
    events.push_back(std::string(started ? "start " : "end ") + (showing ? "show" : "hide"));
  }
  std::string last() const { return events.empty() ? "" : events.back(); }
  std::vector<std::string> events;
};

}  // namespace uitest
