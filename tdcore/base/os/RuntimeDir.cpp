/*
 * Builds and maintains per-user runtime directories and the socket paths inside them.
 * getRuntimeDir composes the directory name from the base, the path component and an owner or the
 * effective uid, and it creates only the caller's own directory. getRuntimePath adds the app, the
 * name and an optional id and count. The stale-socket cleanup lists a directory, matches names
 * with runtimeNameMatches and unlinks sockets that have no listener. At static initialisation the
 * file registers a provider, so shared memory asks getRuntimeDir for its directory.
 */
#include "os/RuntimeDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "os/AppInfo.h"
#include "os/UnixIo.h"
#include "plat/File.h"
#include "plat/LogSrc.h"
#include "plat/NumParse.h"
#include "plat/SharedMem.h"

namespace os {

namespace {

plat::LogSrc vlog("RuntimeDir");

// Each reason the own runtime directory is unavailable is logged once: shared
// memory asks for the directory every time it makes a segment.
void logUnavailable(const plat::Exception& e) {
  static std::mutex mutex;
  static std::set<std::string> logged;
  std::lock_guard<std::mutex> lock(mutex);
  // The set is keyed by message text, so a different reason is logged again; the mutex covers
  // callers on several threads.
  if (logged.insert(e.message()).second)
    vlog.error("no runtime directory: %s", e.message());
}

// Shared-memory markers live in the calling user's runtime directory, once
// the application's identity names its path component.
plat::String sharedMemRuntimeDir() {
  // An empty path component means there is no application identity yet, so shared memory gets null
  // and no directory is created.
  if (!*getPathComp(true))
    return {};
  return getRuntimeDir(nullptr);
}

// A comma expression that installs the provider during static initialisation of this file.
const bool providerInstalled = (plat::SharedMem::setRuntimeDirProvider(&sharedMemRuntimeDir), true);

}  // namespace

const char* getRuntimeBaseDir() { return "/tmp"; }

plat::String getRuntimeDir(const char* owner) {
  plat::String dir;
  if (owner) {
    dir = plat::String::format("%s/.%s-%s", getRuntimeBaseDir(), getPathComp(false), owner);
  } else {
    dir = plat::String::format("%s/.%s-%u", getRuntimeBaseDir(), getPathComp(false),
                               static_cast<unsigned>(geteuid()));
    try {
      // Only the caller's own directory is created; another owner's directory is only named.
      plat::mkDir(dir.get(), true, true);
    } catch (const plat::Exception& e) {
      // Logged once per reason, then rethrown to the caller.
      logUnavailable(e);
      throw;
    }
  }
  return dir;
}

plat::String getRuntimePath(const char* name, const char* owner, const char* app, long long id, int n) {
  plat::String dir = getRuntimeDir(owner);
  std::string path = std::string(dir.get()) + "/";
  path += app ? app : getApp(false);
  path += ".";
  path += name ? name : "";
  // With app "x" and name "sock": id 0 and n 0 give x.sock, id 0 and n 2 give x.sock.0.2, and id 5
  // with n -1 gives x.sock.5; id -1 uses the process id.
  if (id == -1)
    id = getpid();
  if (id != 0 || n > 0) {
    path += "." + std::to_string(id);
    if (n >= 0)
      path += "." + std::to_string(n);
  }
  return plat::String::copy(path.c_str());
}

bool runtimeNameMatches(const char* entry, const char* name, const char* app) {
  std::string text = entry ? entry : "";
  // "x.sock.123" splits into part1 "x" and part2 "sock"; an entry without a '.' has an empty
  // part2, which matches only a null or empty name.
  size_t first = text.find('.');
  std::string part1 = text.substr(0, first);
  std::string part2;
  if (first != std::string::npos) {
    size_t second = text.find('.', first + 1);
    part2 = text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  }
  return (!app || part1 == app) && (!name || part2 == name);
}

plat::String runtimeDirOwner(const char* entry) {
  // Built on the first call, so it keeps the path component in effect at that time.
  static const std::string prefix = std::string(".") + getPathComp(false) + "-";
  if (!entry || strncmp(entry, prefix.c_str(), prefix.size()) != 0)
    return {};
  return plat::String::copy(entry + prefix.size());
}

namespace {

std::vector<std::string> listDir(DIR* d) {
  std::vector<std::string> names;
  while (dirent* entry = readdir(d)) {
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
  }
  return names;
}

}  // namespace

void removeStaleSockets(const char* dir, const char* name, const char* app) {
  // The directory is opened without following a link and its entries are
  // reached through the open descriptor, so that nothing here is redirected
  // elsewhere by a link, even when the directory belongs to another user.
  int dirFd = open(dir, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0)
    return;
  // On success the DIR owns dirFd and closedir closes it; dirFd is closed here only when fdopendir
  // fails.
  DIR* d = fdopendir(dirFd);
  if (!d) {
    close(dirFd);
    return;
  }
  // All names are read first, so unlinking entries does not disturb the directory scan.
  for (const std::string& entry : listDir(d)) {
    if (!runtimeNameMatches(entry.c_str(), name, app))
      continue;
    struct stat st;
    if (fstatat(dirFd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(st.st_mode))
      continue;
    // The socket is reached through the open descriptor's /proc/self/fd entry, which keeps the
    // probe inside the directory already opened.
    std::string path = "/proc/self/fd/" + std::to_string(dirFd) + "/" + entry;
    try {
      // A probe that throws leaves the entry in place.
      if (!isUnixSocketAlive(path.c_str(), false))
        unlinkat(dirFd, entry.c_str(), 0);
    } catch (const plat::Exception&) {
    }
  }
  closedir(d);
}

void removeAllStaleSockets(const char* name, const char* app) {
  if (geteuid() != 0) {
    plat::String own;
    try {
      own = getRuntimeDir(nullptr);
    } catch (const plat::Exception&) {
      return;  // no directory of this user's (logged): nothing to clean
    }
    removeStaleSockets(own.get(), name, app);
    return;
  }
  // As root, every entry of the base directory that has the runtime-directory prefix is cleaned;
  // the listing is closed before any cleanup begins.
  DIR* d = opendir(getRuntimeBaseDir());
  if (!d)
    return;
  std::vector<std::string> entries = listDir(d);
  closedir(d);
  for (const std::string& entry : entries) {
    if (runtimeDirOwner(entry.c_str()))
      removeStaleSockets((std::string(getRuntimeBaseDir()) + "/" + entry).c_str(), name, app);
  }
}

uid_t parseUid(uid_t* out, const char* owner) {
  uid_t uid;
  if (!owner)
    uid = geteuid();
  else if (owner[0] == '-')
    uid = static_cast<uid_t>(plat::parseIntStrict(owner, 10, nullptr, INT_MIN, INT_MAX));
  else
    uid = plat::parseUnsignedStrict(owner, 10, nullptr, 0, UINT_MAX);
  if (out)
    *out = uid;
  return uid;
}

}  // namespace os
