// The exchange with the stand-in server (tdcore/base/os/tests/standin-server.sh)
// copied under the names of the real server programs. Each case runs in a
// forked child with a private mount namespace in which a temporary folder
// stands in for /tmp (where the servers' control sockets live), and, when a
// case asks, another one for the folder of this test program ("beside the
// tool"), so that the machine's own folders stay as they were.

#include "wylpermissionscreator/LiveExchange.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "loc/Localize.h"
#include "os/AppInfo.h"
#include "plat/Configuration.h"
#include "plat/Exception.h"
#include "plat/LogCapture.h"
#include "StandinServerUtil.h"
#include "product/tests/Sandbox.h"
#include "smisc/PermissionsControl.h"

namespace {

using product::testing::enterPrivateMounts;
using product::testing::expectChildOk;
using product::testing::makeTempDir;
using product::testing::privateMountsWork;
using product::testing::removeTree;
using product::testing::runInChild;
using product::testing::writeFile;

namespace wpc = wylpermissionscreator;

// Where a stand-in program is put.
enum class Place { OnPath, BesideTool };

// Each test builds a fresh temporary root holding tmp, tmp/bin, tmp/state and beside. inSandbox
// mounts these over /tmp and over the tool's folder inside a child process. The parent prepares
// programs and state files, and the child runs the exchange and checks the outcome.
class LiveExchange : public ::testing::Test {
protected:
  void SetUp() override {
    // Without private mounts the sandbox cannot hide /tmp, so the test is skipped rather than
    // touching the machine's folders.
    if (!privateMountsWork())
      GTEST_SKIP() << "needs root and a private mount namespace";
    root_ = makeTempDir("wpc-exchange");
    ASSERT_FALSE(root_.empty());
    for (const char* dir : {"/tmp", "/tmp/bin", "/tmp/state", "/beside"})
      std::filesystem::create_directories(root_ + dir);
  }
  void TearDown() override { removeTree(root_); }

  // A copy of the stand-in named `name`.
  void addProgram(const char* name, Place place) {
    std::string target = root_ + (place == Place::OnPath ? "/tmp/bin/" : "/beside/") + name;
    apptest::installStandinServer(target);
  }
  // A file of the stand-in's state folder, as the parent sees it.
  void setState(const char* file, const std::string& text) { writeFile(root_ + "/tmp/state/" + file, text); }

  // Runs body in a child in the sandbox, for display 7 unless told otherwise;
  // messages that the exchange shows are collected in messages_.
  template <class Body>
  void inSandbox(Body body, int display = 7) {
    // The body runs in the forked child. messages_ and the environment changes are therefore the
    // child's own copies, and every check on them must happen inside body.
    expectChildOk(runInChild([&] {
      std::string exeDir = std::filesystem::path(os::getExePathCached()).parent_path();
      // A tool that itself lives under /tmp (a build in a temporary checkout)
      // would be hidden by the private /tmp: the stand-in folder goes over
      // its place inside the private /tmp instead.
      std::string besideTarget = exeDir;
      if (exeDir.rfind("/tmp/", 0) == 0) {
        // For example, exeDir /tmp/w/build gives root_ + /tmp/w/build. That lies inside root_/tmp,
        // so it reappears at /tmp/w/build once root_/tmp covers /tmp.
        besideTarget = root_ + exeDir;
        std::filesystem::create_directories(besideTarget);
      }
      ASSERT_TRUE(enterPrivateMounts({{root_ + "/beside", besideTarget}, {root_ + "/tmp", "/tmp"}}));
      os::setAppInfo("wylpermissionscreator", "Tandoro", "wyl", nullptr, nullptr);
      setenv("PATH", "/tmp/bin:/usr/bin:/bin", 1);
      setenv("WYL_STANDIN_DIR", "/tmp/state", 1);
      // This display differs from the requested one, so the choice test's check on DISPLAY shows
      // the exchange replaced it with the configured display.
      setenv("DISPLAY", ":99", 1);
      // The display the exchange talks to: 7 unless a test passes another.
      ASSERT_TRUE(wpc::updateConfigOnDisplayParam().setInt(display, plat::kPriorityPreference));
      // Every message is kept with its flags in brackets and answered with 1, so failures land in
      // messages_ instead of a box.
      wpc::setMessageHandler([this](const char* text, uint32_t flags) {
        messages_.push_back(std::string(text) + " [" + std::to_string(flags) + "]");
        return 1;
      });
      body();
    }));
  }

