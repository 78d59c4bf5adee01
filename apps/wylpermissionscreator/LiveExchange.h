// The exchange with a running WYL Server: its own program, found beside the
// tool or on PATH, run with "-getconfig Permissions" to read the setting and
// with "-setconfig -" to write it, for the display that UpdateConfigOnDisplay
// names.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/Io.h"
#include "plat/ConfigParameter.h"
#include "zoz/MuMessageBox.h"

namespace wylpermissionscreator {

// "UpdateConfigOnDisplay": -1 (text mode) by default, else the X display
// number of the live server.
plat::IntParameter& updateConfigOnDisplayParam();

// The control socket of a virtual-mode server on `display`:
// "/tmp/.wyl-<owner>/vedizavov-e11-zirerev.CtrlComms", with ".<display>.0"
// after it for every display but 0. Empty when the user's runtime directory
// is unavailable (a symbolic link or another user's directory in its place).
std::string controlSocketPath(int display);

// Sets DISPLAY to ":<display>" for the children, then answers the server
// program: "darizorer-u11" and "-virtual" when the control socket exists,
// else "Xwyl", each found beside the tool and then on PATH. Throws
// plat::SystemException "<name> does not exist or is not executable".
std::vector<std::string> getServerCommand();

// The value of a "-getconfig" answer: what follows its first '=', with
// blanks, tabs, CR and LF trimmed at both ends. Null for an empty answer, an
// answer without '=', and one holding a NUL byte (a value cut short).
std::optional<std::string> parseConfigAnswer(std::string_view answer);

// Reads a "-getconfig" answer from the server's end of the exchange to its
// end and gives its value: null for an answer parseConfigAnswer refuses or
// one of kMaxConfigAnswer bytes or more (it would be cut short). A read error
// throws, never a partial answer.
std::optional<std::string> readConfigAnswer(io::Io& io);

// The server's current Permissions value; null on any failure (program not
// found, launch or read failed, an answer parseConfigAnswer refuses, an
// answer longer than kMaxConfigAnswer, a server that a signal ended: its
// answer may be cut short). Waits for the server's answer without a time
// limit, then up to kServerEndGraceMs for the server to end; its exit status
// is not judged otherwise.
std::optional<std::string> getConfig();
inline constexpr int kMaxConfigAnswer = 16 * 1024 * 1024;
inline constexpr int kServerEndGraceMs = 2000;

// Writes "Permissions=<value>" to the server, reads the setting back and
// compares it byte for byte. Every failure is reported through showMessage as
// "setconfig_failed" and the display number; a value holding CR or LF is
// such a failure and the server is not run. Never throws plat::Exception.
void setConfig(const char* value);

// The text of a failed exchange: the translation of `key` ("getconfig_failed"
// or "setconfig_failed"), a blank and the display number.
std::string exchangeFailedText(const char* key);

// Shows an error to the user and answers the box's result. Flags as the
// message box's; the exchange's failures use kErrorOk.
int showMessage(const char* text, uint32_t flags);
// The error icon with an OK button.
inline constexpr uint32_t kErrorOk = zoz::MuMessageBox::IconError | zoz::MuMessageBox::ButtonsOk;

// Until the dialogs exist, showMessage writes the message to the log; the
// main dialog installs the handler that shows it in a message box. A null
// handler restores the log.
using MessageHandler = std::function<int(const char* text, uint32_t flags)>;
void setMessageHandler(MessageHandler handler);

}  // namespace wylpermissionscreator
