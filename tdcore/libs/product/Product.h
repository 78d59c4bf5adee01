// Start-up of every program of the product family: the application's
// identity, the user's home, profile and configuration directories, the
// translation search directories, the log defaults and the configuration
// files, in that order, before the command line is read.
#pragma once

namespace product {

// argv0: the program's argv[0]; appName: the application name (null: the
// executable's base name without ".exe"); appNameKey: the message key of the
// display name; logSpec: the default of "Log" (null: "*:stderr:10");
// setUpFileLog: activate the "file" log destination now; loadConfigFiles:
// apply the preference (priority 10) and policy (30) files to the global
// configuration. Every failure is a plat::Exception.
void init(const char* argv0, const char* appName, const char* appNameKey, const char* logSpec,
          bool setUpFileLog, bool loadConfigFiles);

// The directories fixed by init; null before it.
// "$HOME/.wyl".
const char* getProfileBaseDir();
// The base directory, or "<base>/profiles/<WYL_PROFILE>" (sanitised).
const char* getProfileDir();
// The profile directory, or "<base>/profiles/<WYL_CONFIG_PROFILE>" (sanitised).
const char* getConfigProfileDir();

// The web address set as the default of "_ProductUri".
inline constexpr const char* kProductUri = "https://www.tandoro.example/wyl";

}  // namespace product