  // In the child: a file of the stand-in's state folder ("<none>" when absent).
  static std::string state(const char* file) { return apptest::standinFile(std::string("/tmp/state/") + file); }
  // The single message a failed write is expected to produce, with the flags 16 appended as the
  // handler records them.
  static std::string setFailed() { return wpc::exchangeFailedText("setconfig_failed") + " [16]"; }
  // In the child: a file where the virtual-mode control socket would be.
  static void createControlSocket(int display) { writeFile(wpc::controlSocketPath(display), ""); }

  std::string root_;
  std::vector<std::string> messages_;
};

// Display 0 gets the bare socket name, and any other display gets .<display>.0 appended; both live
// under /tmp/.wyl-<effective uid>.
TEST_F(LiveExchange, ControlSocketNamesCarryTheDisplayExceptForDisplayZero) {
  inSandbox([] {
    std::string dir = "/tmp/.wyl-" + std::to_string(geteuid());
    EXPECT_EQ(wpc::controlSocketPath(0), dir + "/vedizavov-e11-zirerev.CtrlComms");
    EXPECT_EQ(wpc::controlSocketPath(7), dir + "/vedizavov-e11-zirerev.CtrlComms.7.0");
  });
}

// One choice scenario: the programs to install, the display whose control socket is faked, and the
// command getServerCommand must return.
struct ChoiceCase {
  const char* label;
  int display;
  std::vector<std::pair<const char*, Place>> programs;
  int socketDisplay;  // -1: no control socket
  // A leading <beside> stands for the tool's folder, which is known only inside the child.
  std::vector<std::string> command;
};

// A copy beside the tool wins over one on PATH. darizorer-u11 with -virtual is chosen only when a
// control socket exists for the same display, so a socket for display 7 does not make display 0
// virtual.
TEST_F(LiveExchange, ChoosesTheServerProgramBesideTheToolThenOnPath) {
  const ChoiceCase cases[] = {
      {"Xwyl on PATH", 7, {{"Xwyl", Place::OnPath}}, -1, {"/tmp/bin/Xwyl"}},
      {"beside the tool first", 7, {{"Xwyl", Place::OnPath}, {"Xwyl", Place::BesideTool}}, -1, {"<beside>/Xwyl"}},
      {"virtual mode for display 7",
       7,
       {{"Xwyl", Place::OnPath}, {"darizorer-u11", Place::OnPath}},
       7,
       {"/tmp/bin/darizorer-u11", "-virtual"}},
      {"virtual mode for display 0",
       0,
       {{"Xwyl", Place::OnPath}, {"darizorer-u11", Place::BesideTool}},
       0,
       {"<beside>/darizorer-u11", "-virtual"}},
      {"another display's socket", 0, {{"Xwyl", Place::OnPath}, {"darizorer-u11", Place::OnPath}}, 7, {"/tmp/bin/Xwyl"}},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.label);
    // The root persists between cases, so the previous case's programs, beside copies and runtime
    // directory are cleared first.
    std::filesystem::remove_all(root_ + "/tmp/bin");
    std::filesystem::remove_all(root_ + "/beside");
    std::filesystem::remove_all(root_ + "/tmp/.wyl-" + std::to_string(geteuid()));
    std::filesystem::create_directories(root_ + "/tmp/bin");
    std::filesystem::create_directories(root_ + "/beside");
    for (const auto& [name, place] : c.programs)
      addProgram(name, place);
    inSandbox(
        [&] {
          std::string exeDir = std::filesystem::path(os::getExePathCached()).parent_path();
          if (c.socketDisplay >= 0)
            createControlSocket(c.socketDisplay);
          std::vector<std::string> expected = c.command;
          // <beside> is 8 characters long, so <beside>/Xwyl becomes exeDir + /Xwyl.
          if (expected[0].rfind("<beside>", 0) == 0)
            expected[0] = exeDir + expected[0].substr(8);
          EXPECT_EQ(wpc::getServerCommand(), expected);
          EXPECT_STREQ(getenv("DISPLAY"), (":" + std::to_string(c.display)).c_str());

          // The child runs as that program, with the display and the request.
          EXPECT_EQ(wpc::getConfig(), std::optional<std::string>(""));
          EXPECT_EQ(state("program"), expected[0] + "\n");
          EXPECT_EQ(state("display"), ":" + std::to_string(c.display) + "\n");
          std::string args = expected.size() > 1 ? "-virtual\n" : "";
          // args holds one argument per line: -virtual only for the virtual server, then the
          // request for Permissions.
          EXPECT_EQ(state("args"), args + "-getconfig\nPermissions\n");
          EXPECT_NE(state("env").find("WYL_STANDIN_DIR=/tmp/state\n"), std::string::npos);
        },
        c.display);
  }
}

