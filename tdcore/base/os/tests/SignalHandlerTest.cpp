/*
 * Exercises os::SignalHandler through the main loop. Tests register SignalRecorder callbacks,
 * raise or send a signal, then pump testutil::mainLoopManager() until the shared log fills, so
 * each delivery is checked as it reaches the callbacks on the loop and not inside the raw handler.
 * The cases cover callback order, duplicate registrations, registrations changed in mid-dispatch,
 * waking an unbounded wait, SIGCHLD from a child, blocking handled signals around fork, the
 * default logging callback and signal names. Each test calls mainLoopManager() before registering
 * anything, and Registration removes its pair at scope end so registrations do not carry into
 * later tests.
 */
#include "os/SignalHandler.h"

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ChildTestUtil.h"
#include "io/FdManager.h"
#include "io/tests/IoTestUtil.h"
#include "os/AppLoop.h"
#include "plat/LogCapture.h"
#include "plat/LogSrc.h"
#include "plat/Timer.h"

namespace {

// Runs passes of the application loop until `done` or about a second has
// gone by.
void runAppLoopUntil(const std::function<bool()>& done) {
  // The predicate goes to iotest::runUntil with a limit of 1000. A log that never fills does not
  // hang the test; the EXPECT that follows fails instead.
  iotest::runUntil(testutil::mainLoopManager(), done, 1000);
}

// Lets the loop serve what is pending now.
void settle() {
  // Three short bounded passes give any extra, unexpected callback a chance to run, so tests that
  // compare the whole log also catch a surplus entry.
  for (int i = 0; i < 3; i++)
    testutil::mainLoopManager().processEvents(10);
}

// Appends "name:signal" to a shared log, so one vector shows both which callbacks ran and in what
// order. When onSignal is set it runs after the entry is logged, which lets a test change
// registrations from inside a dispatch.
struct SignalRecorder : os::SignalHandler::Callback {
  SignalRecorder(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
  void handleSignal(int signal) override {
    log->push_back(name + ":" + std::to_string(signal));
    if (onSignal)
      onSignal();
  }
  std::string name;
  // Not owned; the vector must outlive the recorder.
  std::vector<std::string>* log;
  std::function<void()> onSignal;
};

// Registers for the life of the object.
struct Registration {
  Registration(int signal, os::SignalHandler::Callback* cb) : signal(signal), cb(cb) {
    os::SignalHandler::instance()->setCallback(signal, cb, true);
  }
  // Passing false removes this signal/callback pair. A pair added twice needs two removals, as the
  // SIGWINCH test shows.
  ~Registration() { os::SignalHandler::instance()->setCallback(signal, cb, false); }
  int signal;
  os::SignalHandler::Callback* cb;
};

// True only for a plain handler equal to SIG_DFL. An SA_SIGINFO action counts as not default
// whatever its pointer holds.
bool isDefaultAction(int signal) {
  struct sigaction action {};
  sigaction(signal, nullptr, &action);
  return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL;
}

// The blocker holds exactly the signals that have the handler `probe` has
// (registrations of earlier tests, such as the background reaper's SIGCHLD,
// included), and `highest` is the largest of them.
void expectBlocksEveryHandledSignal(const os::SignalBlocker& blocker, int probe) {
  struct sigaction probeAction {};
  sigaction(probe, nullptr, &probeAction);
  // The comparison below reads sa_handler, which is only meaningful when SA_SIGINFO is clear.
  ASSERT_FALSE(probeAction.sa_flags & SA_SIGINFO);
  int highest = 0;
  for (int s = 1; s < NSIG; s++) {
    if (s == SIGKILL || s == SIGSTOP)
      continue;
    struct sigaction action {};
    // Signal numbers that sigaction rejects are skipped, neither expected in the mask nor counted
    // toward highest.
    if (sigaction(s, nullptr, &action) != 0)
      continue;
    bool handled = !(action.sa_flags & SA_SIGINFO) && action.sa_handler == probeAction.sa_handler;
    EXPECT_EQ(sigismember(&blocker.blocked, s) == 1, handled) << s;
    if (handled)
      highest = s;
  }
  EXPECT_EQ(blocker.highest, highest);
}

TEST(SignalHandler, AllCallbacksOfTheSignalRunLatestRegisteredFirst) {
  testutil::mainLoopManager();
  std::vector<std::string> log;
  SignalRecorder first("first", &log), second("second", &log), other("other", &log);
  Registration a(SIGUSR1, &first), b(SIGUSR1, &second), c(SIGUSR2, &other);
  raise(SIGUSR1);
  runAppLoopUntil([&] { return log.size() >= 2; });
  settle();
  // 10 is SIGUSR1 on Linux. The later registration, second, must come first, and other, registered
  // only for SIGUSR2, must not appear.
  EXPECT_EQ(log, (std::vector<std::string>{"second:10", "first:10"}));
}

TEST(SignalHandler, InstallsTheHandlerWithoutRestart) {
  testutil::mainLoopManager();
  std::vector<std::string> log;
  SignalRecorder r("r", &log);
  Registration reg(SIGUSR1, &r);
  struct sigaction action {};
  sigaction(SIGUSR1, nullptr, &action);
  // Without SA_RESTART, a blocking system call interrupted by the signal returns EINTR instead of
  // resuming.
  EXPECT_FALSE(action.sa_flags & SA_RESTART);
  EXPECT_NE(action.sa_handler, SIG_DFL);
  EXPECT_NE(action.sa_handler, SIG_IGN);
}

TEST(SignalHandler, EachDeliveryIsReportedOnce) {
  testutil::mainLoopManager();
  std::vector<std::string> log;
  SignalRecorder r("r", &log);
  Registration reg(SIGUSR1, &r);
  // Each raise must give exactly one callback; the log must hold three entries, neither merged nor
  // doubled.
  for (int i = 0; i < 3; i++)
    raise(SIGUSR1);
  runAppLoopUntil([&] { return log.size() >= 3; });
  settle();
  EXPECT_EQ(log.size(), 3u);
}

TEST(SignalHandler, RemovingTheLastCallbackRestoresTheDefaultAction) {
  testutil::mainLoopManager();
  std::vector<std::string> log;
  SignalRecorder first("first", &log), second("second", &log);
  auto* handler = os::SignalHandler::instance();
  handler->setCallback(SIGWINCH, &first, true);
  // Both entries are kept, which is why first is logged twice for one SIGWINCH (28 on Linux);
  // second was added and removed before the raise, so it never runs.
  handler->setCallback(SIGWINCH, &first, true);  // the same pair twice
  handler->setCallback(SIGWINCH, &second, true);
  handler->setCallback(SIGWINCH, &second, false);
  EXPECT_FALSE(isDefaultAction(SIGWINCH));
  raise(SIGWINCH);
  runAppLoopUntil([&] { return log.size() >= 2; });
  settle();
  EXPECT_EQ(log, (std::vector<std::string>{"first:28", "first:28"}));

  handler->setCallback(SIGWINCH, &first, false);  // both registrations go
  // Only once the last entry for the signal has gone does the action return to SIG_DFL.
  EXPECT_TRUE(isDefaultAction(SIGWINCH));
  log.clear();
  raise(SIGWINCH);  // ignored by default
  settle();
  EXPECT_TRUE(log.empty());
}

TEST(SignalHandler, CallbackRemovedDuringDispatchIsNotCalled) {
  testutil::mainLoopManager();
  std::vector<std::string> log;
  SignalRecorder early("early", &log), late("late", &log);
  auto* handler = os::SignalHandler::instance();
  handler->setCallback(SIGUSR2, &early, true);
  Registration reg(SIGUSR2, &late);
  // late, the later registration, runs first and removes early, so the dispatch must skip early
  // instead of calling a callback that is no longer registered.
  late.onSignal = [&] { handler->setCallback(SIGUSR2, &early, false); };
  raise(SIGUSR2);
  runAppLoopUntil([&] { return !log.empty(); });
  settle();
  EXPECT_EQ(log, std::vector<std::string>{"late:12"});
}

TEST(SignalHandler, CallbackAddedDuringDispatchWaitsForTheNextDelivery) {
  testutil::mainLoopManager();
  std::vector<std::string> log;
  SignalRecorder added("added", &log), adder("adder", &log);
  auto* handler = os::SignalHandler::instance();
  Registration reg(SIGUSR2, &adder);
  adder.onSignal = [&] {
    // added must not run in the delivery that added it. onSignal clears itself, so the second
    // delivery adds nothing more.
    handler->setCallback(SIGUSR2, &added, true);
    adder.onSignal = nullptr;
  };
  raise(SIGUSR2);
  runAppLoopUntil([&] { return !log.empty(); });
  settle();
  EXPECT_EQ(log, std::vector<std::string>{"adder:12"});
  raise(SIGUSR2);
  runAppLoopUntil([&] { return log.size() >= 3; });
  // On the second delivery added, being the latest registration, runs before adder.
  EXPECT_EQ(log, (std::vector<std::string>{"adder:12", "added:12", "adder:12"}));
  // added has no Registration, so it is removed by hand before it goes out of scope.
  handler->setCallback(SIGUSR2, &added, false);
}

TEST(SignalHandler, SignalArrivingDuringAnEndlessSelectWakesTheLoop) {
  testutil::mainLoopManager();
  std::vector<std::string> log;
  SignalRecorder r("r", &log);
  Registration reg(SIGUSR1, &r);
  pthread_t self = pthread_self();
  std::thread t([self] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // pthread_kill sends to the main thread only, so the handler interrupts that thread's
    // unbounded wait rather than running on this helper thread.
    pthread_kill(self, SIGUSR1);
  });
  // No timer and no time-out: only the self-pipe can end this wait.
  while (log.empty())
    testutil::mainLoopManager().processEvents(-1);
  t.join();
  EXPECT_EQ(log, std::vector<std::string>{"r:10"});
}

TEST(SignalHandler, ChildExitIsReportedAsSigchld) {
  testutil::mainLoopManager();
  std::vector<std::string> log;
  SignalRecorder r("r", &log);
  Registration reg(SIGCHLD, &r);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // _exit ends the child without running the parent's atexit handlers or gtest teardown.
  if (pid == 0)
    _exit(0);
  runAppLoopUntil([&] { return !log.empty(); });
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], "r:17");
  // The child is reaped only after its SIGCHLD (17 on Linux) has reached the callback; a status of
  // -1 counts as a failure.
  int status = testutil::waitStatus(pid);
  EXPECT_NE(status, -1);
}

