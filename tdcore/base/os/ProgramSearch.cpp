#include "os/ProgramSearch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plat/Exception.h"
#include "plat/File.h"

namespace os {

namespace {

bool isExecutableFile(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

std::vector<std::string> pathComponents(const char* path) {
  std::vector<std::string> components;
  const char* start = path;
  for (;;) {
    const char* colon = strchr(start, ':');
    components.emplace_back(start, colon ? static_cast<size_t>(colon - start) : strlen(start));
    if (!colon)
      break;
    start = colon + 1;
  }
  return components;
}

}  // namespace

plat::String findInPath(const char* name, bool searchPath) {
  if (!name)
    return {};
  if (strchr(name, '/')) {
    if (!isExecutableFile(name))
      return {};
    return plat::pathMakeAbsolute(name);
  }
  if (!searchPath)
    return {};
  const char* path = getenv("PATH");
  if (!path)
    return {};
  std::vector<std::string> components = pathComponents(path);
  for (const std::string& dir : components) {
    if (!dir.empty() && dir[0] == '~')
      throw plat::Exception("PATH contains invalid '~' character");
  }
  for (const std::string& dir : components) {
    std::string candidate = dir + "/" + name;
    struct stat st;
    if (stat(candidate.c_str(), &st) != 0)
      continue;
    if (!isExecutableFile(candidate.c_str()))
      return {};
    return plat::pathMakeAbsolute(candidate);
  }
  return {};
}

}  // namespace os
