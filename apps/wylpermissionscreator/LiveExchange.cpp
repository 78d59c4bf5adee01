/*
 * Runs the server program as a child process to read or write its Permissions setting for the
 * display that UpdateConfigOnDisplay names. getConfig runs it with -getconfig, reads the answer up
 * to a cap, keeps what follows '=' and refuses the value if a signal ended the server. setConfig
 * writes one "Permissions=" line and then checks the result by reading it back through getConfig.
 * Failures reach the user through showMessage.
 */
#include "wylpermissionscreator/LiveExchange.h"

#include <cstring>

#include "loc/Localize.h"
#include "os/AppInfo.h"
#include "os/Environment.h"
#include "os/LaunchWithPipe.h"
#include "os/RuntimeDir.h"
#include "plat/DString.h"
#include "plat/Exception.h"
#include "plat/File.h"
#include "plat/LogSrc.h"
#include "rdr/MemOutStream.h"
#include "score/ServerMode.h"
#include "wylpermissionscreator/AppCatalogue.h"

namespace wylpermissionscreator {

namespace {

plat::LogSrc vlog("LiveExchange");

// Puts the program's catalogue in use while this file is initialized, so that exchangeFailedText
// can translate before the dialog exists. The comma expression only gives the flag a value.
[[maybe_unused]] const bool registered = (registerTranslations(), true);

// A function-local static, built on first use, so calls made from other files' static initializers
// still find it constructed. An empty function means no handler is installed.
MessageHandler& messageHandler() {
  static MessageHandler handler;
  return handler;
}

int display() { return updateConfigOnDisplayParam().getValue(); }

bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::vector<std::string> withArgs(std::vector<std::string> command, const char* a, const char* b) {
  command.push_back(a);
  command.push_back(b);
  return command;
}

// After the server's output has ended: whether a signal ended it, so that
// what it wrote may be cut short. A server still running after the grace
// time, or one whose end cannot be learnt, is judged by its answer alone.
bool endedBySignal(os::LaunchWithPipe& launcher) {
  std::optional<int> status = launcher.waitForChild(kServerEndGraceMs);
  if (!status) {
    vlog.debug("the server's end is unknown: its answer stands");
    return false;
  }
  // A negative status is the signal number negated, so -9 is logged as signal 9. Any exit code of
  // zero or more is accepted.
  if (*status >= 0)
    return false;
  vlog.error("the server was ended by signal %d: its answer is refused", -*status);
  return true;
}

void reportSetConfigFailed() { showMessage(exchangeFailedText("setconfig_failed").c_str(), kErrorOk); }

}  // namespace

plat::IntParameter& updateConfigOnDisplayParam() {
  static plat::IntParameter param(
      "UpdateConfigOnDisplay",
      "wylpermissionscreator will attempt to update the configuration of a live virtual mode session on the given "
      "display number if available",
      -1, true, nullptr, 0, 2147483647);
  return param;
}

namespace {

// Declared before main, like every parameter, so that configuration files
// and the command line can set it.
[[maybe_unused]] plat::IntParameter& declared = updateConfigOnDisplayParam();

}  // namespace

std::string controlSocketPath(int display) {
  try {
    plat::String path = os::getRuntimePath("CtrlComms", score::isServiceMode() ? "wylservice" : nullptr,
                                           "vedizavov-e11-zirerev", display, 0);
    return path.c_str();
  } catch (const plat::Exception&) {
    // No runtime directory of this user's (the reason is logged): no server
    // can have put its socket there.
    return std::string();
  }
}

std::vector<std::string> getServerCommand() {
  int d = display();
  // Set in this process's environment before any child is launched, so each server run inherits
  // it. For example, display 3 gives ":3".
  os::setEnv("DISPLAY", plat::DString::format(":%d", d).c_str());
  if (plat::fileExists(controlSocketPath(d).c_str()))
    return {os::findProgram("darizorer-u11", true, true).c_str(), "-virtual"};
  return {os::findProgram("Xwyl", true, true).c_str()};
}

std::optional<std::string> parseConfigAnswer(std::string_view answer) {
  if (answer.empty() || answer.find('\0') != std::string_view::npos)
    return std::nullopt;
  // Only the first '=' splits the answer, and the key before it is not checked. So "Permissions=
  // a=b \n" gives "a=b".
  size_t equals = answer.find('=');
  if (equals == std::string_view::npos)
    return std::nullopt;
  std::string_view value = answer.substr(equals + 1);
  while (!value.empty() && isTrimmed(value.back()))
    value.remove_suffix(1);
  while (!value.empty() && isTrimmed(value.front()))
    value.remove_prefix(1);
  return std::string(value);
}

std::optional<std::string> readConfigAnswer(io::Io& io) {
  rdr::MemOutStream out(-1, kMaxConfigAnswer);
  os::LaunchWithPipe::copyAllInput(io, out);
  // The stream is bounded by kMaxConfigAnswer and may stop at that limit. An answer that reaches
  // it is therefore treated as cut short.
  if (out.length() >= kMaxConfigAnswer) {
    vlog.error("the server's answer reaches %d bytes: refused", kMaxConfigAnswer);
    return std::nullopt;
  }
  std::optional<std::string> value =
      parseConfigAnswer(std::string_view(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(out.length())));
  if (!value)
    vlog.error("the server's answer holds no setting");
  return value;
}

std::optional<std::string> getConfig() {
  try {
    os::LaunchWithPipe launcher(
        os::LaunchProcess::Config::stdioExchange(withArgs(getServerCommand(), "-getconfig", "Permissions")));
    io::IoOwner io = launcher.start();
    std::optional<std::string> value = readConfigAnswer(*io);
    io.reset();
    // How the server ended is judged only when its answer was accepted; a refused answer is
    // already null.
    if (value && endedBySignal(launcher))
      return std::nullopt;
    return value;
  } catch (const plat::Exception& e) {
    vlog.error("reading the server's configuration: %s", e.str());
    return std::nullopt;
  }
}

void setConfig(const char* value) {
  // A null value is written as the empty setting "Permissions=".
  std::string text = value ? value : "";
  // A line break would start a second setting on the server's input.
  if (text.find_first_of("\r\n") != std::string::npos) {
    vlog.error("a line break in the value: not written to the server");
    reportSetConfigFailed();
    return;
  }
  try {
    std::string input = "Permissions=" + text;
    os::LaunchWithPipe(os::LaunchProcess::Config::stdioExchange(withArgs(getServerCommand(), "-setconfig", "-")))
        .runWithInput(static_cast<int>(input.size()), reinterpret_cast<const uint8_t*>(input.data()));
  } catch (const plat::Exception& e) {
    vlog.error("writing the server's configuration: %s", e.str());
    reportSetConfigFailed();
    return;
  }
  // getConfig logs its own error on a failed read. So only a read-back that differs from the
  // written text is logged here, before the failure is reported.
  std::optional<std::string> readBack = getConfig();
  if (!readBack || *readBack != text) {
    if (readBack)
      vlog.error("the server holds a different setting after the write");
    reportSetConfigFailed();
  }
}

std::string exchangeFailedText(const char* key) {
  // With display 3 and the English text, "setconfig_failed" gives "Failed to set permissions for
  // server on display: 3".
  return plat::DString::format("%s %d", loc::translate(key, __FILE__, __LINE__, false), display()).c_str();
}

int showMessage(const char* text, uint32_t flags) {
  // Without a handler, the text is logged and 0 is returned. The dialog's replace question treats
  // 0 as No.
  if (messageHandler())
    return messageHandler()(text, flags);
  vlog.error("%s", text);
  return 0;
}

// An empty function brings back logging for every later showMessage call.
void setMessageHandler(MessageHandler handler) { messageHandler() = std::move(handler); }

}  // namespace wylpermissionscreator
