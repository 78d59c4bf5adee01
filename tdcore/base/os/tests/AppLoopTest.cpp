/*
 * Tests of os::AppLoop: a quit requested before run makes run return that code at once, and a quit
 * from a timer ends run with the loop able to run again. An exception thrown from the body leaves
 * run with the running flag cleared, a custom Impl is woken once by quit, and at most one loop may
 * exist at a time. Later wraps a std::function as a plat::Timer callback, so test code runs from
 * inside the loop.
 */
#include "os/AppLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "io/FdManager.h"
#include "plat/Timer.h"

namespace {

// Calls a function from a timer inside the loop.
struct Later : plat::Timer::Callback {
  explicit Later(std::function<void()> fn) : fn(std::move(fn)) {}
  bool handleTimeout(plat::Timer*) override {
    fn();
    return false;
  }
  std::function<void()> fn;
  // The timer is built with this object as its callback; as a member it is destroyed before the
  // rest of the object.
  plat::Timer timer{this};
};

TEST(AppLoop, QuitBeforeRunReturnsAtOnce) {
  os::AppLoop loop;
  os::AppLoop::quit(3);
  // The pending quit's code is returned without the body waiting for anything, and the request is
  // no longer pending afterwards.
  EXPECT_EQ(loop.run(), 3);
  EXPECT_FALSE(loop.quitRequested());
}

TEST(AppLoop, QuitFromATimerEndsTheRunAndTheLoopCanRunAgain) {
  os::AppLoop loop;
  os::AppLoopImpl::manager();  // the timers live on the loop's manager
  int passes = 0;
  Later quitter([&] {
    passes++;
    os::AppLoop::quit(7);
  });
  quitter.timer.start(5);
  EXPECT_EQ(loop.run(), 7);
  EXPECT_EQ(passes, 1);

  // The same Later is reused with a new function, which also checks that the loop reports itself
  // running while its body is active.
  quitter.fn = [&] {
    passes++;
    EXPECT_TRUE(os::AppLoop::instance()->isRunning());
    os::AppLoop::quit(0);
  };
  quitter.timer.start(1);
  EXPECT_EQ(loop.run(), 0);
  EXPECT_EQ(passes, 2);
}

TEST(AppLoop, ExceptionFromTheBodyLeavesRunAndClearsRunning) {
  os::AppLoop loop;
  Later thrower([] { throw std::runtime_error("boom"); });
  // A zero delay makes the throwing callback run on the loop's first pass.
  thrower.timer.start(0);
  EXPECT_THROW(loop.run(), std::runtime_error);
  EXPECT_FALSE(loop.isRunning());
}

struct CountingImpl : os::AppLoop::Impl {
  explicit CountingImpl(int* wakes) : wakes(wakes) {}
  // The body is only entered after quit has already been requested, so it returns at once.
  void run() override { EXPECT_TRUE(os::AppLoop::instance()->quitRequested()); }
  void wake() override { ++*wakes; }
  int* wakes;
};

TEST(AppLoop, CustomBodyIsWokenByQuit) {
  int wakes = 0;
  os::AppLoop loop(std::make_unique<CountingImpl>(&wakes));
  os::AppLoop::quit(4);
  // Quit wakes the Impl once before run is called, and the code it gave is still what run returns.
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(loop.run(), 4);
}

using AppLoopDeathTest = ::testing::Test;

TEST_F(AppLoopDeathTest, OnlyOneLoopAtATime) {
  // A second loop made while the first is alive trips the assertion, and so does quit when no loop
  // exists.
  EXPECT_DEATH(
      {
        os::AppLoop a;
        os::AppLoop b;
      },
      "Assertion '!inst' failed");
  EXPECT_DEATH(os::AppLoop::quit(1), "Assertion 'inst' failed");
}

}  // namespace