TEST(SignalHandler, BlockedSignalsArriveOnlyAfterRestore) {
  testutil::mainLoopManager();
  std::vector<std::string> log;
  SignalRecorder r("r", &log);
  Registration reg(SIGUSR1, &r);
  os::SignalBlocker blocker;
  // blockHandled fills blocker with the mask of every signal that has the handler installed and
  // with the highest such number, and marks it active.
  os::SignalHandler::instance()->blockHandled(blocker);
  EXPECT_TRUE(blocker.active);
  EXPECT_GE(blocker.highest, SIGUSR1);
  expectBlocksEveryHandledSignal(blocker, SIGUSR1);
  // While blocked, the raised SIGUSR1 stays pending, and the log stays empty even after the loop
  // settles.
  raise(SIGUSR1);
  settle();
  EXPECT_TRUE(log.empty());
  // Unblocking lets the pending SIGUSR1 through, and it reaches the callback by way of the loop.
  os::SignalHandler::restore(blocker);
  EXPECT_FALSE(blocker.active);
  runAppLoopUntil([&] { return !log.empty(); });
  EXPECT_EQ(log, std::vector<std::string>{"r:10"});
  os::SignalHandler::restore(blocker);  // inactive: changes nothing
  sigset_t mask;
  // Reads the current mask back to show that restore left SIGUSR1 unblocked.
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  EXPECT_FALSE(sigismember(&mask, SIGUSR1));
}

