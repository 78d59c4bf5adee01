/*
 * Wraps POSIX file and directory calls for the rest of the system: existence and attribute
 * queries, opening, removing and renaming, directory creation, permission changes, stream
 * positioning and locking, name building, and link-resolving path checks. Most operations come in
 * pairs: a "try" form returns false or -1 and leaves errno set, and a throwing form wraps that
 * failure in a SystemExceptionFmt naming the call and the path. Every path goes through
 * PathArg::checked first, so an invalid PathArg fails with EINVAL before any system call. Opens
 * that must not follow links use fileOpenNoFollow, then fileCheckFd tests the descriptor itself,
 * so the checks apply to the object actually opened; a rejected object raises PathRefused.
 */
#include "plat/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <memory>

#include "os/DirEnum.h"
#include "os/FdCloser.h"
#include "plat/PathText.h"
#include "plat/StrUtil.h"
#include "plat/Time.h"

namespace plat {

namespace {

// ENOTDIR counts as missing too, because it means some component on the way to the name is not a
// directory, so nothing can exist under it.
bool isMissing(int err) { return err == ENOENT || err == ENOTDIR; }

// Used for streams made by fdopendir, whose closedir also closes the descriptor handed to
// fdopendir.
struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

// Returns -1 with errno EINVAL for an invalid PathArg, so callers can handle a bad path and a
// failed stat the same way.
int statPath(const PathArg& path, struct stat& st) {
  const char* p = path.checked();
  return p ? stat(p, &st) : -1;
}

// Searches dir depth first; throws on any enumeration error.
String findInTree(const char* dir, const char* name) {
  // Each entry is checked for descent before its name is compared. A directory whose name matches
  // is therefore searched first, and only returned itself when nothing inside it matches.
  os::DirEnum entries(dir);
  while (const char* entry = entries.next()) {
    const std::string full = entries.path();
    struct stat st;
    // Symbolic links to directories are not followed, so a link cycle cannot
    // make the search endless.
    if (lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      if (String hit = findInTree(full.c_str(), name))
        return hit;
    }
    // The stat here follows links, so a matching name that is a dangling link is skipped.
    if (strcmp(entry, name) == 0 && stat(full.c_str(), &st) == 0)
      return String::copy(full.c_str());
  }
  return String();
}

// A trailing slash would make the system follow a final symbolic link even
// where the open asks it not to: the path without its trailing slashes.
std::string lastComponentPath(const char* path) {
  // Examples: "a/b//" becomes "a/b", and "/" or "//" become "/". The size check keeps the root
  // from being cut to an empty string.
  std::string p = path;
  while (p.size() > 1 && p.back() == '/')
    p.pop_back();
  return p;
}

// A regular file reached by a name that is not its only one: a change through
// it would reach the file under its other names too.
void checkSingleLink(const struct stat& st, const char* path) {
  // Directories and other non-regular objects pass whatever their link count; only regular files
  // must have exactly one name.
  if (S_ISREG(st.st_mode) && st.st_nlink != 1) {
    char reason[64];
    snprintf(reason, sizeof reason, "a file with %llu links", static_cast<unsigned long long>(st.st_nlink));
    throw PathRefused(path, EMLINK, reason);
  }
}

// The owner check and mode change of fileMakePrivate on an open descriptor;
// byPath selects the failure texts of the path form.
void makeFdPrivate(int fd, const char* path, bool byPath) {
  struct stat st;
  // When byPath is true the descriptor was opened by this code from the path, so its failure is
  // reported under the path's name; otherwise the caller's descriptor is reported as an fstat
  // failure.
  if (fstat(fd, &st) != 0) {
    if (byPath)
      throw SystemExceptionFmt("fileMakePrivate/stat(%s)", errno, path);
    throw SystemException("fileMakePrivate/fstat", errno);
  }
  if (st.st_uid != geteuid())
    throw PathRefused::ownedBy(path, st.st_uid, geteuid());
  // The mask 07700 keeps the owner bits and the set-id and sticky bits and clears everything for
  // group and others: 0644 becomes 0600 and 0755 becomes 0700. fchmod is skipped when no group or
  // other bit is set.
  if ((st.st_mode & 077) && fchmod(fd, st.st_mode & 07700) != 0) {
    if (byPath)
      throw SystemExceptionFmt("fileMakePrivate/chmod(%s)", errno, path);
    throw SystemException("fileMakePrivate/fchmod", errno);
  }
}

// An existing directory made private (mkDir with private and fixExisting).
void makeExistingDirPrivate(const char* path) {
  FileCheck ownDir;
  ownDir.kind = FileCheck::Kind::kDirectory;
  ownDir.owner = geteuid();
  // The open refuses a link or a non-directory, and the check refuses a directory owned by another
  // user, before any mode is changed.
  os::FdCloser fd(fileOpenNoFollow(AT_FDCWD, path, O_RDONLY, ownDir));
  if (fd.fd() < 0)
    throw SystemExceptionFmt("mkDir(%s)", errno, path);
  makeFdPrivate(fd.fd(), path, true);
}

// Removes everything in the directory open at dirFd (the descriptor is taken
// over). Entries are reached only from that descriptor: a name swapped for a
// symbolic link while the walk runs is removed as the link, never followed.
void removeTreeAt(int dirFd) {
  // fdopendir takes over the descriptor it is given, and closedir closes it. The listing therefore
  // gets a duplicate, and dirFd stays open for the unlinkat and openat calls made relative to it.
  const int listFd = dup(dirFd);
  os::FdCloser dir(dirFd);
  if (listFd < 0)
    return;
  DirPtr d{fdopendir(listFd)};
  if (!d) {
    close(listFd);
    return;
  }
  // Entries that came or went while listing are caught by another pass, for
  // as long as a pass removes something (a bounded number of times).
  for (int pass = 0; pass < 8; ++pass) {
    bool removed = false;
    rewinddir(d.get());
    while (struct dirent* entry = readdir(d.get())) {
      const char* name = entry->d_name;
      if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
        continue;
      // Anything but a directory goes at once; a directory (EISDIR) is
      // emptied through a descriptor that follows no link, then removed.
      if (unlinkat(dir.fd(), name, 0) == 0) {
        removed = true;
        continue;
      }
      // Any other failure (permissions, busy, already gone) leaves the entry for a later pass, or
      // for good.
      if (errno != EISDIR)
        continue;
      int sub = openat(dir.fd(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      if (sub < 0)
        continue;
      // removeTreeAt takes over and closes sub, so it is not closed here.
      removeTreeAt(sub);
      if (unlinkat(dir.fd(), name, AT_REMOVEDIR) == 0)
        removed = true;
    }
    if (!removed)
      break;
  }
}

bool removeTree(const char* path) {
  // O_NOFOLLOW on the trimmed name means a symbolic link at the path itself is not opened as a
  // directory, so its target's contents are never emptied. The rmdir that follows then fails on
  // the link.
  const std::string p = lastComponentPath(path);
  int fd = open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0)
    removeTreeAt(fd);
  return rmdir(path) == 0;
}

}  // namespace

// Carries the same "System/<error>" type name as SystemException, so callers that catch
// SystemException and test error() see EMLINK, ENOTDIR, EINVAL, ELOOP or EPERM. The message reads
// "<path>: refused: <reason>".
PathRefused::PathRefused(const char* path, int error, const char* reason) {
  appendMessage(path ? path : "(null)");
  appendMessage(": refused: ");
  appendMessage(reason);
  error_ = error;
  char type[32];
  snprintf(type, sizeof type, "System/%d", error);
  setTypeName(type);
}

// Example: ownedBy("/tmp/x", 1001, 1000) gives "/tmp/x: refused: owned by user 1001, not by user
// 1000" with EPERM.
PathRefused PathRefused::ownedBy(const char* path, unsigned owner, unsigned expected) {
  char reason[64];
  snprintf(reason, sizeof reason, "owned by user %u, not by user %u", owner, expected);
  return PathRefused(path, EPERM, reason);
}

// Checks run in this order: kind, then owner, then link count. The first one that fails decides
// which refusal is thrown. kAnyOwner skips the owner test.
void fileCheckFd(int fd, const char* path, const FileCheck& check) {
  struct stat st;
  if (fstat(fd, &st) != 0)
    throw SystemException("fstat", errno);
  if (check.kind == FileCheck::Kind::kDirectory && !S_ISDIR(st.st_mode))
    throw PathRefused(path, ENOTDIR, "not a directory");
  if (check.kind == FileCheck::Kind::kRegular && !S_ISREG(st.st_mode))
    throw PathRefused(path, EINVAL, "not a regular file");
  if (check.owner != FileCheck::kAnyOwner && st.st_uid != check.owner)
    throw PathRefused::ownedBy(path, st.st_uid, check.owner);
  if (check.singleLink)
    checkSingleLink(st, path);
}

int fileOpenNoFollow(int dirFd, PathArg path, int flags, const FileCheck& check, mode_t perms) {
  // O_TRUNC would empty the file during openat itself, before fileCheckFd could refuse it. Callers
  // that need truncation open without it and truncate after the checks, as fileTryOpenOwnRegular
  // does.
  PLAT_ASSERT(!(flags & O_TRUNC));
  const char* checked = path.checked();
  if (!checked)
    return -1;
  const std::string p = lastComponentPath(checked);
  // O_NONBLOCK keeps the open of a FIFO with no writer from hanging, and O_NOCTTY keeps a terminal
  // from becoming the controlling one. Opening the trimmed name is what makes O_NOFOLLOW apply to
  // a final link.
  flags |= O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (check.kind == FileCheck::Kind::kDirectory)
    flags |= O_DIRECTORY;
  os::FdCloser fd(openat(dirFd, p.c_str(), flags, perms));
  if (fd.fd() < 0) {
    const int err = errno;
    // Errors that the object at the name itself can cause: a link (ELOOP), a
    // non-directory (ENOTDIR), a directory opened for writing (EISDIR), a FIFO
    // without a reader or a socket (ENXIO). Those are refusals.
    if (err == ELOOP || err == ENOTDIR || err == EISDIR || err == ENXIO) {
      struct stat st;
      // The fstatat follows no link, so it sees what openat refused. When it fails, or finds an
      // object of the kind asked for, the original errno is returned instead.
      if (fstatat(dirFd, p.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode))
          throw PathRefused(path.text(), ELOOP, "a symbolic link");
        if (check.kind == FileCheck::Kind::kDirectory && !S_ISDIR(st.st_mode))
          throw PathRefused(path.text(), ENOTDIR, "not a directory");
        if (check.kind == FileCheck::Kind::kRegular && !S_ISREG(st.st_mode))
          throw PathRefused(path.text(), EINVAL, "not a regular file");
      }
    }
    // Restores the open's errno, because the fstatat above may have overwritten it, and callers
    // report that errno.
    errno = err;
    return -1;
  }
  // If the check throws, the FdCloser closes the descriptor. Only on success is ownership handed
  // to the caller through release.
  fileCheckFd(fd.fd(), path.text(), check);
  return fd.release();
}

// Examples: "/usr/bin/" gives {"/usr", "bin"}, "/x" gives {"/", "x"}, "x" gives {".", "x"}, and
// "/" gives {"/", ""}. Callers must therefore handle an empty name.
PathFolderAndName pathFolderAndName(const char* path) {
  const std::string p = lastComponentPath(path);
  const size_t slash = p.rfind('/');
  if (slash == std::string::npos)
    return {".", p};
  return {slash == 0 ? "/" : p.substr(0, slash), p.substr(slash + 1)};
}

const char* PathArg::checked() const {
  if (!valid_) {
    errno = EINVAL;
    return nullptr;
  }
  return path_;
}

// --- existence and attributes --------------------------------------------------

bool fileExists(PathArg path) {
  struct stat st;
  return statPath(path, st) == 0;
}

// Only ENOENT and ENOTDIR mean "absent". Any other failure, including EINVAL from an invalid
// PathArg, throws with the path in the message.
bool fileExistsOrThrow(PathArg path) {
  struct stat st;
  if (statPath(path, st) == 0)
    return true;
  if (isMissing(errno))
    return false;
  throw SystemExceptionFmt("fileExists(%s)", errno, path.text());
}

bool fileIsDir(PathArg path) {
  struct stat st;
  return statPath(path, st) == 0 && S_ISDIR(st.st_mode);
}

int64_t fileGetSize(PathArg path) {
  struct stat st;
  if (statPath(path, st) != 0)
    throw SystemExceptionFmt("fileGetSize(%s)", errno, path.text());
  return st.st_size;
}

int64_t fileGetTime(PathArg path) {
  struct stat st;
  if (statPath(path, st) != 0)
    throw SystemExceptionFmt("fileGetTime(%s)", errno, path.text());
  return timeFromTimespec(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

void fileSetTime(PathArg path, int64_t modTime, int64_t accessTime) {
  struct timeval times[2];
  // An accessTime of zero means "same as modTime", so a single argument sets both times.
  times[0] = timeToTimeval(accessTime ? accessTime : modTime);
  times[1] = timeToTimeval(modTime);
  const char* p = path.checked();
  if (!p || utimes(p, times) != 0)
    throw SystemExceptionFmt("fileSetTime(%s)", errno, path.text());
}

// --- opening, removing, renaming -------------------------------------------------

FILE* fileOpen(PathArg path, int flags, const char* mode, mode_t perms) {
  int fd = fileTryOpenFd(path, flags, perms);
  if (fd < 0)
    return nullptr;
  // If fdopen fails, the descriptor is closed so it does not leak, and errno is saved around close
  // so the caller sees fdopen's error.
  FILE* file = fdopen(fd, mode);
  if (!file) {
    int err = errno;
    close(fd);
    errno = err;
  }
  return file;
}

int fileOpenFd(PathArg path, int flags, mode_t perms) {
  int fd = fileTryOpenFd(path, flags, perms);
  if (fd < 0)
    throw SystemExceptionFmt("fileOpenFd(%s)", errno, path.text());
  return fd;
}

int fileTryOpenFd(PathArg path, int flags, mode_t perms) {
  const char* p = path.checked();
  // O_CLOEXEC is always added, so descriptors opened here are not inherited across exec.
  return p ? open(p, flags | O_CLOEXEC, perms) : -1;
}

int fileTryOpenOwnRegular(PathArg path, int flags, mode_t perms, int allow) {
  const bool truncate = (flags & O_TRUNC) != 0;
  FileCheck any;
  // The first open accepts any owner. Unless character devices are allowed, it accepts only
  // regular files, so a FIFO or directory is refused before any ownership test.
  if (!(allow & kOpenAllowCharDevice))
    any.kind = FileCheck::Kind::kRegular;
  os::FdCloser fd(fileOpenNoFollow(AT_FDCWD, path, flags & ~O_TRUNC, any, perms));
  if (fd.fd() < 0) {
    // A FIFO without a reader or a socket cannot be opened for writing
    // without blocking: neither is a regular file.
    if (errno == ENXIO)
      throw PathRefused(path.text(), EINVAL, "not a regular file");
    return -1;
  }
  struct stat st;
  if (fstat(fd.fd(), &st) != 0)
    throw SystemExceptionFmt("fstat(%s)", errno, path.text());
  // A character device, when allowed, skips the owner and link checks. Anything else must be a
  // single-named regular file owned by the effective user, or by root when kOpenAllowRootOwner is
  // set.
  if (!(S_ISCHR(st.st_mode) && (allow & kOpenAllowCharDevice))) {
    FileCheck own;
    own.kind = FileCheck::Kind::kRegular;
    own.owner = (st.st_uid == 0 && (allow & kOpenAllowRootOwner)) ? 0 : geteuid();
    own.singleLink = true;
    fileCheckFd(fd.fd(), path.text(), own);
  }
  // O_NONBLOCK was only needed for the open. It is cleared so that later reads and writes on the
  // descriptor block as usual.
  int status = fcntl(fd.fd(), F_GETFL);
  if (status < 0 || fcntl(fd.fd(), F_SETFL, status & ~O_NONBLOCK) != 0)
    throw SystemExceptionFmt("fcntl(%s)", errno, path.text());
  // Truncation happens only after every check has passed, and only on a regular file, never on an
  // allowed character device.
  if (truncate && S_ISREG(st.st_mode) && ftruncate(fd.fd(), 0) != 0)
    throw SystemExceptionFmt("ftruncate(%s)", errno, path.text());
  return fd.release();
}

void fileRemove(PathArg path) {
  if (!fileTryRemove(path))
    throw SystemExceptionFmt("fileRemove(%s)", errno, path.text());
}

bool fileTryRemove(PathArg path) {
  const char* p = path.checked();
  return p && remove(p) == 0;
}

void fileRename(PathArg from, PathArg to) {
  if (!fileTryRename(from, to))
    throw SystemExceptionFmt("fileRename(%s,%s)", errno, from.text(), to.text());
}

bool fileTryRename(PathArg from, PathArg to) {
  const char* f = from.checked();
  // to is checked only when from is valid, so errno describes the first invalid argument.
  const char* t = f ? to.checked() : nullptr;
  return t && rename(f, t) == 0;
}

// --- directories -------------------------------------------------------------------

void chDir(PathArg path) {
  if (!tryChDir(path))
    throw SystemExceptionFmt("chDir(%s)", errno, path.text());
}

bool tryChDir(PathArg path) {
  const char* p = path.checked();
  return p && chdir(p) == 0;
}

String getCwd() {
  // The buffer doubles (1024, 2048, 4096, ...) for as long as getcwd reports ERANGE; any other
  // error throws.
  for (size_t size = 1024;; size *= 2) {
    String buf(static_cast<char*>(malloc(size)));
    if (getcwd(buf.data(), size))
      return buf;
    if (errno != ERANGE)
      throw SystemException("getcwd", errno);
  }
}

// Returns true on every normal return; failure always throws.
bool rmDir(PathArg path, bool recursive) {
  if (!tryRmDir(path, recursive))
    throw SystemExceptionFmt("rmDir(%s)", errno, path.text());
  return true;
}

bool tryRmDir(PathArg path, bool recursive) {
  const char* p = path.checked();
  if (!p)
    return false;
  return recursive ? removeTree(p) : rmdir(p) == 0;
}

bool mkDir(PathArg path, bool priv, bool fixExisting) {
  const char* p = path.checked();
  // A private directory is created with mode 0700, so no other user can reach it at any point.
  // Otherwise 0777 is requested and the process umask applies.
  if (p && mkdir(p, priv ? 0700 : 0777) == 0)
    return true;
  // errno is saved at once, because the lstat and fileIsDir calls below overwrite it. The mkdir
  // error is what gets reported.
  int err = errno;
  struct stat st;
  // With priv and fixExisting, anything already at the name goes to makeExistingDirPrivate, which
  // refuses a link, a non-directory or another user's directory. A directory of the user's own
  // loses its group and other bits.
  if (p && priv && fixExisting && lstat(p, &st) == 0) {
    makeExistingDirPrivate(p);
    return false;
  }
  // A directory already present counts as success with the result false. Anything else at the
  // name, or no name at all, throws the mkdir error.
  if (!fileIsDir(path))
    throw SystemExceptionFmt("mkDir(%s)", err, path.text());
  return false;
}

bool mkDirs(PathArg path, bool priv, bool fixExisting) {
  try {
    return mkDir(path, priv, fixExisting);
  } catch (const SystemException& e) {
    // Only a missing parent is repaired. Other errors, such as EACCES or EEXIST on a file,
    // propagate unchanged.
    if (e.error() != ENOENT)
      throw;
    String parent = pathParent(path.text());
    String self = pathNormalize(path.text());
    // Recursion stops at a parent that equals the path itself, or is ".", "/" or "..". Those
    // cannot be created, so the original error is rethrown instead of looping.
    if (!parent || strcmp(parent.get(), self.get()) == 0 || strcmp(parent.get(), ".") == 0 ||
        strcmp(parent.get(), "/") == 0 || strcmp(parent.get(), "..") == 0)
      throw;
    // Ancestors are created with fixExisting false, so only the final directory is made private
    // when it already exists.
    mkDirs(parent.get(), priv, false);
  }
  return mkDir(path, priv, fixExisting);
}

bool mkDirMatchParent(PathArg path, bool priv) {
  const char* checked = path.checked();
  if (!checked)
    throw SystemExceptionFmt("mkDir(%s)", errno, path.text());
  const auto [parent, name] = pathFolderAndName(checked);
  // The root, or a name for an existing directory ("." or ".."): never created.
  if (name.empty() || name == "." || name == "..")
    return mkDir(path, true, false);

  // The parent is resolved once: the new directory is made in, and takes the
  // owner of, the one folder this descriptor holds, whatever happens to the
  // names on the way to it meanwhile.
  os::FdCloser dir(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
  if (dir.fd() < 0)
    throw SystemExceptionFmt("mkDir(%s)", errno, path.text());
  struct stat parentSt;
  if (fstat(dir.fd(), &parentSt) != 0)
    throw SystemException("mkDirMatchParent/stat", errno);
  // The directory starts as 0700, so nothing else can enter it before its owner and mode are set
  // below.
  if (mkdirat(dir.fd(), name.c_str(), 0700) != 0) {
    const int err = errno;
    struct stat st;
    // This fstatat follows links, so a name that already leads to a directory counts as present,
    // and the result is false with no ownership change.
    if (fstatat(dir.fd(), name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode))
      return false;
    throw SystemExceptionFmt("mkDir(%s)", err, path.text());
  }
  // Whatever took the new directory's place since it was made is not given
  // away: only a directory of this user's, reached without following a link.
  os::FdCloser fd(openat(dir.fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.fd() < 0) {
    const int err = errno;
    struct stat st;
    if (fstatat(dir.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(st.st_mode))
        throw PathRefused(path.text(), ELOOP, "a symbolic link");
      if (!S_ISDIR(st.st_mode))
        throw PathRefused(path.text(), ENOTDIR, "not a directory");
    }
    throw SystemException("mkDirMatchParent/chown", err);
  }
  FileCheck ownDir;
  ownDir.kind = FileCheck::Kind::kDirectory;
  ownDir.owner = geteuid();
  // The directory must belong to the effective user before it is handed over: a directory of
  // another user's that took the name is refused, not re-owned.
  fileCheckFd(fd.fd(), path.text(), ownDir);
  if (fchown(fd.fd(), parentSt.st_uid, parentSt.st_gid) != 0)
    throw SystemException("mkDirMatchParent/chown", errno);
  // The mode is the wanted mode masked by the parent's own bits. Example: a parent of 02775 with
  // priv false gives 07755 & 02775 = 02755; with priv true it gives 02700.
  if (fchmod(fd.fd(), (priv ? 07700 : 07755) & parentSt.st_mode & 07777) != 0)
    throw SystemException("mkDirMatchParent/chmod", errno);
  return true;
}

// --- permissions ---------------------------------------------------------------------

void fileMakePrivate(int fd, PathArg path) {
  // A valid descriptor is changed directly, and the path is used only in error messages.
  if (fd >= 0) {
    makeFdPrivate(fd, path.text(), false);
    return;
  }
  // Never through a link: a symbolic one is refused by the open, a hard one
  // (a second name of a file that lives elsewhere) by the check.
  FileCheck own;
  own.owner = geteuid();
  own.singleLink = true;
  os::FdCloser opened(fileOpenNoFollow(AT_FDCWD, path, O_RDONLY, own));
  if (opened.fd() < 0)
    throw SystemExceptionFmt("fileMakePrivate/stat(%s)", errno, path.text());
  makeFdPrivate(opened.fd(), path.text(), true);
}

void fileMakePrivate(FILE* file, PathArg path) { fileMakePrivate(file ? fileno(file) : -1, path); }

void fileMakePrivate(PathArg path) { fileMakePrivate(-1, path); }

bool fileCopyPerms(PathArg source, int fd) {
  struct stat st;
  const char* p = source.checked();
  // A missing source means there is nothing to copy and returns false. An invalid PathArg leaves
  // EINVAL, which is not "missing", so it throws.
  if (!p || lstat(p, &st) != 0) {
    if (isMissing(errno))
      return false;
    throw SystemExceptionFmt("fileCopyPerms/stat(%s)", errno, source.text());
  }
  // Only the mode of a file of the caller's own, at the name itself: a name
  // that another user planted (a link, a file of theirs) gives nothing.
  if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1)
    return false;
  // Only the permission bits 0777 are copied; set-id and sticky bits from the source are dropped.
  if (fchmod(fd, st.st_mode & 0777) != 0)
    throw SystemException("fileCopyPerms/fchmod", errno);
  return true;
}

bool fileCopyPerms(PathArg source, FILE* file) {
  return fileCopyPerms(source, file ? fileno(file) : -1);
}

void fileMakeSticky(PathArg path) {
  FileCheck own;
  own.owner = geteuid();
  own.singleLink = true;
  os::FdCloser fd(fileOpenNoFollow(AT_FDCWD, path, O_RDONLY, own));
  if (fd.fd() < 0)
    throw SystemExceptionFmt("fileMakeSticky/stat(%s)", errno, path.text());
  struct stat st;
  if (fstat(fd.fd(), &st) != 0)
    throw SystemExceptionFmt("fileMakeSticky/stat(%s)", errno, path.text());
  // The sticky bit is added to the existing bits without changing them, and fchmod is skipped when
  // the bit is already set.
  if (!(st.st_mode & S_ISVTX) && fchmod(fd.fd(), (st.st_mode & 07777) | S_ISVTX) != 0)
    throw SystemExceptionFmt("fileMakeSticky/chmod(%s)", errno, path.text());
}

bool fileIsSameAsFd(int fd, PathArg path) {
  struct stat fst;
  if (fstat(fd, &fst) != 0)
    throw SystemException("fileIsSameAsFd/fstat", errno);
  struct stat st;
  // stat follows links, so a link that leads to the descriptor's file counts as the same file. A
  // missing path is a false result rather than an error.
  if (statPath(path, st) != 0) {
    if (isMissing(errno))
      return false;
    throw SystemExceptionFmt("fileIsSameAsFd/stat(%s)", errno, path.text());
  }
  return st.st_dev == fst.st_dev && st.st_ino == fst.st_ino;
}

// --- streams ---------------------------------------------------------------------------

void fileTruncate(FILE* file, int64_t length) {
  // ftruncate is retried when a signal interrupts it.
  while (ftruncate(fileno(file), length) != 0) {
    if (errno != EINTR)
      throw SystemException("fileTruncate()", errno);
  }
}

int64_t fileTell(FILE* file) {
  int64_t pos = fileTryTell(file);
  if (pos < 0)
    throw SystemException("fileTell", errno);
  return pos;
}

int64_t fileTryTell(FILE* file) { return ftello(file); }

void fileSeek(FILE* file, int64_t offset, int whence) {
  if (!fileTrySeek(file, offset, whence))
    throw SystemException("fileSeek", errno);
}

bool fileTrySeek(FILE* file, int64_t offset, int whence) {
  return fseeko(file, offset, whence) == 0;
}

// The position is restored afterwards, so the stream continues where it was. An error from any of
// the seeks or tells throws before the restore.
int64_t fileStreamSize(FILE* file) {
  int64_t pos = fileTell(file);
  fileSeek(file, 0, SEEK_END);
  int64_t size = fileTell(file);
  fileSeek(file, pos, SEEK_SET);
  return size;
}

bool fileLock(FILE* file, bool wait) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  // An l_len of 0 with start 0 covers the whole file, including bytes added later.
  lock.l_len = 0;
  int rc;
  if (wait) {
    do
      rc = fcntl(fileno(file), F_SETLKW, &lock);
    while (rc != 0 && errno == EINTR);
  } else {
    rc = fcntl(fileno(file), F_SETLK, &lock);
  }
  if (rc == 0)
    return true;
  // EAGAIN and EACCES both mean another holder has the lock, which depends on the system. Only a
  // non-waiting attempt gets a false result; other errors throw.
  if (errno == EAGAIN || errno == EACCES)
    return false;
  throw SystemException("fileLock", errno);
}

void fileUnlock(FILE* file) {
  struct flock lock = {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fileno(file), F_SETLK, &lock) != 0)
    throw SystemException("fileUnlock", errno);
}

// --- names -------------------------------------------------------------------------------

String pathJoin(const char* dir, const char* name) {
  if (!dir)
    dir = "";
  if (!name)
    name = "";
  // Examples: ("a/", "b") gives "a/b", ("a", "b") gives "a/b", and ("", "b") gives "/b", since an
  // empty dir takes the second branch. pathMakeAbsolute relies on that last case for links found
  // directly under the root.
  size_t n = strlen(dir);
  if (n > 0 && dir[n - 1] == '/')
    return String::format("%s%s", dir, name);
  return String::format("%s%c%s", dir, '/', name);
}

String fileFindInDirs(const std::vector<std::string>& dirs, const char* name) {
  // The directories are tried in the given order, and the first one holding the name wins.
  for (const std::string& dir : dirs) {
    String path = pathJoin(dir.c_str(), name);
    if (fileExists(path.get()))
      return path;
  }
  return String();
}

String fileFindInTree(PathArg dir, const char* name) {
  const char* d = dir.checked();
  if (!d || !name)
    return String();
  try {
    return findInTree(d, name);
  } catch (const Exception&) {
    return String();  // any enumeration error ends the search
  }
}

String fileUniqueName(PathArg dir, const char* name, const char* separator, const char* suffix,
                      int maxCount) {
  if (maxCount < 0)
    throw Exception("Too many files with same name");
  // The name is made safe with '-' as the replacement character. The extension is split at the
  // last dot, so "a.tar.gz" gives base "a.tar" and extension "gz".
  String safe = makeSafeFileName(name ? name : "", '-');
  std::string base = safe.c_str();
  std::string ext;
  size_t dot = base.rfind('.');
  bool hasExt = dot != std::string::npos;
  if (hasExt) {
    ext = base.substr(dot + 1);
    base.erase(dot);
  }
  // Example with separator "_" and no suffix: "dir/report.txt", then "dir/report_1.txt",
  // "dir/report_2.txt", and so on. The number and suffix go before the extension. After the
  // candidate numbered maxCount exists, it throws; a maxCount of 0 tries only the unnumbered name.
  for (int n = 0;; ++n) {
    std::string candidate = dir.text();
    candidate += '/';
    candidate += base;
    if (n > 0) {
      candidate += separator ? separator : "";
      candidate += std::to_string(n);
      candidate += suffix ? suffix : "";
    }
    if (hasExt) {
      candidate += '.';
      candidate += ext;
    }
    if (!fileExistsOrThrow(candidate))
      return String::copy(candidate.c_str());
    if (n >= maxCount)
      throw Exception("Too many files with same name");
  }
}

int checkCall(int result, const char* format, ...) {
  if (result >= 0)
    return result;
  // errno is saved before formatting, which could change it, so the exception carries the failing
  // call's error. The text is cut to the exception's 255-byte limit.
  int err = errno;
  char text[Exception::kTextSize] = "";
  va_list args;
  va_start(args, format);
  strAppendVf(text, sizeof text, format, args);
  va_end(args);
  throw SystemException(text, err);
}

// --- canonical and secure paths -------------------------------------------------------

String pathMakeAbsolute(PathArg input) {
  const char* original = input.checked();
  if (!original)
    throw SystemExceptionFmt("realpath(%s)", errno, input.text());
  std::string path;
  if (pathIsAbsolute(original)) {
    path = pathNormalize(original).c_str();
  } else {
    String cwd = getCwd();
    path = pathNormalize(pathJoin(cwd.get(), original).get()).c_str();
  }

  // Each symbolic link found restarts the walk on the rewritten path. After 21 passes it fails
  // with ELOOP, so a link cycle ends.
  for (int restarts = 0;; ++restarts) {
    if (restarts > 20)
      throw SystemExceptionFmt("realpath(%s)", ELOOP, original);
    PLAT_ASSERT(path[0] == '/');
    // Components of the path path, examined from the root.
    std::vector<std::string> parts;
    for (size_t pos = 1; pos < path.size();) {
      size_t slash = path.find('/', pos);
      if (slash == std::string::npos)
        slash = path.size();
      parts.push_back(path.substr(pos, slash - pos));
      pos = slash + 1;
    }
    std::string prefix;
    bool restarted = false;
    for (size_t i = 0; i < parts.size() && !restarted; ++i) {
      std::string parent = prefix;
      prefix += '/';
      prefix += parts[i];
      struct stat st;
      // Every component must exist; a missing one throws with the stat error, so only existing
      // paths resolve.
      if (lstat(prefix.c_str(), &st) != 0)
        throw SystemExceptionFmt("realpath(%s)", errno, original);
      if (S_ISLNK(st.st_mode)) {
        char target[4096];
        ssize_t n = readlink(prefix.c_str(), target, sizeof target);
        if (n < 0)
          throw SystemExceptionFmt("realpath(%s)", errno, original);
        // A result that fills the whole buffer may have been cut off, so it is rejected with EIO
        // instead of being used partly.
        if (n > static_cast<ssize_t>(sizeof target) - 1)
          throw SystemExceptionFmt("realpath(%s)", EIO, original);
        target[n] = '\0';
        // A relative target is joined to the folder holding the link, then the rest of the
        // components are added. Example: with /a/l pointing to "b", the path /a/l/c becomes
        // /a/b/c. For a link directly under the root, parent is empty and pathJoin gives "/b".
        std::string next =
            target[0] == '/' ? std::string(target) : std::string(pathJoin(parent.c_str(), target).get());
        for (size_t j = i + 1; j < parts.size(); ++j) {
          next += '/';
          next += parts[j];
        }
        path = pathNormalize(next.c_str()).c_str();
        restarted = true;
      } else if (i + 1 < parts.size() && !S_ISDIR(st.st_mode)) {
        throw SystemExceptionFmt("realpath(%s)", ENOTDIR, original);
      }
    }
    if (!restarted)
      return String::copy(path.c_str());
  }
}

String pathSecure(PathArg input, const char* expectedTarget) {
  const char* path = input.checked();
  if (!path)
    throw SystemExceptionFmt("realpath(%s)", errno, input.text());
  PLAT_ASSERT(path[0] == '/');
  // With expectedTarget, a missing path gets a message naming the target it should lead to, rather
  // than the stat error that resolution would raise.
  if (expectedTarget && !fileExistsOrThrow(path))
    throw Exception(1, "%s must be created and point to %s", path, expectedTarget);
  String resolved = pathMakeAbsolute(path);

  auto check = [](const std::string& prefix) {
    struct stat st;
    struct stat lst;
    // stat follows the name and lstat does not, so the name and whatever it leads to must both
    // satisfy the owner test.
    if (stat(prefix.c_str(), &st) != 0)
      throw SystemExceptionFmt("stat(%s)", errno, prefix.c_str());
    if (lstat(prefix.c_str(), &lst) != 0)
      throw SystemExceptionFmt("lstat(%s)", errno, prefix.c_str());
    // The trusted owners: root only.
    if (st.st_uid != 0 || lst.st_uid != 0 || (st.st_mode & 022) != 0)
      throw Exception(1, "%s: permissions are not restrictive enough", prefix.c_str());
  };
  // Every prefix of the resolved path is tested, starting with the root. For "/etc/app/conf" that
  // is "/", "/etc", "/etc/app" and "/etc/app/conf", so the final file must pass as well.
  check("/");
  const std::string full = resolved.get();
  for (size_t pos = 1; pos < full.size();) {
    size_t slash = full.find('/', pos);
    if (slash == std::string::npos)
      slash = full.size();
    check(full.substr(0, slash));
    pos = slash + 1;
  }
  return resolved;
}

}  // namespace plat
