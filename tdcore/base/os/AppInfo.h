// The running application's identity (program name, company, the path
// component of its directories, display name) and where its executable lies.
#pragma once

#include "plat/String.h"

namespace os {

// Each text replaces the stored one unless equal (null clears it);
// displayNameKey is a message key, stored without copying. app must be set.
void setAppInfo(const char* app, const char* company, const char* pathComp, const char* displayNameKey,
                const char* displayName);
void setApp(const char* app);
void setGroup(const char* group);
// A plain display name; clears the display-name key.
void setAppDisplayName(const char* name);

// Reading an unset value is a fatal assertion unless emptyIfUnset, which
// gives the empty string.
const char* getApp(bool emptyIfUnset);
const char* getCompany(bool emptyIfUnset);
const char* getPathComp(bool emptyIfUnset);
const char* getGroup(bool emptyIfUnset);
// The translated display-name key, else the plain display name, else the
// application name.
const char* getAppDisplayName(bool emptyIfUnset);
// getAppDisplayName without registered-trademark signs; valid until the next call.
const char* getAppDisplayNamePlain(bool emptyIfUnset);
bool hasApp();
// app, company and pathComp are all set.
bool isAppInfoComplete();

// The running executable's canonical absolute path (from "/proc/self/exe",
// computed once).
plat::String getExePath();
const char* getExePathCached();
// The executable's directory joined with the path component.
plat::String getExeDirPathComp();
// A program next to the executable (for a relative name), else as found by
// findInPath; null when absent, unless mustExist, which throws
// plat::SystemException (ENOENT) "<name> does not exist or is not executable".
// A null name gives the executable itself.
plat::String findProgram(const char* name, bool mustExist, bool searchPath);

}  // namespace os
