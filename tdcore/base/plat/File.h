// Thin wrappers over the POSIX file and directory calls, in a throwing form and a
// "try" form; canonical paths, private directories, whole-file locks, unique names.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plat/Exception.h"
#include "plat/String.h"
#include "rdr/Exceptions.h"

namespace plat {

// A path argument: a C text, or a std::string / plat::String whose embedded NUL
// byte (which the system would silently cut at) makes the call fail with EINVAL.
class PathArg {
public:
  PathArg(const char* path) : path_(path), valid_(path != nullptr) {}  // NOLINT: implicit
  PathArg(const std::string& path)                                    // NOLINT: implicit
      : path_(path.c_str()), valid_(path.find('\0') == std::string::npos) {}
  PathArg(const String& path) : path_(path.get()), valid_(path.get() != nullptr) {}  // NOLINT

  // The text for the system call, or null (errno set to EINVAL) when unusable.
  const char* checked() const;
  // The text for messages: never null.
  const char* text() const { return path_ ? path_ : "(null)"; }

private:
  const char* path_;
  bool valid_;
};

// A path that is not made private: a symbolic link (error ELOOP), not a
// directory where one is needed (ENOTDIR), or another user's (EPERM). The
// message is "<path>: refused: <reason>"; nothing at the path was changed.
class PathRefused : public SystemException {
public:
  PathRefused(const char* path, int error, const char* reason);
  // "owned by user <owner>, not by user <expected>" (EPERM).
  static PathRefused ownedBy(const char* path, unsigned owner, unsigned expected);
};

// What fileOpenNoFollow demands of the object it opened.
struct FileCheck {
  enum class Kind { kAny, kRegular, kDirectory };
  static constexpr uid_t kAnyOwner = static_cast<uid_t>(-1);

