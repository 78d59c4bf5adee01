/*
 * Tests ProcessMonitor, which watches a child and reports its exit to a Callback from the main
 * loop. LaunchProcess starts the child, and monitor() hands its pid to a new ProcessMonitor.
 * runUntil then pumps the loop manager until the callback fires. A death by signal is reported as
 * the negated signal number. The tests also cover kill failures, killProcess errors, background
 * reaping of children that were let go, and the timed wait.
 */
#include "os/ProcessMonitor.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "ChildTestUtil.h"
#include "io/FdManager.h"
#include "io/tests/IoTestUtil.h"
#include "os/LaunchProcess.h"
#include "plat/Exception.h"
#include "plat/LogCapture.h"

namespace {

using iotest::runUntil;
using os::LaunchProcess;
using testutil::shell;

struct ExitRecorder : os::ProcessMonitor::Callback {
  int calls = 0;
  // 1234 is no expected status, so a missing report cannot pass for a real one.
  int status = 1234;
  void childExited(os::ProcessMonitor*, int exitStatus) override {
    calls++;
    status = exitStatus;
  }
};

// A child that has ended but not been reaped is a zombie.
bool isZombie(int pid) {
  // The state letter follows the ')' that closes the command name, plus a space. rfind is used
  // because the name may itself contain ')'. Example: "123 (sh) Z ...", where ')' is at 7 and the
  // 'Z' at 9.
  std::string stat = testutil::readFile("/proc/" + std::to_string(pid) + "/stat");
  size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}
// Signal 0 only probes for the process. A zombie still exists, so this is true only once the child
// has been reaped.
bool isGone(int pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

TEST(ProcessMonitor, ReportsExitStatusesFromTheLoop) {
  io::FdSelectManager& manager = testutil::mainLoopManager();
  struct Case {
    const char* script;
    int status;
  };
  // "kill -9 $$" makes the shell kill itself, reported as -9.
  const Case cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"kill -9 $$", -9}};
  for (const Case& c : cases) {
    LaunchProcess process(shell(c.script));
    process.launch();
    ExitRecorder recorder;
    std::unique_ptr<os::ProcessMonitor> monitor = process.monitor(&recorder);
    // After monitor(), the process no longer holds the pid.
    EXPECT_EQ(process.pid(), -1);
    EXPECT_STREQ(monitor->name(), "/bin/sh");
    ASSERT_TRUE(runUntil(manager, [&] { return recorder.calls > 0; }, 5000)) << c.script;
    EXPECT_EQ(recorder.status, c.status) << c.script;
    // Once the exit has been reported, the monitor also gives up the pid.
    EXPECT_EQ(monitor->pid(), -1);
  }
}

TEST(ProcessMonitor, ChildThatEndedBeforeTheMonitorIsFoundAtOnce) {
  io::FdSelectManager& manager = testutil::mainLoopManager();
  LaunchProcess process(shell("exit 7"));
  process.launch();
  int pid = process.pid();
  // Polls for up to 500 × 10 ms = 5 s, so the child has ended before any monitor exists.
  for (int i = 0; i < 500 && !isZombie(pid); i++)
    usleep(10 * 1000);
  ExitRecorder recorder;
  auto monitor = process.monitor(&recorder);
  // One non-blocking pass must be enough, so a child that had already ended is found without
  // waiting for a new SIGCHLD.
  manager.processEvents(0);
  EXPECT_EQ(recorder.calls, 1);
  EXPECT_EQ(recorder.status, 7);
}

TEST(ProcessMonitor, KillEndsTheChild) {
  io::FdSelectManager& manager = testutil::mainLoopManager();
  LaunchProcess process(shell("exec sleep 30"));
  process.launch();
  ExitRecorder recorder;
  auto monitor = process.monitor(&recorder);
  // One pass while the child is still sleeping must report nothing.
  manager.processEvents(0);
  EXPECT_EQ(recorder.calls, 0);
  monitor->kill(SIGTERM);
  ASSERT_TRUE(runUntil(manager, [&] { return recorder.calls > 0; }, 5000));
  // -15 is SIGTERM, negated.
  EXPECT_EQ(recorder.status, -15);
}

