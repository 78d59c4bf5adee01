// Deletion of an object after the current call-back has returned: the object
// is deleted from a 0 ms timer on the calling thread's timer manager.
#pragma once

#include <memory>

#include "plat/Timer.h"

namespace plat {

// Usage: `new DeferredDeleter<Dialog>(dialog);` (callers skip a null object).
// The deleter owns itself and the object: both go on the next run of the
// thread's timers. Deleting the deleter earlier deletes the object at once.
template <typename T>
class DeferredDeleter : private Timer::Callback {
public:
  explicit DeferredDeleter(T* object) : object_(object), timer_(this) { timer_.start(0); }
  ~DeferredDeleter() override { timer_.stop(); }
  DeferredDeleter(const DeferredDeleter&) = delete;
  DeferredDeleter& operator=(const DeferredDeleter&) = delete;

private:
  bool handleTimeout(Timer*) override {
    delete this;
    return false;
  }

  std::unique_ptr<T> object_;
  Timer timer_;
};

}  // namespace plat
