/*
 * Builds the elevated command line for LaunchProcess. A configured ElevateCmd takes precedence
 * over everything else. Next comes pkexec when a session bus is present. Otherwise sudo or su is
 * chosen and wrapped in the first terminal emulator found on the path. insertElevateCmd joins the
 * chosen command with the original arguments, either as separate words or as one shell-quoted
 * string.
 */
#include "os/Elevate.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdlib>

#include "loc/ArgList.h"
#include "loc/Localize.h"
#include "os/LaunchProcess.h"
#include "os/OsCatalogue.h"
#include "os/ProgramSearch.h"
#include "plat/CmdLine.h"
#include "plat/ConfigParameter.h"
#include "plat/File.h"
#include "plat/StrUtil.h"

namespace os {

namespace {

// An empty value, or one holding no words, falls through to automatic detection.
plat::StringParameter elevateCmd(
    "ElevateCmd",
    "Command to run to obtain root privilege.  Must be an absolute path and will be followed by arguments "
    "specifying the command to be run.  For example \"/usr/bin/xterm -e sudo\"",
    "", true);

plat::BoolParameter elevateCmdSingleArg(
    "ElevateCmdSingleArg",
    "Whether the ElevateCmd parameter is followed by a single argument with shell quoting (true) or multiple "
    "arguments (false)",
    false, true);

const char* redhatReleasePath = "/etc/redhat-release";

// The terminal emulators tried, in order, with the arguments that go before
// the elevation command; "%t" stands for the window title.
struct Terminal {
  const char* program;
  std::vector<const char*> args;
};

// A static local, so the list is built on first use and reused afterwards.
const std::vector<Terminal>& terminals() {
  static const std::vector<Terminal> list = {
      {"xterm", {"-T", "%t", "-e"}},
      {"lxterminal", {"-t", "%t", "-e"}},
      {"konsole", {"--title", "%t", "--nofork", "-e"}},
      {"xfce4-terminal", {"-T", "%t", "-x"}},
      {"kitty", {"-T", "%t"}},
      {"alacritty", {"-T", "%t", "-e"}},
      {"gnome-terminal", {"--title", "%t", "--wait", "--"}},
      {"foot", {"-T", "%t", "-e"}},
  };
  return list;
}

// Every lookup here uses findInPath with the same second argument.
plat::String found(const char* name) { return findInPath(name, true); }

// Every launch that asks for root goes through the elevation command.
const bool providerInstalled = (LaunchProcess::setElevationProvider(&getElevateProg), true);

}  // namespace

LaunchFailed::LaunchFailed(const char* format, ...) {
  va_list args;
  va_start(args, format);
  appendMessageVf(format, args);
  va_end(args);
  setTypeName("LaunchFailed");
}

ElevateCancelled::ElevateCancelled(const char* message) : plat::Exception(message) {
  setTypeName("ElevateCancelled");
}

void insertElevateCmd(std::vector<std::string>& args, const std::vector<std::string>& cmd, bool singleArg) {
  std::vector<std::string> result = cmd;
  // Example: cmd {"sudo"} and args {"/bin/p","x"} give {"sudo","/bin/p","x"}.
  if (!singleArg) {
    result.insert(result.end(), args.begin(), args.end());
  } else {
    std::string line;
    for (const std::string& arg : args) {
      if (!line.empty())
        line += ' ';
      // Example: the argument it's becomes 'it'\''s', so the shell sees the original text.
      line += '\'';
      for (char c : arg) {
        if (c == '\'')
          line += "'\\''";
        else
          line += c;
      }
      line += '\'';
    }
    result.push_back(line);
  }
  args = std::move(result);
}

void getElevateProg(std::vector<std::string>& args, const char* title) {
  std::vector<std::string> cmd;
  bool singleArg = false;
  // A configured command that holds no word at all counts as none.
  plat::splitArgs(cmd, elevateCmd.getValue());
  if (!cmd.empty()) {
    insertElevateCmd(args, cmd, elevateCmdSingleArg.getValue());
    return;
  }

  plat::String pkexec = found("pkexec");
  // pkexec is chosen only when the session bus address variable is set; no terminal is involved
  // and the arguments stay separate.
  if (pkexec && getenv("DBUS_SESSION_BUS_ADDRESS")) {
    args.insert(args.begin(), pkexec.get());
    return;
  }

  bool haveSu = static_cast<bool>(found("su"));
  bool haveSudo = static_cast<bool>(found("sudo"));
  if (!haveSu && !haveSudo)
    throw plat::Exception("Elevation not supported: no su or sudo found");
  // sudo is used when su is absent or when the release file at redhatReleasePath does not exist.
  // su is used when sudo is absent, or when both are present and that file exists. su's -c takes a
  // single command string, which is why singleArg is set for it.
  if (haveSudo && (!haveSu || !plat::fileExists(redhatReleasePath))) {
    cmd = {"sudo"};
    singleArg = false;
  } else {
    cmd = {"su", "-", "root", "-c"};
    singleArg = true;
  }

  // Without a title, the window title is just the command name, such as "su".
  std::string windowTitle = cmd[0];
  if (title) {
    registerTranslations();
    plat::String text =
        loc::formatArgs(LOC_TR_RAW("os_launchprocess_title_fmt"), loc::ArgList(title, cmd[0].c_str()));
    windowTitle = text.c_str();
  }

  // The first terminal in list order that findInPath locates is used; the ones after it are never
  // tried.
  for (const Terminal& terminal : terminals()) {
    plat::String path = found(terminal.program);
    if (!path)
      continue;
    std::vector<std::string> full{path.get()};
    for (const char* arg : terminal.args)
      full.push_back(std::string(arg) == "%t" ? windowTitle : arg);
    full.insert(full.end(), cmd.begin(), cmd.end());
    insertElevateCmd(args, full, singleArg);
    return;
  }
  throw plat::Exception("Elevation not supported: no terminal found");
}

namespace elevate_detail {

void setRedhatReleasePath(const char* path) { redhatReleasePath = path; }

}  // namespace elevate_detail

}  // namespace os