TEST(SignalHandler, ResetToDefaultInAForkedChild) {
  testutil::mainLoopManager();
  std::vector<std::string> log;
  SignalRecorder r("r", &log), s("s", &log);
  Registration a(SIGUSR1, &r), b(SIGCHLD, &s);
  os::SignalBlocker blocker;
  // Blocking before fork keeps the child from taking a handled signal between fork and
  // resetToDefault.
  os::SignalHandler::instance()->blockHandled(blocker);
  EXPECT_GE(blocker.highest, SIGCHLD);
  expectBlocksEveryHandledSignal(blocker, SIGUSR1);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // While still blocked, the child puts the handled signals back to SIG_DFL and only then
    // unblocks them; exit code 0 means both actions were default.
    os::SignalHandler::resetToDefault(blocker);
    bool ok = isDefaultAction(SIGUSR1) && isDefaultAction(SIGCHLD);
    os::SignalHandler::restore(blocker);
    _exit(ok ? 0 : 1);
  }
  os::SignalHandler::restore(blocker);
  int status = testutil::waitStatus(pid);
  ASSERT_NE(status, -1);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(isDefaultAction(SIGUSR1));  // the parent keeps its handlers
  // Lets the SIGCHLD from the reaped child reach s before the registrations are removed.
  settle();
}

