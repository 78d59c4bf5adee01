// Shared helpers of the tests that run real child processes: temporary
// folders, small scripts, file contents, shell commands, the stand-in
// server fixture, the main thread's descriptor manager, runtime folders of
// the test process's own, and the error number of a failed system call.
#pragma once

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "io/FdManager.h"
#include "os/AppInfo.h"
#include "os/AppLoop.h"
#include "os/LaunchProcess.h"
#include "plat/Exception.h"

namespace testutil {

// The main thread's descriptor manager, for the tests that run the loop on
// that thread. It lives as long as the process: once any test has made it, a
// second manager on the thread can only be a nested one. The signal
// self-pipe (SIGCHLD of the child monitors and the background reaper) is
// served by it, so tests of child exits and signals run this loop. Also
// right in a forked child, which inherits the parent's manager if there was
// one.
inline io::FdSelectManager& mainLoopManager() { return os::AppLoopImpl::manager(); }

// Runtime folders (/tmp/.<component>-<owner>) that are this test process's
// own: the component is prefix and the process id, made the application's
// (named app) with os::setAppInfo; the folders go with the object.
class OwnRuntimeDirs {
public:
  OwnRuntimeDirs(const char* app, const char* prefix) : component_(prefix + std::to_string(getpid())) {
    os::setAppInfo(app, "co", component_.c_str(), nullptr, nullptr);
  }
  ~OwnRuntimeDirs() {
    std::string cmd = "rm -rf /tmp/." + component_ + "-*";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  OwnRuntimeDirs(const OwnRuntimeDirs&) = delete;
  OwnRuntimeDirs& operator=(const OwnRuntimeDirs&) = delete;

  const std::string& component() const { return component_; }
  std::string dirOf(const std::string& owner) const { return "/tmp/." + component_ + "-" + owner; }

private:
  std::string component_;
};

// A folder under /tmp removed with its contents at the end of the test.
class TempDir {
public:
  TempDir() {
    char tmpl[] = "/tmp/td-procs-XXXXXX";
    char* made = mkdtemp(tmpl);
    // Without a folder of its own the test could only work (and clean up)
    // in a shared one: stop here instead.
    if (!made) {
      perror("mkdtemp");
      std::abort();
    }
    path_ = made;
  }
  ~TempDir() {
    std::string cmd = "rm -rf '" + path_ + "'";
    if (system(cmd.c_str()) != 0)
      ADD_FAILURE() << "could not remove " << path_;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void writeFile(const std::string& path, const std::string& text, mode_t mode = 0644) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
  }
  chmod(path.c_str(), mode);
}

// A POSIX sh script in dir, executable.
inline std::string writeScript(const TempDir& dir, const std::string& name, const std::string& body) {
  std::string path = dir.file(name);
  writeFile(path, "#!/bin/sh\n" + body + "\n", 0755);
  return path;
}

// Runs script with /bin/sh -c, at detach level dl.
inline os::LaunchProcess::Config shell(const std::string& script, int dl = 0) {
  os::LaunchProcess::Config cfg;
  cfg.args = {"/bin/sh", "-c", script};
  cfg.dl = dl;
  return cfg;
}

// Waits up to timeoutMs for path to exist.
inline bool waitForFile(const std::string& path, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    if (access(path.c_str(), F_OK) == 0)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return access(path.c_str(), F_OK) == 0;
}

// The test's own watchdog: after delayMs, kills with SIGKILL the process whose
// id the child wrote to pidFile.
class Watchdog {
public:
  Watchdog(std::string pidFile, int delayMs)
      : thread_([this, pidFile = std::move(pidFile), delayMs] {
          for (int waited = 0; waited < delayMs && !stop_; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          if (stop_)
            return;
          int pid = atoi(readFile(pidFile).c_str());
          if (pid > 0) {
            fired_ = true;
            kill(pid, SIGKILL);
          }
        }) {}
  ~Watchdog() {
    stop_ = true;
    thread_.join();
  }
  bool fired() const { return fired_; }

private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> fired_{false};
  std::thread thread_;
};

// The error number of the plat::SystemException that fn throws (its message
// into *message when given), or 0 when it throws none.
inline int systemErrorOf(const std::function<void()>& fn, std::string* message = nullptr) {
  try {
    fn();
  } catch (const plat::SystemException& e) {
    if (message)
      *message = e.message();
    return e.error();
  }
  return 0;
}

// The stand-in server script (see tests/standin-server.sh).
inline std::string standInServer() { return std::string(TD_TEST_SOURCE_DIR) + "/standin-server.sh"; }

// Waits for a child (retrying after signals) and returns its raw status, or
// -1 when waitpid fails.
inline int waitStatus(pid_t pid) {
  int status = 0;
  pid_t reaped;
  do {
    reaped = waitpid(pid, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  return reaped == pid ? status : -1;
}

// Runs fn in a forked child and returns its exit code (-1 when it did not exit).
template <typename F>
int inChild(F fn) {
  pid_t pid = fork();
  if (pid == 0)
    _exit(fn());
  int status = waitStatus(pid);
  return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In a forked child: drops to uid and gid 65534, then runs fn.
template <typename F>
int asNobody(F fn) {
  return inChild([&] {
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
      return 99;
    return fn();
  });
}

}  // namespace testutil
