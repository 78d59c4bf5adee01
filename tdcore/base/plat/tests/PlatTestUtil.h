// Helpers shared by the plat tests: the text of a string that may be null,
// files written and read in one call, and children that play another user.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "plat/String.h"
#include "plat/tests/PlantTestUtil.h"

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

// The names in the folder, without "." and "..".
inline std::set<std::string> namesIn(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (struct dirent* e = readdir(d)) {
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
        names.insert(e->d_name);
    }
    closedir(d);
  }
  return names;
}

// The unprivileged user the tests play: uid and gid 65534.
constexpr uid_t kNobody = planttest::kAttacker;

// In a forked child: drops every group and becomes uid and gid 65534.
inline bool dropToNobody() { return planttest::dropToAttacker(); }

// Runs fn in a forked child; its result is the exit code, 97 when it threw.
inline int runInChild(const std::function<int()>& fn) { return planttest::inChildWithin(0, fn); }

// Runs fn in a forked child that has dropped to uid and gid 65534; returns fn's
// result as the child's exit code (97 when it threw, 99 when it could not drop).
inline int runAsNobody(const std::function<int()>& fn) {
  return runInChild([&] { return dropToNobody() ? fn() : 99; });
}

// A forked child, uid and gid 65534, that repeats step without pause until it
// is stopped: the other user flipping names while the test calls the code
// under attack. The constructor returns once the child runs as that user.
class NobodyLoop {
public:
  explicit NobodyLoop(const std::function<void()>& step) {
    int ready[2];
    if (pipe(ready) != 0)
      return;
    fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      if (!dropToNobody())
        _exit(99);
      if (write(ready[1], "r", 1) != 1)
        _exit(98);
      close(ready[1]);
      for (;;)
        step();
    }
    close(ready[1]);
    char c = 0;
    running_ = pid_ > 0 && read(ready[0], &c, 1) == 1;
    close(ready[0]);
  }
  ~NobodyLoop() { stop(); }
  NobodyLoop(const NobodyLoop&) = delete;
  NobodyLoop& operator=(const NobodyLoop&) = delete;

  // Whether the child reached its loop as the other user.
  bool running() const { return running_; }

  // Ends the child and waits for it.
  void stop() {
    if (pid_ <= 0)
      return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

private:
  pid_t pid_ = -1;
  bool running_ = false;
};

}  // namespace plattest
