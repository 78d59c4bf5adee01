// The modes the WYL Server runs in (user, service, virtual): their names,
// display names and the mode of this process.
#pragma once

namespace score {

enum ServerMode { kUserMode = 0, kServiceMode = 1, kVirtualMode = 2 };

// The process's current mode: always user mode in this program.
int currentMode();
// The name of the current mode ("user").
const char* currentModeName();
// True when the current mode is service mode.
bool isServiceMode();

// The translated display name of a mode; any value other than service or
// virtual mode names user mode.
const char* modeDisplayName(int mode);
// True for "user", "service" and "virtual", compared without regard to ASCII case.
bool isModeName(const char* name);
// 0, 1 or 2 for "user", "service" or "virtual" (any ASCII case); throws
// plat::Exception "Bad mode name" for anything else.
int parseMode(const char* name);

}  // namespace score