// With no program anywhere, the command lookup throws, reading gives no value, and writing reports
// one failure with no run recorded.
TEST_F(LiveExchange, WithoutAServerProgramBothDirectionsFail) {
  inSandbox([&] {
    try {
      wpc::getServerCommand();
      ADD_FAILURE() << "no program, no command";
    } catch (const plat::Exception& e) {
      // rfind(..., 0) == 0 checks only that the message starts with this text.
      EXPECT_EQ(std::string(e.str()).rfind("Xwyl does not exist or is not executable", 0), 0u) << e.str();
    }
    EXPECT_EQ(wpc::getConfig(), std::nullopt);
    wpc::setConfig("alice:f");
    EXPECT_EQ(messages_, std::vector<std::string>{setFailed()});
    EXPECT_EQ(state("runs"), "<none>");
  });
}

struct AnswerCase {
  const char* label;
  const char* mode;   // the stand-in's misbehaviour, null: none
  std::string reply;  // a verbatim answer instead of the state, empty: none
  std::optional<std::string> value;
};

TEST_F(LiveExchange, ReadsTheValueOrFailsWithoutAPartialOne) {
  addProgram("Xwyl", Place::OnPath);
  setState("state", "alice:f,%admins:d");
  const AnswerCase cases[] = {
      {"the stored value", nullptr, "", "alice:f,%admins:d"},
      {"padding and CR around the value", "padding", "", "alice:f,%admins:d"},
      {"no output", "silent", "", std::nullopt},
      {"no '='", "noequals", "", std::nullopt},
      {"a name and '=' only", nullptr, "Permissions=\n", ""},
      {"'=' inside the value", nullptr, "Permissions=a=b,c==d\n", "a=b,c==d"},
      {"another name", nullptr, "Other=x\n", "x"},
      {"only line feeds", nullptr, "\n\n", std::nullopt},
      {"a NUL inside the value", nullptr, std::string("Permissions=alice:f\0,bob:d\n", 27), std::nullopt},
      {"no final line feed", nullptr, "Permissions=bob:v", "bob:v"},
      {"tabs, CR and LF on both sides", nullptr, "Permissions=\r\n\t x:y \t\r\n\n", "x:y"},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Otherwise the previous case's mode and reply files would change this case's answer.
    std::filesystem::remove(root_ + "/tmp/state/mode");
    std::filesystem::remove(root_ + "/tmp/state/reply");
    if (c.mode)
      setState("mode", c.mode);
    if (!c.reply.empty())
      setState("reply", c.reply);
    inSandbox([&] { EXPECT_EQ(wpc::getConfig(), c.value); });
  }
}

TEST_F(LiveExchange, NonUtf8AnswerComesBackWholeAndIsRefusedAsAParameterValue) {
  addProgram("Xwyl", Place::OnPath);
  setState("state", "alice:f");
  setState("mode", "nonutf8");
  inSandbox([] {
    std::optional<std::string> value = wpc::getConfig();
    ASSERT_TRUE(value.has_value());
    // The bytes that are not UTF-8 come back unchanged; refusing them is left to the Permissions
    // parameter.
    EXPECT_EQ(*value, "alice:f\xff\xfe\xc3");
    try {
      smisc::permissionsParam().setParam(value->c_str(), plat::kPriorityPreference);
      ADD_FAILURE() << "not valid UTF-8";
    } catch (const plat::Exception& e) {
      EXPECT_STREQ(e.str(), "Bad UTF-8 string for Permissions");
    }
  });
}

TEST_F(LiveExchange, AnswerLongerThanTheLimitIsAFailure) {
  addProgram("Xwyl", Place::OnPath);
  // With the name and '=' added, the reply is kMaxConfigAnswer + 12 bytes, so it exceeds the limit
  // and no value is returned.
  setState("reply", "Permissions=" + std::string(wpc::kMaxConfigAnswer, 'a'));
  inSandbox([] { EXPECT_EQ(wpc::getConfig(), std::nullopt); });
}

struct WriteCase {
  const char* label;
  const char* mode;
  const char* value;
  bool ok;
  std::string stdinSeen;  // "<none>": the server never read it
};

