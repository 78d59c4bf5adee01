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
#include "plat/LogSrc.h"

namespace os {

namespace {

plat::LogSrc vlog("LockFile");

std::string directoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  if (slash == 0)
    return "/";
  return path.substr(0, slash);
}

}  // namespace

LockFile::LockFile(const char* path, const char* contents, bool testOnly, bool privateMode)
    : testOnly_(testOnly) {
  mode_t mode = privateMode ? 0600 : 0644;
  int fd;
  if (testOnly) {
    fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT)
        return;
      throw plat::SystemExceptionFmt("open(%s)", errno, path);
    }
  } else {
    path_ = path;
    fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, mode);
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
    // renamed to; a different file now at the original path stays.
    std::string dir = directoryOf(path_);
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* entry = readdir(d)) {
        if (entry->d_ino != st.st_ino)
          continue;
        std::string candidate = dir + "/" + entry->d_name;
        struct stat cst {};
        if (lstat(candidate.c_str(), &cst) == 0 && cst.st_ino == st.st_ino && cst.st_dev == st.st_dev) {
          unlink(candidate.c_str());
          break;
        }
      }
      closedir(d);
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
