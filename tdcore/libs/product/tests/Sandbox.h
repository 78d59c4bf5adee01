// Test helpers for start-up code that reads the account database, HOME and
// "/etc/wyl": temporary folders, a private mount namespace in which temporary
// folders stand in for system directories, and dropping to the unprivileged
// account 65534. Everything here is meant for forked children, so that the
// test process and the machine stay as they were.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "plat/Exception.h"

namespace product::testing {

inline constexpr uid_t kNobody = 65534;

// A new folder under /tmp, readable and searchable by everyone.
inline std::string makeTempDir(const char* tag) {
  std::string pattern = std::string("/tmp/") + tag + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data()))
    return std::string();
  chmod(buffer.data(), 0755);
  return std::string(buffer.data());
}

inline void removeTree(const std::string& path) {
  std::error_code ignored;
  if (!path.empty())
    std::filesystem::remove_all(path, ignored);
}

inline void writeFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Hands a folder tree to the unprivileged account (when running as root).
inline void giveToNobody(const std::string& path) {
  if (geteuid() != 0)
    return;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
    (void)!lchown(entry.path().c_str(), kNobody, kNobody);
  (void)!lchown(path.c_str(), kNobody, kNobody);
}

// Root's home directory from the account database.
inline std::string rootHome() {
  struct passwd* pw = getpwuid(0);
  return pw && pw->pw_dir ? pw->pw_dir : "/root";
}

// In a child: a private mount namespace in which each {source, target}
// folder is bind-mounted over its target. False when that is not possible.
inline bool enterPrivateMounts(const std::vector<std::pair<std::string, std::string>>& binds) {
  if (unshare(CLONE_NEWNS) != 0)
    return false;
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return false;
  for (const auto& [source, target] : binds) {
    // Recursive, so that what an earlier bind put inside a source comes along.
    if (mount(source.c_str(), target.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
      return false;
  }
  return true;
}

// In a child: a root process becomes the unprivileged account for good;
// any other process stays as it is. False on failure.
inline bool becomeNobody() {
  if (geteuid() != 0)
    return true;
  return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0 && geteuid() == kNobody;
}

// Whether this machine lets a root process hide root's home behind a
// temporary folder in a private mount namespace (needs root and
// CAP_SYS_ADMIN); probed once in a child.
inline bool privateMountsWork() {
  static const bool works = [] {
    if (geteuid() != 0)
      return false;
    std::string dir = makeTempDir("mntprobe");
    if (dir.empty())
      return false;
    pid_t pid = fork();
    if (pid == 0)
      _exit(enterPrivateMounts({{dir, rootHome()}}) ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    removeTree(dir);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }();
  return works;
}

// Runs `body` in a forked child and answers its exit status: 0 when every
// expectation held. Failures, and an exception that escapes, are printed on
// standard error, where the test's output shows them.
template <class Body>
int runInChild(Body body) {
  fflush(stdout);
  fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    int failed = 0;
    ::testing::TestPartResultArray results;
    {
      ::testing::ScopedFakeTestPartResultReporter reporter(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
      try {
        body();
      } catch (const plat::Exception& e) {
        fprintf(stderr, "uncaught %s: %s\n", e.typeName(), e.message());
        failed++;
      }
    }
    for (int i = 0; i < results.size(); i++) {
      const ::testing::TestPartResult& result = results.GetTestPartResult(i);
      if (result.failed()) {
        failed++;
        fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "?", result.line_number(),
                result.message());
      }
    }
    fflush(stderr);
    _exit(failed ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Reports a child that did not end with status 0.
template <class Label = const char*>
void expectChildOk(int status, const Label& label = "") {
  if (status != 0)
    ADD_FAILURE() << "the child ended with status " << status << " (" << label << ")";
}

}  // namespace product::testing