  Kind kind = Kind::kAny;
  // The owner required; kAnyOwner accepts every owner.
  uid_t owner = kAnyOwner;
  // A regular file must have exactly one link: through a hard link a change
  // would reach a file that lives elsewhere under another name.
  bool singleLink = false;
};

// Opens path, relative to the directory descriptor dirFd (AT_FDCWD: the
// current directory), without following a final symbolic link and without
// blocking on a FIFO or taking a terminal (flags plus O_NOFOLLOW, O_NONBLOCK,
// O_NOCTTY, O_CLOEXEC, and O_DIRECTORY for a directory; trailing slashes are
// ignored). O_TRUNC is not accepted: truncate after the check. The object is
// then checked with fstat. The descriptor keeps O_NONBLOCK (which changes
// nothing for regular files and directories). Returns the descriptor (the caller closes it), or
// -1 with errno set when the open failed for another reason (missing, no
// permission, exists with O_EXCL). Throws PathRefused, with nothing changed,
// for a symbolic link (ELOOP), an object of the wrong kind (ENOTDIR, or EINVAL
// "not a regular file"), another owner (EPERM) or a second link (EMLINK).
int fileOpenNoFollow(int dirFd, PathArg path, int flags, const FileCheck& check, mode_t perms = 0600);
// The fstat check of fileOpenNoFollow on an open descriptor; path names it in
// the refusal. Throws SystemException "fstat" when fstat fails.
void fileCheckFd(int fd, const char* path, const FileCheck& check);

// The folder and the last component of path as the system resolves them,
// for opening the folder once and reaching the name from it: "dir/name"
// gives "dir" and "name", "/name" gives "/", a bare name "."; trailing
// slashes are ignored. Nothing is normalised (unlike pathParent): ".." stays
// a name.
struct PathFolderAndName {
  std::string folder;
  std::string name;
};
PathFolderAndName pathFolderAndName(const char* path);

// Existence and attributes.
bool fileExists(PathArg path);
// ENOENT and ENOTDIR are "no"; other errors throw "fileExists(%s)".
bool fileExistsOrThrow(PathArg path);
bool fileIsDir(PathArg path);
int64_t fileGetSize(PathArg path);
// Modification time as a time value (plat/Time.h).
int64_t fileGetTime(PathArg path);
// Access time 0: the same as the modification time.
void fileSetTime(PathArg path, int64_t modTime, int64_t accessTime = 0);

// Opening; every descriptor is close-on-exec.
FILE* fileOpen(PathArg path, int flags, const char* mode, mode_t perms = 0666);
int fileOpenFd(PathArg path, int flags, mode_t perms = 0666);
int fileTryOpenFd(PathArg path, int flags, mode_t perms = 0666);

// What fileTryOpenOwnRegular accepts besides a regular file of the effective
// user's with one link.
enum OpenOwnAllow : int {
  kOpenAllowRootOwner = 1 << 0,   // a regular file of root's too
  kOpenAllowCharDevice = 1 << 1,  // a character device (/dev/null, a terminal), taken as it is
};
// Opens a file that a planted name cannot redirect: the final component is
// never followed (O_NOFOLLOW), a FIFO cannot block the open (O_NONBLOCK,
// dropped again once open), no terminal becomes the controlling one; then the
// descriptor is checked with fstat: a regular file, owned by the effective
// user, with exactly one link (see `allow` for more). O_TRUNC in flags is
// applied only after the checks, through the descriptor. Returns the
// close-on-exec descriptor, or -1 with errno set when the open itself failed
// (a missing file: ENOENT). Anything else throws PathRefused and nothing at
// the path was changed: a symbolic link (ELOOP), anything but a regular file
// (EINVAL), another user's file (EPERM), a file with further links (EMLINK).
int fileTryOpenOwnRegular(PathArg path, int flags, mode_t perms, int allow = 0);

void fileRemove(PathArg path);
bool fileTryRemove(PathArg path);
void fileRename(PathArg from, PathArg to);
bool fileTryRename(PathArg from, PathArg to);

void chDir(PathArg path);
bool tryChDir(PathArg path);
String getCwd();

// Returns true; throws "rmDir(%s)" with the failed rmdir's error. Recursive
// removal walks the tree from descriptors (openat, unlinkat) and never follows
// a symbolic link, not even one at path itself (which then fails ENOTDIR): a
// name swapped for a link during the walk is removed as the link.
bool rmDir(PathArg path, bool recursive);
bool tryRmDir(PathArg path, bool recursive);

// Mode 0700 when private, else 0777. True when created; false for an existing
// directory. With both private and fixExisting set, an existing path is made
// private only through a descriptor opened without following a link: a
// symbolic link, anything but a directory, or another user's directory throws
// PathRefused and is left as it is.
bool mkDir(PathArg path, bool priv, bool fixExisting);
// mkDir, creating missing parents first.
bool mkDirs(PathArg path, bool priv, bool fixExisting);
// A new directory takes its parent's owner, group and (masked) mode. The
// parent is resolved once, to a descriptor: the directory is made in it and
// takes its owner from it, and the owner and mode are set through a
// descriptor of the new directory that follows no link and must be a
// directory of the effective user's (else PathRefused).
bool mkDirMatchParent(PathArg path, bool priv);

// Clears the group and other permission bits of a file of the effective user.
// Another user's file throws PathRefused: its owner is never changed. By path,
// the path itself is opened without following a link (fileOpenNoFollow): a
// symbolic link, or a regular file with a second (hard) link, throws
// PathRefused.
void fileMakePrivate(int fd, PathArg path);
void fileMakePrivate(FILE* file, PathArg path);
void fileMakePrivate(PathArg path);
// Gives the descriptor the permission bits (0777) of the source: a regular
// file of the effective user's with one link, the final component not
// followed. Set-user-id, set-group-id and sticky bits are never copied. False,
// and nothing copied, when the source is missing or anything else (a
// symbolic link, another user's or a hard-linked file).
bool fileCopyPerms(PathArg source, int fd);
bool fileCopyPerms(PathArg source, FILE* file);
// Sets the sticky bit when absent, through a descriptor opened as for
// fileMakePrivate by path: a link, a file with a second link or another
// user's object throws PathRefused and is left as it is.
void fileMakeSticky(PathArg path);
bool fileIsSameAsFd(int fd, PathArg path);

// Reads at most count bytes, more than 0 (0 only when count is 0); throws
// rdr::EndOfStream "End of file" at the end and plat::StdlibException "reading
// from file failed" on an error. Inline, so that only its callers link the
// stream library.
inline size_t fileRead(FILE* file, void* buffer, size_t count) {
  if (count == 0)
    return 0;
  size_t n = fread(buffer, 1, count, file);
  if (n > 0)
    return n;
  if (ferror(file))
    throw StdlibException("reading from file failed");
  throw rdr::EndOfStream("End of file");
}
void fileTruncate(FILE* file, int64_t length);
int64_t fileTell(FILE* file);
int64_t fileTryTell(FILE* file);
void fileSeek(FILE* file, int64_t offset, int whence);
bool fileTrySeek(FILE* file, int64_t offset, int whence);
int64_t fileStreamSize(FILE* file);

// An exclusive lock over the whole file. False when another process holds it.
bool fileLock(FILE* file, bool wait);
void fileUnlock(FILE* file);

// "%s%s" when dir ends in '/', else "%s/%s".
String pathJoin(const char* dir, const char* name);
// The first dir/name that exists, or null.
String fileFindInDirs(const std::vector<std::string>& dirs, const char* name);
// Depth first: sub-directories before the entry itself; null when absent or on
// any enumeration error.
String fileFindInTree(PathArg dir, const char* name);
// dir/base.ext, else dir/base<sep>n<suffix>.ext for n = 1 .. maxCount; throws
// plat::Exception "Too many files with same name" past maxCount.
String fileUniqueName(PathArg dir, const char* name, const char* separator, const char* suffix,
                      int maxCount);

// Returns result when it is 0 or more; otherwise throws plat::SystemException
// with the formatted text and errno.
int checkCall(int result, const char* format, ...) PLAT_PRINTF(2, 3);

// Absolute, normalised, every symbolic link resolved; errors "realpath(%s)".
String pathMakeAbsolute(PathArg path);
// The resolved path, when it and every directory above it belong to root and are
// not writable by group or others.
String pathSecure(PathArg path, const char* expectedTarget);

}  // namespace plat
