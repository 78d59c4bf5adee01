// Per-user runtime directories under /tmp ("/tmp/.<path component>-<owner>")
// and the names of the local sockets that programs of the product family
// serve inside them.
#pragma once

#include <sys/types.h>

#include "plat/String.h"

namespace os {

// "/tmp".
const char* getRuntimeBaseDir();
// The runtime directory of owner (a user name), or of the effective uid when
// owner is null; only then is the directory created when missing (mode 0700)
// or made private, through a descriptor that follows no link. A symbolic
// link, a non-directory or another user's directory there is left alone and
// the directory is unavailable: the error is logged (once per reason) and
// thrown (plat::PathRefused), as are other failures to make it.
plat::String getRuntimeDir(const char* owner);
// <runtime dir>/<app>.<name>[.<id>[.<n>]]: app null means the application
// name, id -1 the calling process's id; with id 0 and n 0 or less there is
// no suffix, and n below 0 adds no count. Throws what getRuntimeDir throws.
plat::String getRuntimePath(const char* name, const char* owner = nullptr, const char* app = nullptr,
                            long long id = 0, int n = 0);
// entry's first two '.'-separated parts are app and name (a null one matches
// anything).
bool runtimeNameMatches(const char* entry, const char* name, const char* app);
// For an entry of /tmp named ".<path component>-<owner>", the owner; else null.
plat::String runtimeDirOwner(const char* entry);
// Unlinks every entry of dir that matches runtimeNameMatches(entry, name,
// app), is a socket (lstat) and has no listener. A directory that cannot be
// opened, or is a symbolic link, is left alone; a failing probe skips the entry.
void removeStaleSockets(const char* dir, const char* name, const char* app);
// As root, every runtime directory in /tmp; otherwise the caller's own one
// (created when missing; nothing when it is unavailable).
void removeAllStaleSockets(const char* name, const char* app);
// Null: the effective uid. "-..." is a signed 32-bit decimal, other text an
// unsigned one; bad text throws the number parser's errors.
uid_t parseUid(uid_t* out, const char* owner);

}  // namespace os
