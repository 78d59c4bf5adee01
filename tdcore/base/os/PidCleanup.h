// Reaping one child process: blocking, polling, or waiting with a time limit.
#pragma once

#include <sys/types.h>

#include "plat/String.h"

namespace os {

// The exit status as callers see it: the exit code when the child exited,
// minus the signal number when a signal ended it, -1 when it is only stopped.
int exitStatusFromWait(int waitStatus);

// Holds one child until it is reaped; the destructor waits for a child still
// held. Every waitpid names this child's pid only.
class PidCleanup {
public:
  PidCleanup() = default;
  PidCleanup(int pid, const char* name);
  ~PidCleanup();
  PidCleanup(const PidCleanup&) = delete;
  PidCleanup& operator=(const PidCleanup&) = delete;

  // Takes over pid and name (any child held before is forgotten, not waited for).
  void set(int pid, const char* name);
  // Gives up the child without waiting; returns its pid (-1 when none).
  int release();

  // waitpid(pid, status, options), repeated on EINTR. True when the child was
  // reaped (pid becomes -1), false without a child or while it runs (WNOHANG).
  // A failure clears pid and throws plat::SystemException "waitpid".
  bool poll(int* status, int options);
  // Negative: until the child ends; 0: one poll; positive: polls at intervals
  // of min(max(timeoutMs / 10, 50), 1000) ms, a SIGCHLD cutting a sleep short.
  bool waitFor(int* status, int timeoutMs);

  int pid() const { return pid_; }
  const char* name() const { return name_.get(); }

private:
  int pid_ = -1;
  plat::String name_;
};

// Logs the end of a child on the "ProcessMonitor" source when a signal ended it
// or its exit code is not 0.
void logChildExit(int pid, const char* name, int waitStatus);

// Hands pid to the background reaper, on a thread with a descriptor manager;
// elsewhere nothing happens.
void detachPid(int pid);
// Creates the background reaper (with its SIGCHLD registration) on first use.
void ensureBackgroundReaper();

}  // namespace os
