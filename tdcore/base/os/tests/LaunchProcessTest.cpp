/*
 * Tests os::LaunchProcess mostly through small /bin/sh scripts built by testutil::shell. They
 * cover how exit codes and signals are reported (a signal as its negative number), reading a
 * child's output, building its environment, planning its descriptors with setChildFd, makePipe and
 * openForChild, redirecting to files, time-limited waits, and detach levels. Failures while
 * setting up the child come back to the parent as SystemException. Cases that close standard
 * descriptors or change process-wide state run in a forked test process (inChild, asNobody), so
 * the test runner itself is untouched. Tests that set environment variables unset them at their
 * end.
 */
#include "os/LaunchProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ChildTestUtil.h"
#include "os/SocketUtil.h"
#include "plat/Exception.h"
#include "plat/LogCapture.h"

namespace {

using os::LaunchProcess;
using testutil::shell;
using testutil::TempDir;

// Runs script under /bin/sh and returns what the child wrote to its standard output. status
// receives the exit status. -1 is the time limit given by every wait here that is meant to run to
// the end.
std::string runShell(const std::string& script, int* status) {
  LaunchProcess process(shell(script));
  plat::String out = process.runReadOutput(status, -1);
  return out.c_str();
}

// Reads fd until end of input or an error and returns all bytes read. The caller must hold no
// other copy of the pipe's write end, or this never returns.
std::string readAll(int fd) {
  std::string out;
  char buffer[4096];
  while (true) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;  // SIGCHLD of the background reaper, once anything made it
    if (n <= 0)
      return out;
    out.append(buffer, static_cast<size_t>(n));
  }
}

// Shows the status encoding: an exit code comes back as is and a signal as its negative number.
// Only a nonzero result is logged under "ProcessMonitor".
TEST(LaunchProcess, ReportsExitCodesAndSignals) {
  struct Case {
    const char* script;
    int status;
    const char* logged;  // null: nothing logged
  };
  const Case cases[] = {
      {"exit 0", 0, nullptr},
      {"exit 3", 3, "exited with status 3"},
      {"kill -9 $$", -9, "exited with signal SIGKILL"},
      {"kill -TERM $$", -15, "exited with signal SIGTERM"},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case, so each check sees only that case's log lines.
    plat::LogCapture capture("ProcessMonitor", 100);
    // 1234 is a value no case expects, so a status left unwritten fails the comparison.
    int status = 1234;
    runShell(c.script, &status);
    EXPECT_EQ(status, c.status) << c.script;
    if (c.logged)
      EXPECT_TRUE(capture.contains(c.logged)) << c.script;
    else
      EXPECT_TRUE(capture.texts().empty()) << c.script;
  }
}

