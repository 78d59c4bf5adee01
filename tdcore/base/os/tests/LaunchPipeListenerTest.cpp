/*
 * Tests os::LaunchPipeListener, which on construction rewrites a LaunchProcess::Config. It inserts
 * -hash with a 64-digit hex digest and the path of a Unix socket it made, then moves argsAfterFd
 * to the end of args. A client that connects is sent a 32-byte token whose SHA-256 is that digest.
 * acceptNow accepts on the spot; with a callback, the loop accepts, writes the token and calls
 * launchComplete with the connection, or with an empty one when that fails. The socket is 0600
 * inside a 0700 runtime folder and is removed with the listener.
 */
#include "os/LaunchPipeListener.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "ChildTestUtil.h"
#include "LaunchPipeTestUtil.h"
#include "io/FdManager.h"
#include "io/tests/IoTestUtil.h"
#include "os/Elevate.h"
#include "os/UnixIo.h"
#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"
#include "plat/LogCapture.h"
#include "plat/Time.h"

namespace {

using Args = std::vector<std::string>;
using testutil::readN;
using testutil::sha256Hex;

// Runtime folders of this process's own, so that the ones made here are
// nobody else's; removed after each test.
class LaunchPipeListenerTest : public ::testing::Test {
protected:
  // The runtime folder of the user with that uid, under this process's own component.
  std::string runtimeDir(unsigned uid) const { return runtime_.dirOf(std::to_string(uid)); }

  // The argsAfterFd entry shows where the listener puts the arguments that follow its path.
  static os::LaunchProcess::Config config() {
    os::LaunchProcess::Config cfg;
    cfg.args = {"/bin/prog", "a"};
    cfg.argsAfterFd = {"after"};
    return cfg;
  }

  plat::ConfigTestGuard guard_;

