/*
 * Tests how os::getElevateProg chooses a way to run a command as root. An administrator's
 * ElevateCmd comes first, then pkexec when a session message bus address is set, then su or sudo
 * inside a terminal found on PATH. It also tests insertElevateCmd's quoting, a launch with elevate
 * set, and the exceptions' type names. FakePath makes PATH a folder of chosen scripts, so only
 * those programs are found. The fixture removes the bus address, guards the configuration, sets
 * English text, and restores the redhat-release path after each test.
 */
#include "os/Elevate.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ChildTestUtil.h"
#include "loc/LocaleSetter.h"
#include "os/LaunchProcess.h"
#include "plat/ConfigTestGuard.h"
#include "plat/Configuration.h"
#include "rdr/tests/StreamTestUtil.h"

namespace {

using Args = std::vector<std::string>;
using rdrtest::thrownMessage;
using testutil::TempDir;

// Sets an environment variable (or removes it) for the life of the object.
class EnvGuard {
public:
  // The old value is kept in an optional, so an unset variable and an empty one are told apart; a
  // null value unsets.
  EnvGuard(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name))
      old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvGuard() {
    // Restores exactly what was there: the old value, or no variable at all.
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

private:
  const char* name_;
  std::optional<std::string> old_;
};

// A folder of stand-in programs that is the whole PATH; the programs are
// never run here. One at a time: the folder's removal needs the real PATH.
class FakePath {
public:
  // dir_ is declared before path_, so PATH points at an existing folder, and on destruction PATH
  // is restored before the folder's rm runs.
  explicit FakePath(const std::vector<std::string>& programs) : path_("PATH", dir_.path().c_str()) {
    for (const std::string& p : programs)
      testutil::writeScript(dir_, p, "exit 99");
  }
  std::string program(const std::string& name) const { return dir_.file(name); }

private:
  TempDir dir_;
  EnvGuard path_;
};

class ElevateTest : public ::testing::Test {
protected:
  // Tests may point the release check at a temporary file; it goes back to the system path here.
  void TearDown() override { os::elevate_detail::setRedhatReleasePath("/etc/redhat-release"); }