// 300000 bytes of 'a' plus "end" give 300003 bytes, far more than a pipe holds at once. The first
// non-'a' byte at 300000 shows that nothing was lost or reordered.
TEST(LaunchProcess, ReadsHugeOutputWhole) {
  int status = -1;
  std::string out = runShell("head -c 300000 /dev/zero | tr '\\0' 'a'; printf end", &status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(out.size(), 300003u);
  EXPECT_EQ(out.find_first_not_of('a'), 300000u);
  EXPECT_EQ(out.substr(300000), "end");
}

// Only standard output is read. The "err" line must not appear in it.
TEST(LaunchProcess, StandardErrorOfAReadChildIsDiscarded) {
  int status = -1;
  EXPECT_EQ(runShell("echo out; echo err >&2", &status), "out\n");
}

// The PATH lookup happens in the parent. A name that isn't found throws ENOENT before any
// "Launching" line is logged, and pid stays -1 because nothing was forked.
TEST(LaunchProcess, MissingProgramOnPathFailsBeforeForking) {
  LaunchProcess::Config cfg;
  cfg.args = {"td-no-such-program-here"};
  cfg.searchPath = true;
  plat::LogCapture capture("LaunchProcess", 100);
  LaunchProcess process(cfg);
  try {
    process.launch();
    FAIL() << "no exception";
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(e.error(), ENOENT);
    EXPECT_NE(strstr(e.str(), "td-no-such-program-here does not exist or is not executable"), nullptr) << e.str();
  }
  EXPECT_FALSE(capture.contains("Launching"));
  EXPECT_EQ(process.pid(), -1);
}

TEST(LaunchProcess, BareNameIsFoundOnPath) {
  LaunchProcess::Config cfg;
  cfg.args = {"sh", "-c", "exit 5"};
  cfg.searchPath = true;
  LaunchProcess process(cfg);
  process.launch();
  // After a successful lookup, args[0] has been replaced by the absolute path that was found.
  EXPECT_EQ(process.config().args[0][0], '/');
  int status = -1;
  EXPECT_TRUE(process.wait(&status, -1));
  EXPECT_EQ(status, 5);
}

// Each failure is tried at detach levels 0, 1 and 2. The errno from the failed execve must reach
// the parent whatever the level, with a message that begins "execve(<program>)". rfind(expected,
// 0) == 0 is the prefix test.
TEST(LaunchProcess, ChildSetUpFailuresComeBackAsExceptions) {
  TempDir dir;
  std::string plain = dir.file("not-executable");
  // Present but without execute permission, so execve fails with EACCES rather than ENOENT.
  testutil::writeFile(plain, "#!/bin/sh\n", 0644);
  struct Case {
    std::string program;
    int error;
  };
  const Case cases[] = {{"/nonexistent/td-program", ENOENT}, {plain, EACCES}};
  for (const Case& c : cases) {
    for (int dl : {0, 1, 2}) {
      LaunchProcess::Config cfg;
      cfg.args = {c.program};
      cfg.dl = dl;
      LaunchProcess process(cfg);
      try {
        process.launch();
        ADD_FAILURE() << "no exception for " << c.program;
      } catch (const plat::SystemException& e) {
        EXPECT_EQ(e.error(), c.error) << c.program;
        std::string expected = "execve(" + c.program + ")";
        EXPECT_EQ(std::string(e.str()).rfind(expected, 0), 0u) << e.str();
      }
    }
  }
}

// A config without args but with a child hook only forks: the child runs the hook and exits 0. The
// log line then reads "Launching (fork)".
TEST(LaunchProcess, ForkOnlyRunsTheHookAndEndsWithZero) {
  TempDir dir;
  struct Hook : os::LaunchChildHook {
    std::string marker;
    void runInChild(LaunchProcess&, int errorFd) override {
      int fd = open(marker.c_str(), O_WRONLY | O_CREAT, 0600);
      // The error-report descriptor stays close-on-exec in the child.
      if (fd >= 0 && (fcntl(errorFd, F_GETFD) & FD_CLOEXEC))
        (void)!write(fd, "hook", 4);
      close(fd);
    }
  } hook;
  hook.marker = dir.file("marker");
  LaunchProcess::Config cfg;
  cfg.childHook = &hook;
  plat::LogCapture capture("LaunchProcess", 100);
  LaunchProcess process(cfg);
  process.launch();
  int status = -1;
  EXPECT_TRUE(process.wait(&status, -1));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(testutil::readFile(hook.marker), "hook");
  EXPECT_TRUE(capture.contains("Launching (fork)"));
}

TEST(LaunchProcess, HookFailureIsReportedToTheParent) {
  struct Hook : os::LaunchChildHook {
    // childFailed sends an errno and a text through errorFd. The parent turns them into a
    // SystemException with that error whose message starts with the text.
    void runInChild(LaunchProcess&, int errorFd) override { LaunchProcess::childFailed(errorFd, EPERM, "hook"); }
  } hook;
  LaunchProcess::Config cfg;
  cfg.childHook = &hook;
  LaunchProcess process(cfg);
  try {
    process.launch();
    FAIL() << "no exception";
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(e.error(), EPERM);
    EXPECT_EQ(std::string(e.str()).rfind("hook", 0), 0u);
  }
}

TEST(LaunchProcess, LogsTheQuotedCommandLine) {
  plat::LogCapture capture("LaunchProcess", 100);
  int status = -1;
  runShell("echo \"a b\"", &status);
  // The argument with a space is logged inside double quotes, and its inner quotes are escaped
  // with a backslash.
  EXPECT_TRUE(capture.contains("Launching /bin/sh -c \"echo \\\"a b\\\"\"")) << testing::PrintToString(capture.texts());
}

// Without searchPath, a relative program name fails an assertion whose text is matched here.
TEST(LaunchProcessDeathTest, RelativeProgramWithoutSearchIsFatal) {
  LaunchProcess::Config cfg;
  cfg.args = {"sh"};
  EXPECT_DEATH(
      {
        LaunchProcess process(cfg);
        process.launch();
      },
      "isAbsolutePath\\(cfg.args\\[0\\]\\)");
}

// redirectDup2 needs its source descriptor to have been planned as a redirection first. Descriptor
// 7 never was.
TEST(LaunchProcessDeathTest, DuplicatingAnUnplannedDescriptorIsFatal) {
  EXPECT_DEATH(
      {
        LaunchProcess process(LaunchProcess::Config{});
        process.redirectDup2(7, 8);
      },
      "redirectDup2: fd 7 not redirected");
}

TEST(LaunchProcess, SwappedDescriptorsArriveCrossed) {
  // Child descriptor a gets the write end of pipe b and child descriptor b
  // that of pipe a: each source number is the other pair's target.
  int a[2], b[2];
  // Each pipe is made by io::pipeNoInherit.
  io::pipeNoInherit(a);
  io::pipeNoInherit(b);
  // Each pair's target is the other pair's source. If the moves were done one after another with a
  // plain dup2, the second would read a descriptor the first had already overwritten. The crossed
  // output shows that both moves arrived intact.
  int aw = a[1], bw = b[1];
  std::string script = "echo to-a > /proc/self/fd/" + std::to_string(aw) + "; echo to-b > /proc/self/fd/" +
                       std::to_string(bw);
  LaunchProcess process(shell(script));
  // setChildFd(target, source): child descriptor bw gets the parent's aw.
  process.setChildFd(bw, aw);
  process.setChildFd(aw, bw);
  process.launch();
  // The pipes' child ends are closed in the parent by the launch.
  EXPECT_EQ(readAll(a[0]), "to-b\n");
  EXPECT_EQ(readAll(b[0]), "to-a\n");
  close(a[0]);
  close(b[0]);
  int status = -1;
  EXPECT_TRUE(process.wait(&status, -1));
  EXPECT_EQ(status, 0);
}

TEST(LaunchProcess, SwapsStandardInputAndOutput) {
  // Child 0 from a descriptor numbered 1 and child 1 from one numbered 0,
  // arranged in a forked test process.
  int rc = testutil::inChild([] {
    int in[2], out[2];
    io::pipeNoInherit(in);   // the child reads in[0]
    io::pipeNoInherit(out);  // the child writes out[1]
    // Put the child's ends on 0 and 1 crossed: in[0] on 1, out[1] on 0.
    if (dup2(in[0], 1) < 0 || dup2(out[1], 0) < 0)
      return 10;
    // The originals are closed so that only the numbers 0 and 1 hold the child's ends. A copy of
    // out[1] left open here would keep readAll from ever seeing end of input.
    close(in[0]);
    close(out[1]);
    LaunchProcess process(shell("read line; echo \"got $line\""));
    process.setChildFd(0, 1);
    process.setChildFd(1, 0);
    process.launch();
    if (write(in[1], "x\n", 2) != 2)
      return 11;
    // Closing the write end gives the child end of input after the one line.
    close(in[1]);
    std::string got = readAll(out[0]);
    int status = -1;
    process.wait(&status, -1);
    // Distinct return codes (10, 11, 12, 0) tell which step failed.
    return got == "got x\n" && status == 0 ? 0 : 12;
  });
  EXPECT_EQ(rc, 0);
}

// Three cases: a configured value overrides the parent's, unsetEnv removes a variable, and others
// are inherited.
TEST(LaunchProcess, BuildsTheChildEnvironment) {
  setenv("TD_LAUNCH_BOTH", "parent", 1);
  setenv("TD_LAUNCH_GONE", "parent", 1);
  setenv("TD_LAUNCH_KEPT", "parent", 1);
  {
    LaunchProcess::Config cfg;
    cfg.args = {"/usr/bin/env"};
    cfg.env["TD_LAUNCH_BOTH"] = "configured";
    cfg.unsetEnv = {"TD_LAUNCH_GONE"};
    LaunchProcess process(cfg);
    int status = -1;
    std::string out = process.runReadOutput(&status, -1).c_str();
    EXPECT_NE(out.find("TD_LAUNCH_BOTH=configured\n"), std::string::npos);
    EXPECT_EQ(out.find("TD_LAUNCH_BOTH=parent"), std::string::npos);
    EXPECT_EQ(out.find("TD_LAUNCH_GONE"), std::string::npos);
    EXPECT_NE(out.find("TD_LAUNCH_KEPT=parent\n"), std::string::npos);
  }
  {
    LaunchProcess::Config cfg;
    cfg.args = {"/usr/bin/env"};
    cfg.clearEnv = true;
    // ZED is listed first but ALPHA is expected first, so the child's environment comes out in
    // name order. Values keep their spaces and a second '='.
    cfg.env = {{"ZED", "2"}, {"ALPHA", "1 and =2"}};
    LaunchProcess process(cfg);
    int status = -1;
    EXPECT_STREQ(process.runReadOutput(&status, -1).c_str(), "ALPHA=1 and =2\nZED=2\n");
  }
  unsetenv("TD_LAUNCH_BOTH");
  unsetenv("TD_LAUNCH_GONE");
  unsetenv("TD_LAUNCH_KEPT");
}

TEST(LaunchProcess, CloseFromClosesInheritedDescriptorsButStillReportsFailures) {
  // Descriptor 7 is opened for the child on /dev/null. With closeFrom -1 it stays open in the
  // child; with 3, every descriptor from 3 up is closed, and 7 with them.
  for (int closeFrom : {-1, 3}) {
    LaunchProcess::Config cfg = shell("test -e /proc/self/fd/7 && echo open || echo closed");
    cfg.closeFrom = closeFrom;
    LaunchProcess process(cfg);
    process.openForChild(true, 7, "/dev/null", false);
    int status = -1;
    EXPECT_STREQ(process.runReadOutput(&status, -1).c_str(), closeFrom < 0 ? "open\n" : "closed\n");
  }
  LaunchProcess::Config cfg;
  cfg.args = {"/nonexistent/td-program"};
  // Closing from 0 must still leave the channel that reports the execve failure to the parent, or
  // launch could not throw.
  cfg.closeFrom = 0;
  LaunchProcess process(cfg);
  EXPECT_THROW(process.launch(), plat::SystemException);
}

TEST(LaunchProcess, StandardDescriptorsDefaultToDevNull) {
  // The script writes what the child's descriptors 0 and 1 point to into its descriptor 9.
  LaunchProcess::Config cfg = shell("echo $(readlink /proc/$$/fd/0) $(readlink /proc/$$/fd/1) > /proc/self/fd/9");
  LaunchProcess process(cfg);
  int childFd = 9;
  // The child's descriptor 9 gets the pipe's write end, and the read end is returned to the
  // parent.
  int readEnd = process.makePipe(false, &childFd);
  process.launch();
  EXPECT_EQ(readAll(readEnd), "/dev/null /dev/null\n");
  close(readEnd);
}

TEST(LaunchProcess, OwnNumberPipesAvoidPlannedDescriptors) {
  // The numbers that the next pipes will get are planned first as child
  // targets: the kept-number ends (and the error pipe) must not replace them.
  std::vector<int> sources;
  // Six descriptors are opened before the probe, so the probe pipe takes the lowest free numbers.
  for (int i = 0; i < 6; i++)
    sources.push_back(open("/dev/null", O_RDONLY | O_CLOEXEC));
  int probe[2];
  io::pipeNoInherit(probe);
  close(probe[0]);
  close(probe[1]);
  // Closing the probe frees its numbers again. first is the number the next new descriptor would
  // get.
  int first = std::min(probe[0], probe[1]);
  std::string script;
  for (int fd = first; fd < first + 6; fd++)
    script += "test -e /proc/self/fd/" + std::to_string(fd) + " || exit 9; ";
  script += "echo ok > /proc/self/fd/$KEPT";
  LaunchProcess process(shell(script));
  for (int i = 0; i < 6; i++)
    process.setChildFd(first + i, sources[i]);
  int kept = -1;
  // kept starts at -1, so makePipe picks the child's number itself. That number must lie past the
  // six planned targets.
  int readEnd = process.makePipe(false, &kept);
  EXPECT_GE(kept, first + 6);
  // The number is known only after makePipe, so it reaches the script through the environment the
  // child inherits. It is set before launch and removed right after.
  setenv("KEPT", std::to_string(kept).c_str(), 1);
  process.launch();
  unsetenv("KEPT");
  EXPECT_EQ(readAll(readEnd), "ok\n");
  close(readEnd);
  int status = -1;
  process.wait(&status, -1);
  EXPECT_EQ(status, 0);
}

TEST(LaunchProcess, RedirectsOutputToAFile) {
  TempDir dir;
  std::string path = dir.file("out");
  // The first run truncates and the second appends, so the file ends with two copies. Both lines
  // of each run arrive, so standard error goes to the file as well.
  for (bool append : {false, true}) {
    LaunchProcess process(shell("echo out; echo err >&2"));
    process.redirectStdoutToFile(path.c_str(), append);
    process.launch();
    process.wait(nullptr, -1);
  }
  EXPECT_EQ(testutil::readFile(path), "out\nerr\nout\nerr\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The file is created new by the first run and gets mode 0600.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(LaunchProcess, WaitsWithATimeLimit) {
  LaunchProcess process(shell("exec sleep 30"));
  process.launch();
  int status = 1234;
  // A time limit of 0 only polls: false while the child is still running.
  EXPECT_FALSE(process.wait(&status, 0));
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(process.wait(&status, 120));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  // Measured on the monotonic clock. 115 leaves room for rounding below the 120 ms asked for.
  // Below 1000 shows the wait didn't run until the child ended.
  EXPECT_GE(ms, 115);
  EXPECT_LT(ms, 1000);
  // A wait that times out leaves status untouched.
  EXPECT_EQ(status, 1234);
  kill(process.pid(), SIGKILL);
  EXPECT_TRUE(process.wait(&status, 5000));
  EXPECT_EQ(status, -9);
  // The child has been reaped, so a further wait throws.
  EXPECT_THROW(process.wait(&status, 0), plat::Exception);
}

TEST(LaunchProcess, ReadingAnUnfinishedChildTimesOut) {
  TempDir dir;
  // The shell closes its standard output, so reading ends, but the process keeps running for 30
  // seconds.
  LaunchProcess process(shell("echo $$ > " + dir.file("pid") + "; exec >&-; exec sleep 30"));
  try {
    // The read succeeds, but waiting for the exit within 100 ms fails. The timeout comes as a
    // plat::Exception.
    process.runReadOutput(nullptr, 100);
    ADD_FAILURE() << "no exception";
  } catch (const plat::Exception& e) {
    EXPECT_STREQ(e.str(), "Timed out waiting for process to exit");
  }
  // Ends the sleeping child so it doesn't outlive the test.
  kill(process.pid(), SIGKILL);
}

TEST(LaunchProcess, OutputThatNeverEndsIsCutByTheTestsWatchdog) {
  TempDir dir;
  std::string pidFile = dir.file("pid");
  // Unlike the previous test, standard output stays open during the sleep, so reading would never
  // end on its own.
  LaunchProcess process(shell("echo $$ > " + pidFile + "; echo partial; exec sleep 30"));
  testutil::Watchdog watchdog(pidFile, 300);
  int status = 0;
  std::string out = process.runReadOutput(&status, -1).c_str();
  // The Watchdog reads the shell's pid from the file. fired() and status -9 show the read ended
  // only through it, and the partial output is still returned.
  EXPECT_TRUE(watchdog.fired());
  EXPECT_EQ(out, "partial\n");
  EXPECT_EQ(status, -9);
}

TEST(LaunchProcess, FullyDetachedChildIsNotOurs) {
  TempDir dir;
  std::string marker = dir.file("marker");
  // The sixth field of /proc/<pid>/stat is written to a temporary name and then renamed.
  // waitForFile therefore never sees a half-written file.
  LaunchProcess::Config cfg = shell("cut -d' ' -f6 /proc/$$/stat > " + marker + ".tmp; mv " + marker + ".tmp " + marker);
  // At level 2 the launched process is not the caller's child: pid is -1 and wait throws.
  cfg.dl = 2;
  LaunchProcess process(cfg);
  process.launch();
  EXPECT_EQ(process.pid(), -1);
  EXPECT_THROW(process.wait(nullptr, 0), plat::Exception);
  ASSERT_TRUE(testutil::waitForFile(marker, 5000));
  // The grandchild runs in a session of its own.
  int sid = atoi(testutil::readFile(marker).c_str());
  EXPECT_GT(sid, 0);
  EXPECT_NE(sid, getsid(0));
}

TEST(LaunchProcess, DetachLevelOnlyRises) {
  LaunchProcess::Config cfg = shell("exit 0");
  cfg.dl = 1;
  LaunchProcess process(cfg);
  process.launch();
  // Lowering the level dies on the assertion text. Raising it after launch gives up the pid like a
  // level-2 launch.
  EXPECT_DEATH(process.setDetachLevel(0), "dl >= cfg.dl");
  process.setDetachLevel(2);
  EXPECT_EQ(process.pid(), -1);
  EXPECT_THROW(process.wait(nullptr, 0), plat::Exception);
}

TEST(LaunchProcess, RunAndWaitReturnsTheExitStatus) {
  // Bare names work here without searchPath, so runAndWait looks them up itself. A relative name
  // would otherwise be fatal.
  EXPECT_EQ(LaunchProcess::runAndWait({"sh", "-c", "exit 4"}), 4);
  EXPECT_EQ(LaunchProcess::runAndWait({"true"}), 0);
}

TEST(LaunchProcess, DetachedChildReadsItsInputFromThePipe) {
  TempDir dir;
  std::string out = dir.file("out");
  // The returned descriptor writes to the detached child's standard input.
  int fd = LaunchProcess::launchDetachedWithInput({"/bin/sh", "-c", "cat > " + out + ".tmp; mv " + out + ".tmp " + out});
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "input", 5), 5);
  // Closing gives cat end of input, so the script can go on to the rename.
  close(fd);
  ASSERT_TRUE(testutil::waitForFile(out, 5000));
  EXPECT_EQ(testutil::readFile(out), "input");
}

