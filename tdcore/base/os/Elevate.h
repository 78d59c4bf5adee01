// Running programs as root from an unprivileged process: the elevation
// command (pkexec on a desktop with a message bus, otherwise sudo or su inside
// a terminal emulator, or the administrator's ElevateCmd) is put in front of a
// program's arguments. Installed as the elevation of every launch.
#pragma once

#include <string>
#include <vector>

#include "plat/Exception.h"

namespace os {

// A launch that did not come about; printf-style message.
class LaunchFailed : public plat::Exception {
public:
  explicit LaunchFailed(const char* format, ...) PLAT_PRINTF(2, 3);
};

// The user cancelled elevation, or the system offers none.
class ElevateCancelled : public plat::Exception {
public:
  explicit ElevateCancelled(const char* message);
};

// Rewrites args to run elevated. Throws plat::Exception "Elevation not
// supported: no su or sudo found" or "Elevation not supported: no terminal
// found". title (may be null) starts the terminal window's title.
void getElevateProg(std::vector<std::string>& args, const char* title);

// cmd followed by args; with singleArg, cmd followed by one argument holding
// every old argument in single quotes (each ' written as '\''), separated by
// single spaces.
void insertElevateCmd(std::vector<std::string>& args, const std::vector<std::string>& cmd, bool singleArg);

namespace elevate_detail {
// The file whose presence makes su preferred to sudo ("/etc/redhat-release");
// replaceable for tests.
void setRedhatReleasePath(const char* path);
}  // namespace elevate_detail

}  // namespace os