TEST(ProcessMonitor, KillThatFailsDetachesTheChild) {
  // The unprivileged child may not signal pid 1, so the kill fails. Return codes 1 to 4 name the
  // check that failed.
  int rc = testutil::asNobody([] {
    testutil::mainLoopManager();  // detaching needs a manager
    plat::LogCapture capture("ProcessMonitor", 100);
    ExitRecorder recorder;
    {
      // Not ours and not ours to signal: the kill fails with EPERM.
      os::ProcessMonitor monitor(1, &recorder, "init");
      monitor.kill(SIGTERM);
      // After the failed kill, the monitor gives up the pid.
      if (monitor.pid() != -1)
        return 1;
    }
    if (!capture.contains("kill(1,SIGTERM)"))
      return 2;
    if (!capture.contains("waitpid(1) detached: "))
      return 3;
    return recorder.calls == 0 ? 0 : 4;
  });
  EXPECT_EQ(rc, 0);
}

TEST(ProcessMonitor, KillProcessNamesPidAndSignal) {
  LaunchProcess process(shell("exit 0"));
  process.launch();
  int pid = process.pid();
  // Waiting reaps the child, so its pid no longer exists and kill reports ESRCH.
  process.wait(nullptr, -1);
  try {
    os::killProcess(pid, SIGUSR1);
    FAIL() << "no exception";
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(e.error(), ESRCH);
    // The message starts with the pid and the signal's name.
    EXPECT_EQ(std::string(e.str()).rfind("kill(" + std::to_string(pid) + ",SIGUSR1)", 0), 0u) << e.str();
  }
  // A pid of 0 trips the "pid > 0" assertion, which ends the process; a death test checks this.
  EXPECT_DEATH(os::killProcess(0, SIGTERM), "pid > 0");
}

TEST(ProcessMonitor, BackgroundReaperCollectsDetachedChildren) {
  io::FdSelectManager& manager = testutil::mainLoopManager();
  plat::LogCapture capture("ProcessMonitor", 100);
  int pid;
  {
    // The LaunchProcess is destroyed while the child still sleeps, so the child is left to the
    // background reaper.
    LaunchProcess process(shell("sleep 0.2; exit 4", 1));
    process.launch();
    pid = process.pid();
  }
  // The child still exists right after it is let go; the reaper then collects it and logs it as
  // "<detached>" with its status.
  EXPECT_FALSE(isGone(pid));
  ASSERT_TRUE(runUntil(manager, [&] { return isGone(pid); }, 5000));
  EXPECT_TRUE(capture.contains("child " + std::to_string(pid) + " (<detached>) exited with status 4"));
}

TEST(ProcessMonitor, DetachWithoutADescriptorManagerDoesNothing) {
  // The forked child exits at once.
  pid_t pid = fork();
  if (pid == 0)
    _exit(0);
  // A fresh thread has no manager, whatever earlier tests left on this one.
  std::thread([pid] {
    ASSERT_EQ(io::FdManager::current(), nullptr);
    // With no manager, detachPid does nothing. The child stays a zombie, and the test reaps it
    // itself with waitpid.
    os::detachPid(pid);
  }).join();
  for (int i = 0; i < 500 && !isZombie(pid); i++)
    usleep(10 * 1000);
  EXPECT_TRUE(isZombie(pid));
  int status = -1;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
}

TEST(ProcessMonitor, WaitPollsWithIntervalsThatSigchldCutsShort) {
  {
    // 120 ms: 50 ms steps, false after about 120 ms.
    LaunchProcess process(shell("exec sleep 30"));
    process.launch();
    auto start = std::chrono::steady_clock::now();
    // false means the timeout ran out while the child was still running. The bounds allow for the
    // 50 ms steps and scheduling delay.
    EXPECT_FALSE(process.wait(nullptr, 120));
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, 115);
    EXPECT_LT(ms, 600);
    // Ends the 30 s sleeper so it does not outlive the test.
    kill(process.pid(), SIGKILL);
  }
  {
    // 20 s: 1 s steps, but SIGCHLD (heard through the reaper's registration)
    // ends a step as soon as the child exits.
    testutil::mainLoopManager();
    LaunchProcess process(shell("sleep 0.2"));
    process.launch();
    auto start = std::chrono::steady_clock::now();
    int status = -1;
    EXPECT_TRUE(process.wait(&status, 20000));
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // Under 900 ms shows that the 1 s step was cut short by the child's exit.
    EXPECT_LT(ms, 900);
    EXPECT_EQ(status, 0);
  }
}

}  // namespace