TEST(LaunchProcess, SetuidHelperArgumentsComeFirst) {
  TempDir dir;
  std::string args = dir.file("args");
  std::string script = testutil::writeScript(dir, "recorder", "printf '%s\\n' \"$@\" > " + args);
  LaunchProcess::Config cfg;
  cfg.args = {script, "x y"};
  // With a uid to run as and setuidViaSelf false, the program is started with "-setuidhelper", the
  // uid and the original program path placed before the original arguments. The script records all
  // it receives.
  cfg.runAsUid = 65534;
  cfg.setuidViaSelf = false;
  LaunchProcess process(cfg);
  process.launch();
  process.wait(nullptr, -1);
  EXPECT_EQ(testutil::readFile(args), "-setuidhelper\n65534\n" + script + "\nx y\n");
}

TEST(LaunchProcess, ElevationWithoutAProviderIsNotSupported) {
  int rc = testutil::asNobody([] {
    // In this child only: the elevation command is not installed.
    LaunchProcess::setElevationProvider(nullptr);
    LaunchProcess::Config cfg;
    cfg.args = {"/bin/true"};
    cfg.elevate = true;
    LaunchProcess process(cfg);
    try {
      process.launch();
    } catch (const plat::Exception& e) {
      return strcmp(e.str(), "Elevation is not supported") == 0 ? 0 : 2;
    }
    return 1;
  });
  EXPECT_EQ(rc, 0);
  // As root elevation is not needed: the program runs as it is.
  LaunchProcess::Config cfg;
  cfg.args = {"/bin/sh", "-c", "exit 6"};
  cfg.elevate = true;
  LaunchProcess process(cfg);
  process.launch();
  int status = -1;
  process.wait(&status, -1);
  EXPECT_EQ(status, geteuid() == 0 ? 6 : -1);
}