  // Makes "lpltest" the application name, which the socket file name begins with.
  testutil::OwnRuntimeDirs runtime_{"lpltest", "tdlpl"};
};

// The arguments a listener added: the hash and the socket path.
struct Added {
  std::string hash;
  std::string path;
};

// The digest is the word after -hash, and the path is an argument containing "launchpipe"; if
// several do, the last one is taken.
Added added(const Args& args) {
  Added a;
  for (size_t i = 0; i + 1 < args.size(); i++) {
    if (args[i] == "-hash")
      a.hash = args[i + 1];
  }
  for (const std::string& arg : args) {
    if (arg.find("launchpipe") != std::string::npos)
      a.path = arg;
  }
  return a;
}

TEST_F(LaunchPipeListenerTest, AddsTheHashAndThePathBeforeTheFurtherArguments) {
  os::LaunchProcess::Config cfg = config();
  os::LaunchPipeListener listener(cfg, nullptr);
  // Two original arguments, -hash and its digest, the socket path, then "after": six in all.
  ASSERT_EQ(cfg.args.size(), 6u);
  EXPECT_EQ(cfg.args[0], "/bin/prog");
  EXPECT_EQ(cfg.args[1], "a");
  EXPECT_EQ(cfg.args[2], "-hash");
  EXPECT_TRUE(std::regex_match(cfg.args[3], std::regex("[0-9a-f]{64}"))) << cfg.args[3];
  EXPECT_EQ(cfg.args[4], listener.path());
  EXPECT_EQ(cfg.args[5], "after");
  EXPECT_TRUE(cfg.argsAfterFd.empty());
  // The socket is named after the application, followed by a positive number.
  EXPECT_TRUE(std::regex_match(listener.path(), std::regex(runtimeDir(geteuid()) + "/lpltest\\.launchpipe\\.[1-9][0-9]*")))
      << listener.path();
  // Without the debug setting or a detach level, neither flag is added.
  EXPECT_EQ(std::find(cfg.args.begin(), cfg.args.end(), "-lppDebug"), cfg.args.end());
  EXPECT_EQ(std::find(cfg.args.begin(), cfg.args.end(), "-fork"), cfg.args.end());
}

TEST_F(LaunchPipeListenerTest, DebugAndDetachedLaunchesAddTheirFlags) {
  plat::Configuration::global().setParam("_lppDebug", "1", 10);
  os::LaunchProcess::Config cfg = config();
  cfg.dl = 2;
  os::LaunchPipeListener listener(cfg, nullptr);
  // The digest is random, so the expected list takes it from the result itself; -lppDebug precedes
  // -hash and -fork sits just before the path.
  EXPECT_EQ(cfg.args, (Args{"/bin/prog", "a", "-lppDebug", "-hash", cfg.args[4], "-fork", listener.path(), "after"}));
}

TEST_F(LaunchPipeListenerTest, SocketIsPrivateAndGoesWithTheListener) {
  std::string path;
  {
    os::LaunchProcess::Config cfg = config();
    os::LaunchPipeListener listener(cfg, nullptr);
    path = listener.path();
    struct stat st {};
    // lstat checks the socket itself rather than anything it might point to.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(runtimeDir(geteuid()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  // The socket file is gone once the listener is destroyed.
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST_F(LaunchPipeListenerTest, TwoLaunchesUseOtherPathsAndTokens) {
  os::LaunchProcess::Config cfg1 = config(), cfg2 = config();
  os::LaunchPipeListener first(cfg1, nullptr), second(cfg2, nullptr);
  EXPECT_NE(first.path(), second.path());
  // Each listener has its own random token, so the digests differ.
  EXPECT_NE(added(cfg1.args).hash, added(cfg2.args).hash);
}

TEST_F(LaunchPipeListenerTest, TheChildReadsATokenWhoseDigestItWasGiven) {
  os::LaunchProcess::Config cfg = config();
  os::LaunchPipeListener listener(cfg, nullptr);
  int client = os::connectUnix(listener.path().c_str(), false, false);
  // A readable listening socket means the connection is waiting, so acceptNow does not block.
  ASSERT_TRUE(listener.listener().waitReadable(1000));
  io::IoOwner io = listener.acceptNow();
  ASSERT_TRUE(io);
  EXPECT_TRUE(io->flags.count("incoming"));
  // The token is written as the connection is accepted, so the client can read all 32 bytes.
  std::string token = readN(client, 32);
  ASSERT_EQ(token.size(), 32u);
  EXPECT_EQ(sha256Hex(token), added(cfg.args).hash);
  // Another launch's digest does not match this token.
  os::LaunchProcess::Config other = config();
  os::LaunchPipeListener otherListener(other, nullptr);
  EXPECT_NE(sha256Hex(token), added(other.args).hash);
  close(client);
}

TEST_F(LaunchPipeListenerTest, AcceptNowWithoutAConnectionFails) {
  os::LaunchProcess::Config cfg = config();
  os::LaunchPipeListener listener(cfg, nullptr);
  try {
    listener.acceptNow();
    FAIL() << "no exception";
  } catch (const os::LaunchFailed& e) {
    // The message names acceptIo and the program, taken from the first argument.
    EXPECT_STREQ(e.message(), "Launch failed: acceptIo() failed for /bin/prog");
  }
}

// Records how often launchComplete ran and whether it got a connection, and moves the connection
// out so it stays open after the call.
struct Callback : os::LaunchWithPipeCallback {
  void launchComplete(io::IoOwner& io) override {
    calls++;
    connected = static_cast<bool>(io);
    kept = std::move(io);
  }
  int calls = 0;
  bool connected = false;
  io::IoOwner kept;
};

TEST_F(LaunchPipeListenerTest, ConnectionsFromTheLoopReachTheCallbackAfterTheToken) {
  io::FdSelectManager mgr(true);  // a loop of the test's own
  Callback callback;
  os::LaunchProcess::Config cfg = config();
  os::LaunchPipeListener listener(cfg, &callback);
  int client = os::connectUnix(listener.path().c_str(), false, false);
  // Runs the test's loop for up to 2000 ms until the callback has run.
  iotest::runUntil(mgr, [&] { return callback.calls != 0; }, 2000);
  ASSERT_EQ(callback.calls, 1);
  EXPECT_TRUE(callback.connected);
  // The token was already written when the callback ran.
  EXPECT_EQ(sha256Hex(readN(client, 32)), added(cfg.args).hash);
  callback.kept.reset();
  close(client);
}

TEST_F(LaunchPipeListenerTest, AConnectionThatFailsTheTokenIsDroppedAndReported) {
  plat::LogCapture capture("LaunchPipeListener", 0);
  io::FdSelectManager mgr(true);  // a loop of the test's own
  Callback callback;
  os::LaunchProcess::Config cfg = config();
  os::LaunchPipeListener listener(cfg, &callback);
  // The peer is gone before the token goes out: the write fails.
  int client = os::connectUnix(listener.path().c_str(), false, false);
  close(client);
  iotest::runUntil(mgr, [&] { return callback.calls != 0; }, 2000);
  ASSERT_EQ(callback.calls, 1);
  EXPECT_FALSE(callback.connected);
  // The callback still runs once, with an empty connection, and the log names the failed write.
  EXPECT_TRUE(capture.contains("ioAccept error: [System/32] write"));
}

TEST_F(LaunchPipeListenerTest, RootMakesTheSocketForTheTargetUser) {
  // Only root can give the folder and socket to another user.
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root";
  os::LaunchProcess::Config cfg = config();
  // The socket goes into the target user's runtime folder, and both belong to that user.
  cfg.runAsUid = 4242;
  os::LaunchPipeListener listener(cfg, nullptr);
  EXPECT_EQ(listener.path().rfind(runtimeDir(4242) + "/", 0), 0u) << listener.path();
  struct stat st {};
  ASSERT_EQ(stat(runtimeDir(4242).c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4242u);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(lstat(listener.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4242u);
}

}  // namespace
