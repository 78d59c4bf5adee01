// Helpers shared by the plat tests: the text of a string that may be null, and
// files written and read in one call.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "plat/String.h"

namespace plattest {

// The string's text, or "<null>".
inline std::string text(const plat::String& s) { return s ? s.get() : "<null>"; }

// Creates or replaces the file at path with content.
inline void writeFile(const std::string& path, const std::string& content = "") {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  close(fd);
}

// The file's whole content ("" when it cannot be read).
inline std::string readFile(const std::string& path) {
  std::string out;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0)
    out.append(buf, static_cast<size_t>(n));
  close(fd);
  return out;
}

}  // namespace plattest