TEST(SignalHandler, DefaultCallbackLogsAndQuitsTheLoop) {
  plat::LogSrc src("SignalTest");
  plat::LogCapture capture("SignalTest", 100);
  os::AppLoop loop;
  testutil::mainLoopManager();
  // A bare Callback gives the default behaviour: with logSrc set it logs the signal's name, and
  // the test expects it to end loop.run() with 0.
  os::SignalHandler::Callback cb;
  cb.logSrc = &src;
  Registration reg(SIGINT, &cb);
  struct Raiser : plat::Timer::Callback {
    bool handleTimeout(plat::Timer*) override {
      raise(SIGINT);
      return false;
    }
  } raiser;
  plat::Timer timer(&raiser);
  // The timer raises SIGINT once loop.run() is under way, so the quit is requested from inside the
  // running loop.
  timer.start(1);
  EXPECT_EQ(loop.run(), 0);
  EXPECT_TRUE(capture.contains("Got signal SIGINT"));
}

// Run alone (as ctest runs it), the self-pipe is first made on the nested
// manager and must move to the main one when that manager has gone.
TEST(SignalHandler, SelfPipeMovesOnWhenItsManagerHasGone) {
  testutil::mainLoopManager();
  std::vector<std::string> log;
  SignalRecorder r("r", &log);
  {
    io::FdSelectManager nested(true);
    // This registration and the nested manager end together; the SIGUSR2 delivery after them must
    // still reach r through the main manager.
    Registration reg(SIGUSR1, &r);
  }
  Registration reg(SIGUSR2, &r);
  raise(SIGUSR2);
  runAppLoopUntil([&] { return !log.empty(); });
  EXPECT_EQ(log, std::vector<std::string>{"r:12"});
}

TEST(SignalHandler, SignalNames) {
  struct Case {
    int signal;
    const char* name;
  } cases[] = {
      {1, "SIGHUP"},   {2, "SIGINT"},    {9, "SIGKILL"}, {13, "SIGPIPE"}, {16, "SIGSTKFLT"},
      {17, "SIGCHLD"}, {28, "SIGWINCH"}, {30, "SIGPWR"}, {31, "SIGSYS"},  {0, nullptr},
      {32, nullptr},   {-1, nullptr},    {255, nullptr},
  };
  // The cases follow Linux numbering, including SIGSTKFLT and SIGPWR. Zero, negatives, 32 and
  // above all must give null.
  for (const Case& c : cases) {
    const char* name = os::SignalHandler::signalName(c.signal);
    if (c.name)
      EXPECT_STREQ(name, c.name) << c.signal;
    else
      EXPECT_EQ(name, nullptr) << c.signal;
  }
  EXPECT_STREQ(os::SignalHandler::signalName(SIGCHLD), "SIGCHLD");
  EXPECT_STREQ(os::SignalHandler::signalName(SIGTERM), "SIGTERM");
}

}  // namespace
