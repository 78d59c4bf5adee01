// GoogleTest comes before Xlib, whose macros (None, Bool) break its names.
#include <gtest/gtest.h>

#include "ui/AppLoop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "io/FdIo.h"
#include "plat/Exception.h"
#include "plat/Timer.h"
#include "testsupport/XvfbServer.h"
#include "tx/TXDisplay.h"
#include "tx/TXEvent.h"
#include "tx/TXWindow.h"
#include "ui/TXDisplayManager.h"

namespace {

using Clock = std::chrono::steady_clock;

// Calls a function when a timer fires.
struct Later : plat::Timer::Callback {
  explicit Later(std::function<void()> fn) : fn(std::move(fn)) {}
  bool handleTimeout(plat::Timer*) override {
    fn();
    return false;
  }
  std::function<void()> fn;
  // Declared after fn, so the timer is built after the function it calls and destroyed before it.
  plat::Timer timer{this};
};

// Calls a function for each event of one type that reaches the window.
struct OnEvent : tx::TXEventHandler {
  OnEvent(int type, std::function<void(XEvent*)> fn) : type(type), fn(std::move(fn)) {}
  // Counts and forwards only events of the chosen type, and every event, matching or not, gets
  // false back.
  bool handleEvent(XEvent* e) override {
    if (e->type == type) {
      count++;
      fn(e);
    }
    return false;
  }
  int type;
  std::function<void(XEvent*)> fn;
  int count = 0;
};

// Another client that sends a ClientMessage to a window, now or after a
// delay unless cancelled first: the way out of a loop that would otherwise
// wait for ever.
class Sender {
public:
  // A second connection to the same display as tx::display, so its messages come from another
  // client and arrive through the loop's descriptor.
  explicit Sender(Window target) : target_(target) {
    display_ = XOpenDisplay(DisplayString(tx::display));
    type_ = XInternAtom(display_, "TD_TEST_WAKE", False);
  }
  ~Sender() {
    // The wait thread may still call sendNow, which needs display_, so it is stopped and joined
    // before the connection closes.
    cancel();
    XCloseDisplay(display_);
  }
  void sendNow(long value) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target_;
    e.xclient.message_type = type_;
    e.xclient.format = 32;
    e.xclient.data.l[0] = value;
    // With an event mask of 0 the event goes to the client that created the target window; XSync
    // makes sure the server has it before this returns.
    XSendEvent(display_, target_, False, 0, &e);
    XSync(display_, False);
  }
  void sendAfter(int ms, long value) {
    thread_ = std::thread([this, ms, value] {
      // The timed wait returns true only when cancel has set cancelled_. On timeout it is false
      // and the message goes out while the lock is still held, so cancel blocks until the send
      // ends.
      std::unique_lock<std::mutex> lock(mutex_);
      if (!cv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return cancelled_; }))
        sendNow(value);
    });
  }
  void cancel() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The flag is set under the lock so the waiting thread cannot miss it between its check and
      // its wait.
      cancelled_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable())
      thread_.join();
  }

private:
  Display* display_;
  Window target_;
  Atom type_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool cancelled_ = false;
  std::thread thread_;
};

// The value the rescue senders use: a test that should quit with another code ends with -1 after
// the rescue delay instead of waiting for ever.
constexpr long kRescue = -1;

class UiAppLoop : public ::testing::Test {
protected:
  void SetUp() override {
    testsupport::XvfbServer::shared().exportDisplay();
    // The loop comes first because its construction opens tx::display, which the window needs.
    loop_ = std::make_unique<ui::AppLoop>();
    window_ = std::make_unique<tx::TXWindow>(10, 10);
    // Makes the window exist on the server before any Sender targets it.
    XSync(tx::display, False);
  }
  void TearDown() override {
    // Reverse of SetUp: the window goes before the loop.
    window_.reset();
    loop_.reset();
  }
  // Quits with l[0] of every TD_TEST_WAKE message; -1 marks a rescue.
  void quitOnMessage() {
    quitter_ = std::make_unique<OnEvent>(ClientMessage, [](XEvent* e) { os::AppLoop::quit(e->xclient.data.l[0]); });
    window_->setEventHandler(quitter_.get(), true);
  }
  std::unique_ptr<ui::AppLoop> loop_;
  std::unique_ptr<tx::TXWindow> window_;
  std::unique_ptr<OnEvent> quitter_;
};

