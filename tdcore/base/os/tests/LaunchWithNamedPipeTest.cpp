/*
 * Tests the elevated launch of os::LaunchWithPipe over a named socket. The launch runs as an
 * unprivileged user with a recording script called pkexec first on PATH. This test program is also
 * the elevated child: with TD_ELEVATED_CHILD set, a static initializer plays that role and _exits
 * before any test runs. The launcher adds "-hash <digest>" and the socket path to the child's
 * arguments. It then waits for the child to connect, sends the 32-byte token, and hands the
 * connection back, either from start() or through a callback from the main loop. Failure paths
 * covered are a failing elevation program, a child that never connects, and no mechanism on PATH.
 */
#include "os/LaunchWithNamedPipe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "ChildTestUtil.h"
#include "LaunchPipeTestUtil.h"
#include "io/FdManager.h"
#include "io/tests/IoTestUtil.h"
#include "os/AppInfo.h"
#include "os/Elevate.h"
#include "os/LaunchWithPipe.h"
#include "plat/Time.h"
#include "rdr/InStream.h"

namespace {

using testutil::TempDir;

// ---- The elevated child
//
// Started with TD_ELEVATED_CHILD in its environment, this test program plays
// the elevated child instead of running tests: it connects to the socket path
// given last, reads the 32-byte token, checks it against the "-hash" digest
// and answers "verified" or "mismatch". With the value "silent" it ends at
// once without connecting.

std::vector<std::string> ownArguments() {
  // Arguments are read from /proc because the static initializer runs before main receives argv.
  // The entries are NUL-separated.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  std::string arg;
  while (std::getline(in, arg, '\0'))
    args.push_back(arg);
  return args;
}

int playElevatedChild(const char* mode) {
  if (strcmp(mode, "silent") == 0)
    return 0;
  std::vector<std::string> args = ownArguments();
  std::string hash;
  // Stops one short of the end so "-hash" always has a value after it. A later "-hash" replaces an
  // earlier one.
  for (size_t i = 0; i + 1 < args.size(); i++) {
    if (args[i] == "-hash")
      hash = args[i + 1];
  }
  // Each failure returns its own code (2 to 5), visible as the child's exit status.
  if (hash.empty() || args.empty())
    return 2;
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The socket path is the last argument. snprintf cuts a path longer than sun_path rather than
  // overflowing it.
  snprintf(address.sun_path, sizeof address.sun_path, "%s", args.back().c_str());
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    return 3;
  std::string token = testutil::readN(fd, 32);
  if (token.size() != 32)
    return 4;
  // Both answers are 8 bytes long, so the parent's fixed 8-byte read takes either one whole.
  const char* answer = hash == testutil::sha256Hex(token) ? "verified" : "mismatch";
  return write(fd, answer, strlen(answer)) == static_cast<ssize_t>(strlen(answer)) ? 0 : 5;
}

// Runs while the program loads, before the test framework starts. _exit ends the process without
// running destructors or any test.
const bool elevatedChildPlayed = [] {
  if (const char* mode = getenv("TD_ELEVATED_CHILD"))
    _exit(playElevatedChild(mode));
  return false;
}();

// ---- The tests

// A component of this process's own for the runtime folders, a folder of
// stand-in programs, and the elevated launch run as an unprivileged user (as
// root nothing is elevated).
class LaunchWithNamedPipeTest : public ::testing::Test {
protected:
  // The unprivileged user must be able to run the scripts in bin_ and write the record file there.
  void SetUp() override { chmod(bin_.path().c_str(), 0777); }

  // The stand-in "pkexec": records its arguments, then runs script.
  void pkexec(const std::string& script) {
    // Writes each argument on its own line into the record file, then runs script.
    testutil::writeScript(bin_, "pkexec", "printf '%s\\n' \"$@\" > " + record() + "\n" + script);
  }
  std::string record() const { return bin_.file("record"); }
  std::vector<std::string> recorded() const {
    std::vector<std::string> lines;
    std::ifstream in(record());
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }

  // Runs fn as nobody with the stand-ins first on PATH and a message bus.
  template <typename F>
  int elevatedAsNobody(const char* childMode, F fn) {
    std::string path = bin_.path();
    return testutil::asNobody([&] {
      // Set inside the forked run only, so the test runner's environment keeps its own values.
      setenv("PATH", path.c_str(), 1);
      setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere", 1);
      // The re-executed child inherits this value and takes its role from it.
      setenv("TD_ELEVATED_CHILD", childMode, 1);
      try {
        return fn();
      } catch (const plat::Exception& e) {
        fprintf(stderr, "unexpected: %s\n", e.message());
        return 90;
      }
    });
  }

  static os::LaunchProcess::Config elevatedConfig() {
    os::LaunchProcess::Config cfg;
    // The elevated program is this test binary itself, so it runs as the child. "first" lets the
    // test check that the original arguments come before the added ones.
    cfg.args = {os::getExePath().c_str(), "first"};
    cfg.elevate = true;
    return cfg;
  }

  static std::string readAnswer(io::Io& io) {
    char answer[8];
    // Exactly 8 bytes, the length of either answer.
    io.in->readBytes(answer, sizeof answer);
    return std::string(answer, sizeof answer);
  }

