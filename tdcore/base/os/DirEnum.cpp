/*
 * Wraps opendir/readdir. path_ holds the directory with a trailing '/', and each next() overwrites
 * the part after dirLen_ with the current entry's name.
 */
#include "os/DirEnum.h"

#include <cerrno>
#include <cstring>

#include "plat/Exception.h"

namespace os {

DirEnum::DirEnum(const char* path) {
  path_ = path ? path : "";
  size_t dirLen = path_.size();
  PLAT_ASSERT_THROW(dirLen > 0);
  dir_ = opendir(path_.c_str());
  if (!dir_)
    throw plat::StdlibException("opendir(%s)", path_.c_str());
  // Example: "/tmp" becomes "/tmp/" and dirLen_ is 5, so the entry "a" gives path() "/tmp/a".
  if (path_.back() != '/')
    path_ += '/';
  dirLen_ = path_.size();
}

DirEnum::~DirEnum() {
  if (dir_)
    closedir(dir_);
}

const char* DirEnum::next() {
  for (;;) {
    errno = 0;
    struct dirent* entry = readdir(dir_);
    if (!entry) {
      // errno is cleared before readdir so that a genuine end of directory can be told apart from
      // a read error.
      if (errno != 0)
        throw plat::SystemException("readdir", errno);
      path_.resize(dirLen_);
      return nullptr;
    }
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
      continue;
    path_.resize(dirLen_);
    path_ += entry->d_name;
    // The name points into path_, so it stays valid only until the next call.
    return path_.c_str() + dirLen_;
  }
}

}  // namespace os