TEST_F(UiAppLoop, OpensTheDisplayAndWatchesItsConnection) {
  ASSERT_NE(tx::display, nullptr);
  ui::AppLoopImpl* impl = ui::AppLoop::getImpl();
  ASSERT_NE(impl, nullptr);
  ASSERT_NE(impl->displayManager(), nullptr);
  // The watched descriptor is the X connection itself and is not owned, so shutting the object
  // down leaves the connection open.
  EXPECT_EQ(impl->displayManager()->fdIo()->fd, ConnectionNumber(tx::display));
  EXPECT_FALSE(impl->displayManager()->fdIo()->ownFd);
}

TEST_F(UiAppLoop, WakesOnXInputWithoutAnyTimer) {
  quitOnMessage();
  Sender sender(window_->win());
  // No timer is running, so only the message arriving after 100 ms can end the wait; the
  // two-second bound shows that it did.
  sender.sendAfter(100, 5);
  auto start = Clock::now();
  EXPECT_EQ(loop_->run(), 5);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}

TEST_F(UiAppLoop, TimersRunAndQuitEndsTheRun) {
  Later quitter([] { os::AppLoop::quit(2); });
  // Quits with 2 after 20 ms; the run returns that code and isRunning turns false.
  quitter.timer.start(20);
  EXPECT_EQ(loop_->run(), 2);
  EXPECT_FALSE(loop_->isRunning());
}

TEST_F(UiAppLoop, EventsAlreadyBufferedAreDispatchedWithoutNewData) {
  quitOnMessage();
  Sender sender(window_->win());
  // After both XSync calls the message sits in Xlib's queue and the connection has no unread data.
  // A loop that only waits on the descriptor would never see it, and the rescue after 3 s turns
  // such a hang into -1.
  sender.sendNow(3);
  XSync(tx::display, False);  // Xlib has read the event into its queue
  Sender rescue(window_->win());
  rescue.sendAfter(3000, kRescue);
  EXPECT_EQ(loop_->run(), 3);
}

TEST_F(UiAppLoop, QuitFromAClickDispatchesNoFurtherEvent) {
  window_->addEventMask(ButtonPressMask | ButtonReleaseMask);
  window_->map();
  XSync(tx::display, False);
  OnEvent press(ButtonPress, [](XEvent*) { os::AppLoop::quit(0); });
  OnEvent release(ButtonRelease, [](XEvent*) {});
  window_->setEventHandler(&press, true);
  window_->setEventHandler(&release, true);
  // Press and release are both queued before the run starts. The press handler quits, and the
  // release must stay queued until processPendingEvents below delivers it.
  XTestFakeMotionEvent(tx::display, 0, 5, 5, CurrentTime);
  XTestFakeButtonEvent(tx::display, 1, True, CurrentTime);
  XTestFakeButtonEvent(tx::display, 1, False, CurrentTime);
  XSync(tx::display, False);
  EXPECT_EQ(loop_->run(), 0);
  EXPECT_EQ(press.count, 1);
  EXPECT_EQ(release.count, 0);
  tx::processPendingEvents();
  EXPECT_EQ(release.count, 1);
  // The handlers are locals and die before TearDown destroys the window, so they are unregistered
  // here.
  window_->setEventHandler(&press, false);
  window_->setEventHandler(&release, false);
}

// A modal loop of its own, as a dialog runs it: a nested timer manager and
// a wait on the X connection alone, until `done`.
void runNestedLoop(const std::function<void()>& start, const bool& done) {
  plat::TimerManager nested(true);
  start();
  // Events are handled first and done is checked right after, so a quit asked for by one of them
  // ends the nested loop before its timers run or it waits.
  while (true) {
    tx::processPendingEvents();
    if (done)
      return;
    int ms = nested.processTimers();
    if (done)
      return;
    pollfd fd{ConnectionNumber(tx::display), POLLIN, 0};
    // Waits on the X descriptor alone, for at most the time processTimers gave back.
    poll(&fd, 1, ms);
  }
}

TEST_F(UiAppLoop, QuitDuringANestedLoopIsSeenWithoutAnotherXEvent) {
  // Message 1 opens a modal loop; message 2, a click in the dialog, asks
  // to quit and ends the dialog before the modal loop runs its timers.
  bool done = false;
  Sender sender(window_->win());
  OnEvent modal(ClientMessage, [&](XEvent* e) {
    long what = e->xclient.data.l[0];
    if (what == kRescue) {
      os::AppLoop::quit(kRescue);
    } else if (what == 1) {
      runNestedLoop([&] { sender.sendNow(2); }, done);
    } else {
      os::AppLoop::quit(7);
      done = true;
    }
  });
  window_->setEventHandler(&modal, true);
  sender.sendNow(1);
  Sender rescue(window_->win());
  rescue.sendAfter(3000, kRescue);
  auto start = Clock::now();
  // Once the nested loop returns, the outer run must notice the quit request and return 7 without
  // further X input. Otherwise only the rescue at 3 s ends it, with -1.
  EXPECT_EQ(loop_->run(), 7);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  // The handler is a local, so it is unregistered before the window outlives it.
  window_->setEventHandler(&modal, false);
}

