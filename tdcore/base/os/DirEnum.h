// os::DirEnum: the entries of one directory, with the full path of each.
#pragma once

#include <dirent.h>

#include <string>

namespace os {

class DirEnum {
public:
  // Throws plat::StdlibException "opendir(<path>)" when the directory cannot
  // be opened; an empty path is an assertion failure ("dirLen > 0").
  explicit DirEnum(const char* path);
  ~DirEnum();
  DirEnum(const DirEnum&) = delete;
  DirEnum& operator=(const DirEnum&) = delete;

  // The next entry's name, skipping "." and ".."; null at the end. Throws
  // plat::SystemException "readdir" on a read error.
  const char* next();
  // The directory path with a trailing '/', followed by the current entry's name.
  const char* path() const { return path_.c_str(); }

private:
  DIR* dir_ = nullptr;
  std::string path_;
  size_t dirLen_ = 0;
};

}  // namespace os
