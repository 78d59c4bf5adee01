#include "os/RuntimeDir.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "os/AppInfo.h"
#include "plat/File.h"
#include "plat/NumParse.h"
#include "plat/SharedMem.h"

namespace os {

namespace {

// Shared-memory markers live in the calling user's runtime directory, once
// the application's identity names its path component.
plat::String sharedMemRuntimeDir() {
  if (!*getPathComp(true))
    return {};
  return getRuntimeDir(nullptr);
}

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
    plat::mkDir(dir.get(), true, true);
  }
  return dir;
}

plat::String getRuntimePath(const char* name, const char* owner, const char* app, long long id, int n) {
  plat::String dir = getRuntimeDir(owner);
  std::string path = std::string(dir.get()) + "/";
  path += app ? app : getApp(false);
  path += ".";
  path += name ? name : "";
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
  static const std::string prefix = std::string(".") + getPathComp(false) + "-";
  if (!entry || strncmp(entry, prefix.c_str(), prefix.size()) != 0)
    return {};
  return plat::String::copy(entry + prefix.size());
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
