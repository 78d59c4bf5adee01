#include "os/LockFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plat/Exception.h"
#include "plat/File.h"
#include "plat/LogSrc.h"

namespace os {

namespace {

plat::LogSrc vlog("LockFile");


}  // namespace

LockFile::LockFile(const char* path, const char* contents, bool testOnly, bool privateMode)
    : testOnly_(testOnly) {
  mode_t mode = privateMode ? 0600 : 0644;
  int fd;
  if (testOnly) {
    // Only read, but still never through a planted link and never blocking
    // on a FIFO: a test reads the lock of a regular file alone.
    plat::FileCheck regular;
    regular.kind = plat::FileCheck::Kind::kRegular;
    fd = plat::fileOpenNoFollow(AT_FDCWD, path, O_RDONLY, regular);
    if (fd < 0) {
      if (errno == ENOENT)
        return;
      throw plat::SystemExceptionFmt("open(%s)", errno, path);
    }
  } else {
    path_ = path;
    // The file truncated, written and given its mode is reached through one
    // descriptor that followed no link and was checked to be a regular file
    // of this user's own with one link; a link, FIFO, hard link or another
    // user's file planted at the name throws plat::PathRefused, untouched.
    fd = plat::fileTryOpenOwnRegular(path, O_RDWR | O_CREAT, mode);
    if (fd < 0)
      throw plat::SystemExceptionFmt("open(%s)", errno, path);
    if (fchmod(fd, mode) != 0) {
      int err = errno;
      close(fd);
      throw plat::SystemException("fchmod", err);
    }
  }

  if (lockf(fd, testOnly ? F_TEST : F_TLOCK, 0) != 0) {
    int err = errno;
    if (err == EAGAIN || err == EACCES) {
      if (testOnly)
        fd_ = fd;  // somebody else holds it
      else
        close(fd);
      return;
    }
    close(fd);
    throw plat::SystemException("lockf", err);
  }
  if (testOnly) {
    close(fd);
    return;
  }

  size_t length = contents ? strlen(contents) : 0;
  bool ok = ftruncate(fd, 0) == 0;
  for (size_t done = 0; ok && done < length;) {
    ssize_t n = write(fd, contents + done, length - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (!ok)
    vlog.error("Failed to write lockfile contents: %s", strerror(errno));
  if (!privateMode) {
    struct stat st {};
    if (fstat(fd, &st) == 0)
      fchmod(fd, (st.st_mode & 07777) | 0044);
  }
  fd_ = fd;
}

namespace {

std::string pidText() {
  char buf[32];
  snprintf(buf, sizeof buf, "%ld\n", static_cast<long>(getpid()));
  return buf;
}

}  // namespace

LockFile::LockFile(const char* path) : LockFile(path, pidText().c_str(), false, false) {}

LockFile::~LockFile() {
  if (fd_ < 0)
    return;
  if (testOnly_) {
    close(fd_);
    return;
  }
  struct stat st {};
  if (fstat(fd_, &st) == 0) {
    // Remove the directory entry of the locked file itself, wherever it was
    // renamed to; a different file now at the original path stays. The
    // folder is resolved once: each entry is checked and removed through the
    // same descriptor, so no folder swapped in meanwhile loses an entry.
    const std::string dir = plat::pathFolderAndName(path_.c_str()).folder;
    int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
      if (DIR* d = fdopendir(dirFd)) {
        while (dirent* entry = readdir(d)) {
          if (entry->d_ino != st.st_ino)
            continue;
          struct stat cst {};
          if (fstatat(dirFd, entry->d_name, &cst, AT_SYMLINK_NOFOLLOW) == 0 && cst.st_ino == st.st_ino &&
              cst.st_dev == st.st_dev) {
            unlinkat(dirFd, entry->d_name, 0);
            break;
          }
        }
        closedir(d);
      } else {
        close(dirFd);
      }
    }
  }
  close(fd_);
}

void LockFile::detach() {
  if (fd_ != -1) {
    close(fd_);
    fd_ = -1;
  }
}

void closeFdsFrom(int first) {
  close(first);
  int lowest = std::max(first, 1);
  DIR* d = opendir("/proc/self/fd");
  if (d) {
    int own = dirfd(d);
    errno = 0;
    bool failed = false;
    while (true) {
      errno = 0;
      dirent* entry = readdir(d);
      if (!entry) {
        failed = errno != 0;
        break;
      }
      char* end = nullptr;
      long fd = strtol(entry->d_name, &end, 10);
      if (end == entry->d_name || *end != '\0')
        continue;
      if (fd >= lowest && fd != own)
        close(static_cast<int>(fd));
    }
    closedir(d);
    if (!failed)
      return;
  }
  long bound = std::min(std::max(sysconf(_SC_OPEN_MAX), 1024L), 100000L);
  for (long fd = lowest; fd <= bound; fd++)
    close(static_cast<int>(fd));
}

void closeFdsExcept(int first, const std::set<int>& keep) {
  if (keep.empty()) {
    closeFdsFrom(first);
    return;
  }
  int next = first;
  for (int kept : keep) {
    for (int fd = next; fd < kept; fd++)
      close(fd);
    if (kept + 1 > next)
      next = kept + 1;
  }
  closeFdsFrom(next);
}

}  // namespace os