  // Gives the runtime folder a component of this process's own. The socket path checked at 852 is
  // built from it.
  testutil::OwnRuntimeDirs runtime_{"lwnptest", "tdlwnp"};
  TempDir bin_;
};

TEST_F(LaunchWithNamedPipeTest, TheElevatedChildConnectsBackAndTrustsTheToken) {
  pkexec("exec \"$@\"");
  std::string exe = os::getExePath().c_str();
  int rc = elevatedAsNobody("verify", [&] {
    os::LaunchWithPipe launcher(elevatedConfig());
    io::IoOwner io = launcher.start();
    if (!io)
      return 1;
    if (!io->flags.count("incoming"))
      return 2;
    return readAnswer(*io) == "verified" ? 0 : 3;
  });
  EXPECT_EQ(rc, 0);
  std::vector<std::string> args = recorded();
  ASSERT_EQ(args.size(), 5u);
  EXPECT_EQ(args[0], exe);
  EXPECT_EQ(args[1], "first");
  EXPECT_EQ(args[2], "-hash");
  // The digest is 64 lower-case hex digits, a 32-byte SHA-256.
  EXPECT_TRUE(std::regex_match(args[3], std::regex("[0-9a-f]{64}")));
  EXPECT_TRUE(std::regex_match(args[4], std::regex("/tmp/\\." + runtime_.component() + "-65534/lwnptest\\.launchpipe\\.[0-9]+")))
      << args[4];
}

TEST_F(LaunchWithNamedPipeTest, AFailingElevationProgramFailsTheLaunch) {
  pkexec("exit 3");
  std::string exe = os::getExePath().c_str();
  int rc = elevatedAsNobody("verify", [&] {
    os::LaunchWithPipe launcher(elevatedConfig());
    try {
      launcher.start();
    } catch (const os::LaunchFailed& e) {
      // The elevation program's exit status 3 and the program path both appear in the message.
      std::string expected = "Launch failed: elevate prog failed with status 3 for " + exe;
      return expected == e.message() ? 0 : 2;
    }
    return 1;
  });
  EXPECT_EQ(rc, 0);
}

TEST_F(LaunchWithNamedPipeTest, AChildThatNeverConnectsTimesOut) {
  pkexec("exec \"$@\"");
  std::string exe = os::getExePath().c_str();
  int rc = elevatedAsNobody("silent", [&] {
    os::LaunchWithPipe launcher(elevatedConfig());
    int64_t start = plat::getMonotonicTime();
    try {
      launcher.start();
    } catch (const os::LaunchFailed& e) {
      // Converts the monotonic clock's difference to milliseconds by dividing by 10000. A failure
      // earlier than the grace period returns 3.
      int64_t waitedMs = (plat::getMonotonicTime() - start) / 10000;
      if (waitedMs < os::LaunchWithNamedPipe::kConnectGraceMs)
        return 3;
      std::string expected = "Launch failed: timed out waiting for " + exe;
      return expected == e.message() ? 0 : 2;
    }
    return 1;
  });
  EXPECT_EQ(rc, 0);
}

// Counts callback calls and reads the 8-byte answer only when a connection arrived. An empty
// answer therefore means none was delivered.
struct Result : os::LaunchWithPipeCallback {
  void launchComplete(io::IoOwner& io) override {
    calls++;
    if (io)
      answer = std::string(8, '\0'), io->in->readBytes(answer.data(), 8);
  }
  int calls = 0;
  std::string answer;
};

TEST_F(LaunchWithNamedPipeTest, AnAsynchronousLaunchDeliversTheConnectionFromTheLoop) {
  pkexec("exec \"$@\"");
  int rc = elevatedAsNobody("verify", [&] {
    io::FdSelectManager& mgr = testutil::mainLoopManager();
    Result result;
    os::LaunchWithPipe launcher(elevatedConfig());
    launcher.startAsync(&result);
    // The callback runs from the main loop, so the loop is driven for up to 10000 until the first
    // call.
    iotest::runUntil(mgr, [&] { return result.calls != 0; }, 10000);
    if (result.calls != 1)
      return 1;
    return result.answer == "verified" ? 0 : 2;
  });
  EXPECT_EQ(rc, 0);
}

TEST_F(LaunchWithNamedPipeTest, AFailedAsynchronousLaunchDeliversNoConnection) {
  pkexec("exit 1");
  int rc = elevatedAsNobody("verify", [&] {
    io::FdSelectManager& mgr = testutil::mainLoopManager();
    Result result;
    os::LaunchWithPipe launcher(elevatedConfig());
    launcher.startAsync(&result);
    iotest::runUntil(mgr, [&] { return result.calls != 0; }, 4000);
    // Exactly one call and no connection is the expected outcome.
    return result.calls == 1 && result.answer.empty() ? 0 : 1;
  });
  EXPECT_EQ(rc, 0);
}

TEST_F(LaunchWithNamedPipeTest, WithoutAMechanismTheLaunchIsRefused) {
  // No pkexec, su or sudo on PATH.
  int rc = elevatedAsNobody("verify", [&] {
    os::LaunchWithPipe launcher(elevatedConfig());
    try {
      launcher.start();
    } catch (const plat::Exception& e) {
      return strcmp(e.message(), "Elevation not supported: no su or sudo found") == 0 ? 0 : 2;
    }
    return 1;
  });
  EXPECT_EQ(rc, 0);
}

TEST_F(LaunchWithNamedPipeTest, AsRootNothingIsElevated) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root";
  os::LaunchProcess::Config cfg = os::LaunchProcess::Config::stdioExchange({"/bin/sh", "-c", "echo plain"});
  cfg.elevate = true;
  os::LaunchWithPipe launcher(cfg);
  // As root, elevate is ignored and the command's output is read directly.
  EXPECT_STREQ(launcher.readOutput(true).c_str(), "plain");
}

}  // namespace