double threadCpuMs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  // For example, 1 s and 500000 ns give 1000.5 ms.
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

TEST_F(UiAppLoop, UsesNoProcessorAtRest) {
  Later quitter([] { os::AppLoop::quit(0); });
  // Timed from before the timer starts: on a busy machine the test may be
  // held up for a while between the two.
  const auto start = Clock::now();
  quitter.timer.start(400);
  double before = threadCpuMs();
  loop_->run();
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(400));
  // Less than 40 ms of this thread's processor time over at least 400 ms of run shows the loop
  // slept rather than spinning.
  EXPECT_LT(threadCpuMs() - before, 40.0);
}

TEST_F(UiAppLoop, OutputIsFlushedBeforeTheWait) {
  Display* watcher = XOpenDisplay(DisplayString(tx::display));
  Atom marker = XInternAtom(watcher, "TD_TEST_FLUSHED", False);
  XSelectInput(watcher, DefaultRootWindow(watcher), PropertyChangeMask);
  XSync(watcher, False);
  std::atomic<long long> seenAfterMs{-1};
  auto start = Clock::now();
  // Watches on its own connection for the marker property changing on the root, polling every 10
  // ms for at most 3 s; seenAfterMs stays -1 if the change never appears.
  std::thread watch([&] {
    while (Clock::now() - start < std::chrono::seconds(3)) {
      while (XPending(watcher)) {
        XEvent e;
        XNextEvent(watcher, &e);
        if (e.type == PropertyNotify && e.xproperty.atom == marker) {
          seenAfterMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
          return;
        }
      }
      pollfd fd{ConnectionNumber(watcher), POLLIN, 0};
      poll(&fd, 1, 10);
    }
  });
  Later writer([&] {
    // Buffered by Xlib, not sent by this call.
    XChangeProperty(tx::display, tx::root, marker, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>("x"), 1);
  });
  Later quitter([] { os::AppLoop::quit(0); });
  writer.timer.start(0);
  // The writer fires at once and the quit only after 1000 ms. A change seen within 500 ms can
  // therefore only have been sent by the loop flushing Xlib's output before it waited.
  quitter.timer.start(1000);
  loop_->run();
  watch.join();
  XCloseDisplay(watcher);
  ASSERT_GE(seenAfterMs, 0);
  EXPECT_LT(seenAfterMs, 500);
}

TEST_F(UiAppLoop, ExceptionFromAHandlerLeavesTheRun) {
  OnEvent thrower(ClientMessage, [](XEvent*) { throw plat::Exception("from a handler"); });
  window_->setEventHandler(&thrower, true);
  Sender sender(window_->win());
  sender.sendNow(1);
  // The handler's exception leaves run(), and the loop is marked not running afterwards.
  EXPECT_THROW(loop_->run(), plat::Exception);
  EXPECT_FALSE(loop_->isRunning());
  window_->setEventHandler(&thrower, false);
}

TEST(UiAppLoopOpen, MissingDisplayFailsTheConstructionAndLeavesNoLoop) {
  testsupport::XvfbServer::shared().exportDisplay();
  // The display is reset and DISPLAY removed, so the loop's construction has nothing to open.
  tx::resetDisplayForTests();
  unsetenv("DISPLAY");
  try {
    ui::AppLoop loop;
    FAIL() << "constructed";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ(e.message(), "unable to open display \"\"");
  }
  testsupport::XvfbServer::shared().exportDisplay();
  // With DISPLAY exported again, a second construction succeeds and opens the display.
  ui::AppLoop loop;  // no loop was left behind
  EXPECT_NE(tx::display, nullptr);
}

using UiAppLoopDeathTest = ::testing::Test;

TEST_F(UiAppLoopDeathTest, LoopWithoutDisplayNeverOpensOne) {
  // The threadsafe style re-runs the test binary for the child. The child exits with 0 only if it
  // quit with 9 and has neither a display nor a display manager.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        ui::AppLoopImpl::setNoDisplay();
        ui::AppLoop loop;
        Later quitter([] { os::AppLoop::quit(9); });
        quitter.timer.start(10);
        int code = loop.run();
        exit(code == 9 && tx::display == nullptr && !ui::AppLoop::getImpl()->displayManager() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A plain os::AppLoop has no ui implementation, so getImpl aborts with the message checked here.
TEST_F(UiAppLoopDeathTest, ImplOfAnotherLoopIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        os::AppLoop plain;
        ui::AppLoop::getImpl();
      },
      "ui::AppLoopImpl is null");
}

}  // namespace