// Each write is one -setconfig run, fed Permissions=<value> on standard input, followed by one
// -getconfig run. The write counts only when the trimmed read-back equals the value written, so
// padding passes but changed inner spacing fails.
TEST_F(LiveExchange, WritesThenComparesTheReadBack) {
  addProgram("Xwyl", Place::OnPath);
  const WriteCase cases[] = {
      {"stored and read back", nullptr, "alice:f,%admins:d", true, "Permissions=alice:f,%admins:d"},
      {"the empty list", nullptr, "", true, "Permissions="},
      {"read back with padding", "padding", "bob:v", true, "Permissions=bob:v"},
      {"read back with other spacing inside", "respace", "alice:f,bob:v", false, "Permissions=alice:f,bob:v"},
      {"write dropped", "dropwrites", "carol:f", false, "Permissions=carol:f"},
      {"input never read", "noread", "dave:f", false, "<none>"},
      {"read back empty", "silent", "erin:f", false, "Permissions=erin:f"},
      {"non-UTF-8 read back", "nonutf8", "frank:f", false, "Permissions=frank:f"},
      {"read back from a server a signal ended", "killed", "gina:f", false, "Permissions=gina:f"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(root_ + "/tmp/state/mode");
    std::filesystem::remove(root_ + "/tmp/state/stdin");
    // stdin and runs are recorded afresh for each case, and state is reset to old:v so a dropped
    // write shows.
    std::filesystem::remove(root_ + "/tmp/state/runs");
    setState("state", "old:v");
    if (c.mode)
      setState("mode", c.mode);
    inSandbox([&] {
      wpc::setConfig(c.value);
      EXPECT_EQ(messages_, c.ok ? std::vector<std::string>{} : std::vector<std::string>{setFailed()});
      EXPECT_EQ(state("stdin"), c.stdinSeen) << "exactly the setting, no line feed";
      // Both runs happen even when the write fails, and always in this order.
      EXPECT_EQ(state("runs"), "-setconfig -\n-getconfig Permissions\n");
    });
  }
}

TEST_F(LiveExchange, ValueWithALineBreakIsNeverWritten) {
  addProgram("Xwyl", Place::OnPath);
  setState("state", "old:v");
  // Each value holds a CR or LF at the start, in the middle or at the end.
  for (const char* value : {"alice:f\nPermissions=evil:f", "alice:f\r", "\nalice:f", "a\r\nb"}) {
    std::filesystem::remove(root_ + "/tmp/state/runs");
    inSandbox([&] {
      wpc::setConfig(value);
      EXPECT_EQ(messages_, std::vector<std::string>{setFailed()});
      // The refusal comes before any server run, so the stored value stays old:v.
      EXPECT_EQ(state("runs"), "<none>") << "the server is not run";
      EXPECT_EQ(state("state"), "old:v");
    });
  }
}

TEST_F(LiveExchange, FailureTextsNameTheDisplay) {
  addProgram("Xwyl", Place::OnPath);
  setState("mode", "dropwrites");
  inSandbox(
      [&] {
        // Fresh translations and the English locale, so the texts compare exactly.
        loc::Localize::instance().init({});
        plat::Configuration::global().setParam("Locale", "en", plat::kPriorityPreference);
        // The display is appended after one space. getconfig_failed already ends in a space,
        // giving two spaces before 0, while setconfig_failed gives one.
        EXPECT_EQ(wpc::exchangeFailedText("getconfig_failed"), "Failed to get permissions from server on display:  0");
        wpc::setConfig("alice:f");
        EXPECT_EQ(messages_, std::vector<std::string>{"Failed to set permissions for server on display: 0 [16]"});
      },
      0);
}

TEST_F(LiveExchange, MessagesGoToTheLogUntilAHandlerIsInstalled) {
  inSandbox([&] {
    // Removes the fixture's handler, so the message must not reach messages_ and showMessage
    // answers 0.
    wpc::setMessageHandler(nullptr);
    EXPECT_EQ(wpc::showMessage("nobody sees a box yet", 0x10), 0);
    EXPECT_TRUE(messages_.empty());
  });
}

TEST_F(LiveExchange, ServerThatNeverAnswersIsWaitedForWithoutATimeLimit) {
  addProgram("Xwyl", Place::OnPath);
  setState("mode", "hang");
  inSandbox([&] {
    std::atomic<bool> done{false};
    // Starts as a value neither outcome can produce, so after the join it shows what the thread
    // stored.
    std::optional<std::string> value = "unset";
    std::thread reader([&] {
      value = wpc::getConfig();
      done = true;
    });
    // After 1.5 s the reader must still be blocked on the silent server.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_FALSE(done) << "the exchange has no time-out";
    pid_t server = static_cast<pid_t>(std::stol(state("pid")));
    EXPECT_EQ(kill(server, SIGKILL), 0);
    reader.join();
    EXPECT_EQ(value, std::nullopt) << "a server that ends without answering is a failure";
  });
}

struct RefusedCase {
  const char* label;
  bool link;  // else a directory of the unprivileged account
  const char* reason;
};

TEST_F(LiveExchange, ARefusedRuntimeDirectoryHasNoControlSocketAndTheServerStillRuns) {
  addProgram("Xwyl", Place::OnPath);
  addProgram("darizorer-u11", Place::OnPath);
  // The sandbox's /tmp/.wyl-<euid>, prepared here through the parent's path.
  const std::string own = root_ + "/tmp/.wyl-" + std::to_string(geteuid());
  const std::string victim = root_ + "/tmp/victim";
  const RefusedCase cases[] = {
      {"a planted link", true, "a symbolic link"},
      {"another user's directory", false, "owned by user 65534, not by user 0"},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(own);
    std::filesystem::remove_all(victim);
    // Where the link points (or the directory itself) holds a file by the
    // name of display 7's control socket.
    const std::string holder = c.link ? victim : own;
    std::filesystem::create_directories(holder);
    std::filesystem::permissions(holder, std::filesystem::perms(0755));
    writeFile(holder + "/vedizavov-e11-zirerev.CtrlComms.7.0", "");
    // The test runs as root, so the owner 65534 differs from the user the refusal text names as
    // user 0.
    ASSERT_EQ(chown(holder.c_str(), 65534, 65534), 0);
    if (c.link)
      std::filesystem::create_directory_symlink("/tmp/victim", own);
    inSandbox([&] {
      plat::LogCapture capture("RuntimeDir");
      // A refused runtime directory yields no control socket path. The plain Xwyl is then run even
      // though darizorer-u11 and a file with the socket's name exist, and one RuntimeDir log line
      // gives the reason.
      EXPECT_EQ(wpc::controlSocketPath(7), "");
      EXPECT_EQ(wpc::getServerCommand(), std::vector<std::string>{"/tmp/bin/Xwyl"});
      EXPECT_EQ(wpc::getConfig(), std::optional<std::string>(""));
      EXPECT_EQ(state("program"), "/tmp/bin/Xwyl\n");
      EXPECT_EQ(capture.texts(), std::vector<std::string>{"no runtime directory: /tmp/.wyl-" +
                                                          std::to_string(geteuid()) + ": refused: " + c.reason});
    });
    // Afterwards the holder keeps mode 0755, owner 65534 and only the planted file, so the refusal
    // changed, added and removed nothing.
    struct stat st {};
    ASSERT_EQ(stat(holder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(holder), std::filesystem::directory_iterator()), 1);
  }
}

// A signal ending the server discards even a complete answer, while a normal end keeps the answer
// whatever the exit status. The stored value is never touched.
TEST_F(LiveExchange, ServerEndedByASignalGivesNoValueWhateverItPrinted) {
  addProgram("Xwyl", Place::OnPath);
  setState("state", "alice:f,bob:v");
  struct Case {
    const char* label;
    const char* mode;
    const char* reply;   // null: the stored value
    const char* status;  // the exit status of a normal end, null: 0
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"killed after a partial answer", "killed", "Permissions=ali", nullptr, std::nullopt},
      {"killed after the whole answer", "killed", nullptr, nullptr, std::nullopt},
      {"a normal end with a failing status keeps its answer", nullptr, nullptr, "3", "alice:f,bob:v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Clears the previous case's mode, reply and status files.
    for (const char* file : {"mode", "reply", "status"})
      std::filesystem::remove(root_ + "/tmp/state/" + file);
    if (c.mode)
      setState("mode", c.mode);
    if (c.reply)
      setState("reply", c.reply);
    if (c.status)
      setState("status", c.status);
    inSandbox([&] {
      EXPECT_EQ(wpc::getConfig(), c.value);
      EXPECT_EQ(state("state"), "alice:f,bob:v");
    });
  }
}

}  // namespace
