/*
 * Reaps one child with waitpid on its own pid. poll is the one place that calls waitpid: it clears
 * the held pid once the child is reaped or waitpid fails, and it logs abnormal ends. waitFor
 * builds timed waits from non-blocking polls separated by short select sleeps, and the destructor
 * does a last blocking poll. exitStatusFromWait converts a wait status into the form callers see.
 */
#include "os/PidCleanup.h"

#include <sys/select.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "io/FdManager.h"
#include "os/SignalHandler.h"
#include "plat/Exception.h"
#include "plat/LogSrc.h"
#include "plat/Time.h"

namespace os {

namespace {

plat::LogSrc vlog("ProcessMonitor");

// Monotonic-time ticks in one millisecond; used to turn timeoutMs into ticks and the time left
// back into whole milliseconds.
constexpr int64_t kTicksPerMs = 10000;


}  // namespace

// Exit code 3 gives 3, a death by signal 9 gives -9, and a stopped or continued status falls
// through to -1.
int exitStatusFromWait(int waitStatus) {
  if (WIFEXITED(waitStatus))
    return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus))
    return -WTERMSIG(waitStatus);
  return -1;
}

void logChildExit(int pid, const char* name, int waitStatus) {
  if (WIFSIGNALED(waitStatus)) {
    int sig = WTERMSIG(waitStatus);
    const char* sigName = SignalHandler::signalName(sig);
    char number[16];
    if (!sigName) {
      snprintf(number, sizeof number, "%d", sig);
      sigName = number;
    }
    vlog.debug("child %lu (%s) exited with %s %s", static_cast<unsigned long>(pid), name ? name : "<unknown>",
               "signal", sigName);
  } else if (WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) != 0) {
    char code[16];
    snprintf(code, sizeof code, "%d", WEXITSTATUS(waitStatus));
    vlog.debug("child %lu (%s) exited with %s %s", static_cast<unsigned long>(pid), name ? name : "<unknown>",
               "status", code);
  }
}

PidCleanup::PidCleanup(int pid, const char* name) : pid_(pid), name_(plat::String::copy(name)) {}

PidCleanup::~PidCleanup() {
  if (pid_ < 0)
    return;
  try {
    int status = 0;
    // A blocking wait; errors are only logged because a destructor must not throw.
    poll(&status, 0);
  } catch (const plat::Exception& e) {
    vlog.error("~PidCleanup: %s", e.str());
  }
}

void PidCleanup::set(int pid, const char* name) {
  pid_ = pid;
  name_ = plat::String::copy(name);
}

int PidCleanup::release() {
  int pid = pid_;
  pid_ = -1;
  return pid;
}

bool PidCleanup::poll(int* status, int options) {
  if (pid_ < 0)
    return false;
  int local = 0;
  if (!status)
    status = &local;
  int rv;
  do {
    rv = waitpid(pid_, status, options);
  } while (rv < 0 && errno == EINTR);
  if (rv < 0) {
    int err = errno;
    // The pid is dropped before the throw, so the destructor does not wait on it again.
    pid_ = -1;
    throw plat::SystemException("waitpid", err);
  }
  if (rv == 0)
    return false;
  logChildExit(pid_, name_.get(), *status);
  pid_ = -1;
  return true;
}

bool PidCleanup::waitFor(int* status, int timeoutMs) {
  if (timeoutMs < 0)
    return poll(status, 0);
  if (timeoutMs == 0)
    return poll(status, WNOHANG);
  int64_t start = plat::getMonotonicTime();
  int interval = 0;
  for (bool first = true;; first = false) {
    // Installing the SIGCHLD handler lets a child's exit cut the select sleep below short with
    // EINTR.
    if (io::FdManager::current())
      ensureBackgroundReaper();
    if (!first) {
      timeval tv{interval / 1000, (interval % 1000) * 1000};
      if (select(0, nullptr, nullptr, nullptr, &tv) < 0 && errno != EINTR)
        throw plat::SystemException("select", errno);
    }
    if (pid_ >= 0 && poll(status, WNOHANG))
      return true;
    int64_t now = plat::getMonotonicTime();
    // Rounds the time left up to whole milliseconds. With a 300 ms limit and 250.01 ms gone, 49.99
    // ms remain and this gives 50.
    int64_t remaining = (timeoutMs * kTicksPerMs + start + kTicksPerMs - 1 - now) / kTicksPerMs;
    if (remaining < 0)
      remaining = 0;
    if (remaining > INT_MAX)
      remaining = INT_MAX;
    // timeoutMs 300 sleeps 50 ms at a time, 5000 sleeps 500 and 20000 is capped at 1000. A sleep
    // never runs past the deadline, and 0 ms left ends the wait with the child unreaped.
    interval = std::min({std::max(timeoutMs / 10, 50), 1000, static_cast<int>(remaining)});
    if (interval == 0)
      return false;
  }
}

}  // namespace os