  plat::ConfigTestGuard config_;
  // With no bus address, pkexec is not chosen unless a test sets one.
  EnvGuard noBus_{"DBUS_SESSION_BUS_ADDRESS", nullptr};
  loc::LocaleSetter english_{"en"};
};

// getElevateProg rewrites the argument list in place; this takes a copy and returns the result.
Args elevated(Args args, const char* title = nullptr) {
  os::getElevateProg(args, title);
  return args;
}

TEST_F(ElevateTest, InsertPlacesTheCommandInFrontOrQuotesOneArgument) {
  struct Case {
    Args cmd;
    Args args;
    bool singleArg;
    Args expected;
  };
  // Without singleArg, the command goes in front of the unchanged arguments. With it, the
  // arguments become one shell word in which each is single-quoted and joined by blanks, and an
  // inner quote turns into '\'' (it's gives 'it'\''s'). No arguments give one empty word with
  // singleArg and nothing without it.
  const Case cases[] = {
      {{"/usr/bin/xterm", "-e", "sudo"}, {"a", "b"}, false, {"/usr/bin/xterm", "-e", "sudo", "a", "b"}},
      {{"su", "-", "root", "-c"}, {"/bin/prog", "it's", "a b"}, true,
       {"su", "-", "root", "-c", "'/bin/prog' 'it'\\''s' 'a b'"}},
      {{"x"}, {"''"}, true, {"x", "''\\'''\\'''"}},
      {{"x"}, {}, true, {"x", ""}},
      {{"x"}, {}, false, {"x"}},
  };
  for (const Case& c : cases) {
    Args args = c.args;
    os::insertElevateCmd(args, c.cmd, c.singleArg);
    EXPECT_EQ(args, c.expected);
  }
}

TEST_F(ElevateTest, TheAdministratorsCommandWins) {
  FakePath path({"pkexec", "sudo", "xterm"});
  EnvGuard bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere");
  // The configured command is split on blanks and wins even though pkexec exists and a bus is set.
  plat::Configuration::global().setParam("ElevateCmd", "/usr/bin/xterm -e sudo", 10);
  EXPECT_EQ(elevated({"a", "b"}), (Args{"/usr/bin/xterm", "-e", "sudo", "a", "b"}));
  plat::Configuration::global().setParam("ElevateCmdSingleArg", "1", 10);
  EXPECT_EQ(elevated({"/bin/prog", "it's"}), (Args{"/usr/bin/xterm", "-e", "sudo", "'/bin/prog' 'it'\\''s'"}));
  // Double quotes keep "/opt/my tool" as one word.
  plat::Configuration::global().setParam("ElevateCmd", "\"/opt/my tool\" --root", 10);
  EXPECT_EQ(elevated({"p"}), (Args{"/opt/my tool", "--root", "'p'"}));
  // Blanks alone name no command.
  plat::Configuration::global().setParam("ElevateCmd", "  ", 10);
  // With no usable configured command, the search falls through to pkexec, since a bus address is
  // set.
  EXPECT_EQ(elevated({"p"}), (Args{path.program("pkexec"), "p"}));
}

TEST_F(ElevateTest, PkexecNeedsADesktopMessageBus) {
  FakePath path({"pkexec", "sudo", "xterm"});
  // Without a bus address pkexec is passed over and a terminal running sudo is used.
  EXPECT_EQ(elevated({"/bin/prog"})[0], path.program("xterm"));
  EnvGuard bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere");
  EXPECT_EQ(elevated({"/bin/prog", "x"}), (Args{path.program("pkexec"), "/bin/prog", "x"}));
}

TEST_F(ElevateTest, SudoRunsInATerminalTitledAfterIt) {
  FakePath path({"su", "sudo", "xterm"});
  EXPECT_EQ(elevated({"/bin/prog", "x y"}), (Args{path.program("xterm"), "-T", "sudo", "-e", "sudo", "/bin/prog", "x y"}));
  // A title becomes "<title> - sudo password required"; without one the terminal is titled with
  // the mechanism's name.
  EXPECT_EQ(elevated({"/bin/prog"}, "Setup"),
            (Args{path.program("xterm"), "-T", "Setup - sudo password required", "-e", "sudo", "/bin/prog"}));
}

TEST_F(ElevateTest, SuIsUsedAloneOrOnRedHat) {
  {
    FakePath path({"su", "xterm"});
    // su takes the command as one quoted word after "- root -c".
    EXPECT_EQ(elevated({"/bin/prog", "it's"}),
              (Args{path.program("xterm"), "-T", "su", "-e", "su", "-", "root", "-c", "'/bin/prog' 'it'\\''s'"}));
  }
  TempDir etc;
  std::string release = etc.file("redhat-release");
  testutil::writeFile(release, "Red Hat");
  // When the release file exists, su is preferred even though sudo is present.
  os::elevate_detail::setRedhatReleasePath(release.c_str());
  {
    FakePath path({"su", "sudo", "xterm"});
    EXPECT_EQ(elevated({"/bin/prog"}, "Tool"),
              (Args{path.program("xterm"), "-T", "Tool - su password required", "-e", "su", "-", "root", "-c",
                    "'/bin/prog'"}));
  }
  // With sudo alone, sudo whatever the system.
  FakePath sudoOnly({"sudo", "xterm"});
  // Element 4 is the mechanism: terminal, -T, title, -e, mechanism.
  EXPECT_EQ(elevated({"/bin/prog"})[4], "sudo");
}

TEST_F(ElevateTest, EachTerminalGetsItsOwnArguments) {
  // Each terminal's own title and run flags; kitty needs no flag before the command.
  const struct {
    const char* terminal;
    Args before;
  } kTerminals[] = {
      {"xterm", {"-T", "sudo", "-e"}},
      {"lxterminal", {"-t", "sudo", "-e"}},
      {"konsole", {"--title", "sudo", "--nofork", "-e"}},
      {"xfce4-terminal", {"-T", "sudo", "-x"}},
      {"kitty", {"-T", "sudo"}},
      {"alacritty", {"-T", "sudo", "-e"}},
      {"gnome-terminal", {"--title", "sudo", "--wait", "--"}},
      {"foot", {"-T", "sudo", "-e"}},
  };
  for (const auto& t : kTerminals) {
    FakePath path({"sudo", t.terminal});
    Args expected{path.program(t.terminal)};
    expected.insert(expected.end(), t.before.begin(), t.before.end());
    expected.insert(expected.end(), {"sudo", "/bin/prog"});
    EXPECT_EQ(elevated({"/bin/prog"}), expected) << t.terminal;
  }
  // The first of the table that is found wins.
  FakePath both({"sudo", "foot", "konsole", "xterm"});
  // xterm is expected even though foot and konsole are also present.
  EXPECT_EQ(elevated({"/bin/prog"})[0], both.program("xterm"));
}

TEST_F(ElevateTest, WithoutAMechanismElevationIsNotSupported) {
  {
    FakePath path({"xterm"});
    // A terminal alone is not enough, and pkexec without a bus address does not count as a
    // mechanism either.
    EXPECT_EQ(thrownMessage([] { elevated({"/bin/prog"}); }), "Elevation not supported: no su or sudo found");
  }
  FakePath path({"su", "sudo", "pkexec"});
  EXPECT_EQ(thrownMessage([] { elevated({"/bin/prog"}); }), "Elevation not supported: no terminal found");
}

TEST_F(ElevateTest, EveryLaunchThatAsksForRootGoesThroughIt) {
  // As an unprivileged user, in a child: the launch puts the command in front.
  TempDir dir;
  // World-writable, so the child running as uid 65534 can write the record file.
  chmod(dir.path().c_str(), 0777);
  std::string record = dir.file("record");
  std::string elevator = testutil::writeScript(dir, "elevator", "printf '%s\\n' \"$@\" > " + record);
  // asNobody gives 99 if dropping privileges fails; 0 means the elevator script exited
  // successfully.
  int rc = testutil::asNobody([&] {
    plat::Configuration::global().setParam("ElevateCmd", elevator.c_str(), 10);
    os::LaunchProcess::Config cfg;
    cfg.args = {"/bin/prog", "arg"};
    cfg.elevate = true;
    os::LaunchProcess process(cfg);
    process.launch();
    int status = -1;
    process.wait(&status, -1);
    return status;
  });
  EXPECT_EQ(rc, 0);
  // The elevator received the program and its argument as separate words, because
  // ElevateCmdSingleArg is not set.
  EXPECT_EQ(testutil::readFile(record), "/bin/prog\narg\n");
}

TEST_F(ElevateTest, ExceptionsCarryTheirTypeNames) {
  // The message is formatted printf-style from the format and its arguments.
  os::LaunchFailed failed("Launch failed: %s for %d", "x", 3);
  EXPECT_STREQ(failed.message(), "Launch failed: x for 3");
  EXPECT_STREQ(failed.typeName(), "LaunchFailed");
  EXPECT_STREQ(os::ElevateCancelled("no").typeName(), "ElevateCancelled");
}

}  // namespace
