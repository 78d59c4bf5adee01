/*
 * Launches /bin/sh scripts whose stdin and stdout are exchanged with the test over a pipe, then
 * checks what readOutput returns, what runWithInput delivers, how launch failures surface as
 * plat::SystemException, how startAsync hands the connection over from the main loop, and what
 * waitForChild reports. Most tests build their config with exchange and read through readOutput,
 * using a fresh launcher for each run. Tests that need a loop pump testutil::mainLoopManager with
 * processEvents until the callback has fired. waitForChild is asked only after the output or input
 * is done, and a second call after a status has been reported yields nullopt.
 */
#include "os/LaunchWithPipe.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ChildTestUtil.h"
#include "io/FdIo.h"
#include "io/FdManager.h"
#include "os/AppInfo.h"
#include "os/PidCleanup.h"
#include "plat/Exception.h"
#include "rdr/MemOutStream.h"

namespace {

using os::LaunchProcess;
using os::LaunchWithPipe;
using testutil::TempDir;

// The script runs as sh -c, so the child is a shell whose stdio is set up by stdioExchange.
LaunchProcess::Config exchange(const std::string& script) {
  return LaunchProcess::Config::stdioExchange({"/bin/sh", "-c", script});
}

// Going through c_str, the result stops at the first NUL byte of the output. strip asks readOutput
// to drop a trailing newline, and the table below pins that down.
std::string readOutput(const std::string& script, bool strip) {
  LaunchWithPipe launcher(exchange(script));
  return launcher.readOutput(strip).c_str();
}

TEST(LaunchWithPipe, DropsOnlyOneTrailingNewlineWhenAsked) {
  struct Case {
    const char* script;
    bool strip;
    const char* expected;
  };
  // Only one newline goes: "a\n\n" keeps "a\n" and a lone "\n" becomes empty. Output with no
  // trailing newline, or no output at all, is left as it is, and with strip false nothing changes.
  const Case cases[] = {
      {"exit 0", true, ""},
      {"printf 'a\\n'", true, "a"},
      {"printf 'a\\n\\n'", true, "a\n"},
      {"printf 'a\\n'", false, "a\n"},
      {"printf 'a'", true, "a"},
      {"printf '\\n'", true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(readOutput(c.script, c.strip), c.expected) << c.script;
}

TEST(LaunchWithPipe, HugeOutputArrivesWhole) {
  // 1,000,000 'x' bytes plus the three bytes of "end" give 1,000,003. The first non-'x' byte at
  // offset 1,000,000 shows that no chunk was lost or reordered before the tail.
  std::string out = readOutput("head -c 1000000 /dev/zero | tr '\\0' 'x'; printf end", false);
  ASSERT_EQ(out.size(), 1000003u);
  EXPECT_EQ(out.find_first_not_of('x'), 1000000u);
}

TEST(LaunchWithPipe, OutputBeforeAKillingSignalStands) {
  // The shell kills itself with SIGKILL after the echo. The bytes already written are still
  // returned, not dropped and not turned into an error.
  EXPECT_EQ(readOutput("echo partial; kill -9 $$", false), "partial\n");
}

TEST(LaunchWithPipe, OutputThatNeverEndsIsCutByTheTestsWatchdog) {
  TempDir dir;
  std::string pidFile = dir.file("pid");
  // The child writes its pid to pidFile so the watchdog can end it. Because exec sleep keeps
  // stdout open, readOutput would otherwise wait out the whole 30 seconds. fired() shows the
  // output ended because the watchdog stepped in.
  testutil::Watchdog watchdog(pidFile, 300);
  EXPECT_EQ(readOutput("echo $$ > " + pidFile + "; echo partial; exec sleep 30", false), "partial\n");
  EXPECT_TRUE(watchdog.fired());
}

TEST(LaunchWithPipe, ReadErrorIsRaisedNotPassedOffAsTheWholeOutput) {
  // The peer goes away with input it never read: after its output the read
  // fails with ECONNRESET.
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  ASSERT_EQ(send(sv[0], "unread", 6, 0), 6);
  ASSERT_EQ(send(sv[1], "Permissions=alice", 17, 0), 17);
  close(sv[1]);
  io::IoOwner io(new io::FdIo(sv[0], true, false, -1, -1, true));
  rdr::MemOutStream out;
  try {
    // copyAllInput must raise the ECONNRESET as plat::SystemException rather than return the 17
    // bytes read so far as if the stream had ended.
    LaunchWithPipe::copyAllInput(*io, out);
    FAIL() << "no exception";
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(e.error(), ECONNRESET);
  }
}

TEST(LaunchWithPipe, LaunchFailuresLeaveStart) {
  {
    // A missing absolute path fails at execve. The error carries ENOENT and a message that starts
    // with the execve call and the path.
    LaunchWithPipe launcher(LaunchProcess::Config::stdioExchange({"/nonexistent/td-server", "-getconfig"}));
    try {
      launcher.readOutput(true);
      FAIL() << "no exception";
    } catch (const plat::SystemException& e) {
      EXPECT_EQ(e.error(), ENOENT);
      EXPECT_EQ(std::string(e.str()).rfind("execve(/nonexistent/td-server)", 0), 0u) << e.str();
    }
  }
  {
    LaunchProcess::Config cfg = LaunchProcess::Config::stdioExchange({"td-no-such-server"});
    // With searchPath set, the bare name is looked up in PATH. When nothing is found, runWithInput
    // fails with ENOENT and a message that names the program.
    cfg.searchPath = true;
    LaunchWithPipe launcher(cfg);
    try {
      launcher.runWithInput(3, reinterpret_cast<const uint8_t*>("abc"));
      FAIL() << "no exception";
    } catch (const plat::SystemException& e) {
      EXPECT_EQ(e.error(), ENOENT);
      EXPECT_NE(strstr(e.str(), "td-no-such-server does not exist or is not executable"), nullptr);
    }
  }
}

TEST(LaunchWithPipe, DetachLevelZeroBecomesOne) {
  LaunchProcess::Config cfg = exchange("exit 0");
  // A detach level of 0 is stored as 1 while 2 is kept as given, and a launcher at level 2 must
  // still deliver the child's output.
  cfg.dl = 0;
  EXPECT_EQ(LaunchWithPipe(cfg).config().dl, 1);
  cfg.dl = 2;
  LaunchWithPipe detached(cfg);
  EXPECT_EQ(detached.config().dl, 2);
  cfg.args = {"/bin/sh", "-c", "echo detached"};
  EXPECT_STREQ(LaunchWithPipe(cfg).readOutput(true).c_str(), "detached");
}

TEST(LaunchWithPipe, DescriptorArgumentModePassesTheSocketNumber) {
  LaunchProcess::Config cfg;
  cfg.args = {"/bin/sh", "-c",
              "a=$(readlink /proc/$$/fd/0); b=$(readlink /proc/$$/fd/1); echo \"$1 $2 $a $b\" >&3", "sh"};
  // Without stdioExchange, the pipe goes on descriptor 3. Its number "3" is appended to args,
  // followed by argsAfterFd, so the four given args grow to six. The child's stdin and stdout
  // point at /dev/null, and it answers on fd 3.
  cfg.pipeFds = {3};
  cfg.argsAfterFd = {"after"};
  LaunchWithPipe launcher(cfg);
  EXPECT_STREQ(launcher.readOutput(false).c_str(), "3 after /dev/null /dev/null\n");
  EXPECT_EQ(launcher.config().args.size(), 6u);
}

TEST(LaunchWithPipe, InputReachesAChildThatReadsIt) {
  TempDir dir;
  std::string file = dir.file("in");
  LaunchWithPipe launcher(exchange("cat > " + file + "; echo done"));
  // 200,003 bytes are more than a typical pipe buffer holds, so the writer must keep going while
  // cat drains. The file must then match byte for byte.
  std::string input(200000, 'i');
  input += "end";
  launcher.runWithInput(static_cast<int>(input.size()), reinterpret_cast<const uint8_t*>(input.data()));
  EXPECT_EQ(testutil::readFile(file), input);
}

TEST(LaunchWithPipe, ChildWritingMoreThanABufferBeforeReadingDoesNotDeadlock) {
  TempDir dir;
  std::string file = dir.file("in");
  // The child writes 500,000 bytes to stdout before it reads any input. runWithInput has to drain
  // that output while it writes its 300,000 bytes, or both sides would block on full pipes.
  LaunchWithPipe launcher(exchange("head -c 500000 /dev/zero; cat > " + file));
  std::string input(300000, 'i');
  launcher.runWithInput(static_cast<int>(input.size()), reinterpret_cast<const uint8_t*>(input.data()));
  EXPECT_EQ(testutil::readFile(file).size(), input.size());
}

TEST(LaunchWithPipe, ChildThatNeverReadsItsInputEndsTheWriteQuietly) {
  std::string big(2000000, 'b');
  // None of these scripts reads stdin, so the 2,000,000-byte write meets a reader that goes away.
  // Each run must return without the test process dying or raising, and well inside 5 seconds.
  for (const char* script : {"exit 0", "sleep 0.2", "echo out; exec sleep 0.2"}) {
    auto start = std::chrono::steady_clock::now();
    LaunchWithPipe launcher(exchange(script));
    launcher.runWithInput(static_cast<int>(big.size()), reinterpret_cast<const uint8_t*>(big.data()));
    // A second call with a negative length and null data must also return quietly.
    launcher.runWithInput(-5, nullptr);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(ms, 5000) << script;
  }
  // A short write that the child never reads is accepted as well.
  LaunchWithPipe small(exchange("sleep 0.1"));
  small.runWithInput(4, reinterpret_cast<const uint8_t*>("data"));
}

TEST(LaunchWithPipe, LiveExchangeWithTheStandInServer) {
  TempDir dir;
  setenv("WYL_STANDIN_DIR", dir.path().c_str(), 1);
  setenv("DISPLAY", ":5", 1);
  std::string server = testutil::standInServer();
  const std::string value = "alice:f, %admins:-,bob:=x";
  std::string text = "Permissions=" + value;
  // With -setconfig -, the server reads the setting from stdin, and the recorded stdin must equal
  // the text exactly.
  LaunchWithPipe(LaunchProcess::Config::stdioExchange({server, "-setconfig", "-"}))
      .runWithInput(static_cast<int>(text.size()), reinterpret_cast<const uint8_t*>(text.data()));
  EXPECT_EQ(testutil::readFile(dir.file("stdin")), text);
  EXPECT_EQ(testutil::readFile(dir.file("args")), "-setconfig\n-\n");
  EXPECT_EQ(testutil::readFile(dir.file("display")), ":5\n");

  LaunchWithPipe reader(LaunchProcess::Config::stdioExchange({server, "-getconfig", "Permissions"}));
  // -getconfig returns what was set, with its trailing newline stripped. The runs file shows both
  // invocations in order.
  EXPECT_EQ(std::string(reader.readOutput(true).c_str()), text);
  EXPECT_EQ(testutil::readFile(dir.file("args")), "-getconfig\nPermissions\n");
  EXPECT_EQ(testutil::readFile(dir.file("runs")), "-setconfig -\n-getconfig Permissions\n");

  // The virtual-mode command line and a scripted reply.
  testutil::writeFile(dir.file("reply"), "NoEquals\n");
  LaunchWithPipe virtualReader(LaunchProcess::Config::stdioExchange({server, "-virtual", "-getconfig", "Permissions"}));
  EXPECT_STREQ(virtualReader.readOutput(true).c_str(), "NoEquals");
  unsetenv("WYL_STANDIN_DIR");
  unsetenv("DISPLAY");
}

TEST(LaunchWithPipe, AsyncStartDeliversTheConnectionFromTheLoop) {
  // The child goes to the background reaper, whose SIGCHLD this loop serves.
  io::FdSelectManager& manager = testutil::mainLoopManager();
  struct Callback : os::LaunchWithPipeCallback {
    std::string output;
    int calls = 0;
    void launchComplete(io::IoOwner& io) override {
      calls++;
      // An empty IoOwner is only counted, never read.
      if (!io)
        return;
      rdr::MemOutStream out;
      LaunchWithPipe::copyAllInput(*io, out);
      output.assign(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length()));
    }
  } callback;
  LaunchWithPipe launcher(exchange("echo async"));
  // startAsync returns before the callback runs, so calls is still 0. The loop is then pumped up
  // to 100 times for 50 ms until launchComplete fires once.
  launcher.startAsync(&callback);
  EXPECT_EQ(callback.calls, 0);
  for (int i = 0; i < 100 && callback.calls == 0; i++)
    manager.processEvents(50);
  EXPECT_EQ(callback.calls, 1);
  EXPECT_EQ(callback.output, "async\n");
}

TEST(LaunchWithPipe, ElevatedLaunchAsNonRootNeedsAnElevationMechanism) {
  TempDir empty;
  // 0755 lets nobody search the empty folder that PATH is set to, so neither su nor sudo can be
  // found there.
  chmod(empty.path().c_str(), 0755);
  // The pid in the component name keeps the /tmp entries removed at the end specific to this run.
  std::string component = "tdlwp" + std::to_string(getpid());
  // The lambda returns 0 only for the exact elevation message, 2 for any other exception message
  // and 1 when nothing is thrown.
  int rc = testutil::asNobody([&] {
    os::setAppInfo("lwptest", "co", component.c_str(), nullptr, nullptr);
    setenv("PATH", empty.path().c_str(), 1);
    LaunchProcess::Config cfg = exchange("exit 0");
    cfg.elevate = true;
    try {
      LaunchWithPipe(cfg).readOutput(true);
    } catch (const plat::Exception& e) {
      return strcmp(e.str(), "Elevation not supported: no su or sudo found") == 0 ? 0 : 2;
    }
    return 1;
  });
  EXPECT_EQ(rc, 0);
  // Removes the /tmp entries named after this run's component that the run as nobody may leave
  // behind.
  EXPECT_EQ(system(("rm -rf /tmp/." + component + "-*").c_str()), 0);
}

// ---- How the child ended

TEST(LaunchWithPipe, TellsHowTheChildEndedAfterItsOutput) {
  struct Case {
    const char* script;
    const char* output;
    int status;
  };
  // status is the exit code for a normal end and the negated signal number for a death by signal,
  // so kill -TERM gives -SIGTERM. Output written before the signal still arrives whole.
  const Case cases[] = {
      {"echo whole", "whole\n", 0},
      {"echo failed; exit 3", "failed\n", 3},
      {"printf 'Permissions=ali'; kill -KILL $$", "Permissions=ali", -SIGKILL},
      {"echo cut; kill -TERM $$", "cut\n", -SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    LaunchWithPipe launcher(exchange(c.script));
    // Nothing has run before the first read, so a zero limit gives nullopt.
    EXPECT_EQ(launcher.waitForChild(0), std::nullopt) << "nothing started yet";
    EXPECT_STREQ(launcher.readOutput(false).c_str(), c.output);
    EXPECT_EQ(launcher.waitForChild(2000), std::optional<int>(c.status));
    // A status once reported is gone, so asking again gives nullopt.
    EXPECT_EQ(launcher.waitForChild(2000), std::nullopt) << "asked once";
  }
  // After writing input too.
  LaunchWithPipe writer(exchange("cat > /dev/null; kill -KILL $$"));
  // waitForChild also reports the end of a child that was fed input.
  writer.runWithInput(4, reinterpret_cast<const uint8_t*>("data"));
  EXPECT_EQ(writer.waitForChild(2000), std::optional<int>(-SIGKILL));
}

TEST(LaunchWithPipe, EndOfAChildStillRunningIsUnknownAtTheLimit) {
  // The output ends while the child goes on.
  LaunchWithPipe launcher(exchange("echo early; exec >&- <&-; exec sleep 0.5"));
  EXPECT_STREQ(launcher.readOutput(false).c_str(), "early\n");
  auto start = std::chrono::steady_clock::now();
  // The child closes stdin and stdout and then sleeps 0.5 s, so the output ends early. With a 100
  // ms limit the wait gives up with nullopt, well inside the one-second bound.
  EXPECT_EQ(launcher.waitForChild(100), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  // Still held: asked again without a limit, its end is known.
  EXPECT_EQ(launcher.waitForChild(-1), std::optional<int>(0));
}

TEST(LaunchWithPipe, BackgroundReaperLeavesTheHeldChildToTheCaller) {
  // With a loop current the reaper serves SIGCHLD; the held child is not
  // among its children, so its status still reaches the caller.
  io::FdSelectManager& manager = testutil::mainLoopManager();
  // The reaper is started and the loop pumped five times for 20 ms after the child exited, and
  // status 7 must still reach waitForChild.
  os::ensureBackgroundReaper();
  LaunchWithPipe launcher(exchange("echo x; exit 7"));
  EXPECT_STREQ(launcher.readOutput(true).c_str(), "x");
  for (int i = 0; i < 5; i++)
    manager.processEvents(20);
  EXPECT_EQ(launcher.waitForChild(2000), std::optional<int>(7));

  // An asynchronous launch hands its child over at once.
  struct Callback : os::LaunchWithPipeCallback {
    int calls = 0;
    void launchComplete(io::IoOwner&) override { calls++; }
  } callback;
  LaunchWithPipe async(exchange("exit 0"));
  async.startAsync(&callback);
  // The asynchronous child is already the reaper's, so even a 100 ms wait gives nullopt.
  EXPECT_EQ(async.waitForChild(100), std::nullopt);
  for (int i = 0; i < 100 && callback.calls == 0; i++)
    manager.processEvents(50);
  EXPECT_EQ(callback.calls, 1);
}

}  // namespace