TEST(LaunchProcess, ExchangeConfigurationIsTheLiveServersOne) {
  LaunchProcess::Config cfg = LaunchProcess::Config::stdioExchange({"/srv/prog", "-getconfig", "Permissions"});
  EXPECT_EQ(cfg.args, (std::vector<std::string>{"/srv/prog", "-getconfig", "Permissions"}));
  EXPECT_FALSE(cfg.elevate);
  EXPECT_EQ(cfg.pipeFds, (std::vector<int>{0, 1}));
  EXPECT_TRUE(cfg.stdioPipe);
  EXPECT_FALSE(cfg.clearEnv);
  EXPECT_TRUE(cfg.env.empty());
  EXPECT_TRUE(cfg.unsetEnv.empty());
  EXPECT_EQ(cfg.closeFrom, -1);
  // Detach level 1 and child descriptors 0 and 1 on one exchange pipe, with the environment and
  // descriptors left as inherited.
  EXPECT_EQ(cfg.dl, 1);
  EXPECT_FALSE(cfg.searchPath);
  EXPECT_EQ(cfg.runAsUid, 0u);
}

TEST(LaunchProcess, StandInServerAnswersOverOneSocket) {
  TempDir dir;
  // The launched server writes its standard input, arguments and DISPLAY into files in this
  // directory, which the checks below read back.
  setenv("WYL_STANDIN_DIR", dir.path().c_str(), 1);
  setenv("DISPLAY", ":7", 1);
  auto exchange = [](const std::vector<std::string>& args, const std::string& input) {
    LaunchProcess::Config cfg = LaunchProcess::Config::stdioExchange(args);
    LaunchProcess process(cfg);
    // One socket end comes back to the parent, joined to the child's descriptors 0 and 1.
    int fd = process.setupSocketPipe(cfg.pipeFds);
    process.launch();
    // (Even an empty write fails with EPIPE once a quick child has gone.)
    if (!input.empty()) {
      EXPECT_EQ(send(fd, input.data(), input.size(), MSG_NOSIGNAL), static_cast<ssize_t>(input.size()));
    }
    // Shutting down the write side gives the child end of input while the answer can still be
    // read.
    shutdown(fd, SHUT_WR);
    std::string out = readAll(fd);
    close(fd);
    int status = -1;
    process.wait(&status, -1);
    EXPECT_EQ(status, 0);
    return out;
  };
  std::string server = testutil::standInServer();
  EXPECT_EQ(exchange({server, "-setconfig", "-"}, "Permissions=alice:f,%wheel:-"), "");
  EXPECT_EQ(testutil::readFile(dir.file("stdin")), "Permissions=alice:f,%wheel:-");
  EXPECT_EQ(exchange({server, "-getconfig", "Permissions"}, ""), "Permissions=alice:f,%wheel:-\n");
  EXPECT_EQ(testutil::readFile(dir.file("args")), "-getconfig\nPermissions\n");
  EXPECT_EQ(testutil::readFile(dir.file("display")), ":7\n");
  unsetenv("WYL_STANDIN_DIR");
  unsetenv("DISPLAY");
}

TEST(LaunchProcess, EnsureStdFdsReopensClosedStandardDescriptors) {
  // Runs in a forked process, because closing descriptors 1 and 2 here would cut off the test
  // runner's output.
  int rc = testutil::inChild([] {
    close(1);
    close(2);
    os::ensureStdFds();
    struct stat st, null;
    // st is filled twice, so it ends up holding descriptor 2's status.
    if (fstat(1, &st) != 0 || fstat(2, &st) != 0 || stat("/dev/null", &null) != 0)
      return 1;
    // The reopened descriptor must be /dev/null and must not be close-on-exec, so programs started
    // later inherit it.
    if (st.st_rdev != null.st_rdev || (fcntl(1, F_GETFD) & FD_CLOEXEC))
      return 2;
    struct stat spare;
    // Returns 3 if a spare /dev/null is left on descriptor 3, which means the reopening left a
    // descriptor behind.
    return fstat(3, &spare) == 0 && spare.st_rdev == null.st_rdev ? 3 : 0;
  });
  EXPECT_EQ(rc, 0);
}

}  // namespace
