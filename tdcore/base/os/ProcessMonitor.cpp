/*
 * Reaps children from the event loop, driven by SIGCHLD. A ProcessMonitor checks its one child on
 * each SIGCHLD and once from a 0 ms timer, and it reports a reaped child to its callback. A
 * PidManager singleton, built on first use, holds pids handed over through detachPid and reaps
 * those that have ended whenever SIGCHLD arrives or a pid is added. Both reap with non-blocking
 * waitpid on named pids only.
 */
#include "os/ProcessMonitor.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "io/FdManager.h"
#include "plat/Exception.h"
#include "plat/LogSrc.h"

namespace os {

namespace {

plat::LogSrc vlog("ProcessMonitor");

// Collects the children that nobody waits for: polls each listed pid on every
// SIGCHLD and whenever one is added.
class PidManager : public SignalHandler::Callback {
public:
  PidManager() { SignalHandler::instance()->setCallback(SIGCHLD, this, true); }
  ~PidManager() override { SignalHandler::instance()->setCallback(SIGCHLD, this, false); }

  void handleSignal(int) override { poll(); }

  void add(int pid) {
    pids_.push_back(pid);
    // Polls at once, so a child that ended before it was added is reaped without waiting for
    // another SIGCHLD.
    poll();
  }

  void poll() {
    for (size_t i = 0; i < pids_.size();) {
      int pid = pids_[i];
      int status = 0;
      int rv;
      do {
        rv = waitpid(pid, &status, WNOHANG);
      } while (rv < 0 && errno == EINTR);
      if (rv == 0) {
        i++;
        continue;
      }
      // A reaped child and a waitpid error both drop the pid, so a failing pid is not retried on
      // every signal; i stays where it is after the erase.
      if (rv > 0)
        logChildExit(pid, "<detached>", status);
      else
        vlog.error("waitpid(%lu) detached: %s", static_cast<unsigned long>(pid), strerror(errno));
      pids_.erase(pids_.begin() + static_cast<long>(i));
    }
  }

private:
  std::vector<int> pids_;
};

PidManager& pidManager() {
  // Created on first use; its constructor registers for SIGCHLD.
  static PidManager manager;
  return manager;
}

}  // namespace

void ensureBackgroundReaper() { pidManager(); }

void detachPid(int pid) {
  // Without a descriptor manager on this thread there is no loop to deliver SIGCHLD, so the pid is
  // left alone.
  if (pid <= 0 || !io::FdManager::current())
    return;
  pidManager().add(pid);
}

void killProcess(int pid, int signal) {
  PLAT_ASSERT(pid > 0);
  if (::kill(pid, signal) == 0)
    return;
  int err = errno;
  const char* name = SignalHandler::signalName(signal);
  char number[16];
  if (!name) {
    snprintf(number, sizeof number, "%d", signal);
    name = number;
  }
  throw plat::SystemExceptionFmt("kill(%ld,%s)", err, static_cast<long>(pid), name);
}

ProcessMonitor::ProcessMonitor(int pid, Callback* cb, const char* name)
    : child_(pid, name), callback_(cb), timer_(this) {
  SignalHandler::instance()->setCallback(SIGCHLD, this, true);
  timer_.start(0);
}

ProcessMonitor::~ProcessMonitor() {
  SignalHandler::instance()->setCallback(SIGCHLD, this, false);
  timer_.stop();
}

void ProcessMonitor::handleSignal(int) { check(); }

bool ProcessMonitor::handleTimeout(plat::Timer*) {
  check();
  return false;
}

void ProcessMonitor::check() {
  if (child_.pid() < 0)
    return;
  try {
    int status = 0;
    // Only a reaped child is reported; errors are logged rather than thrown because this runs from
    // signal and timer dispatch.
    if (child_.poll(&status, WNOHANG) && callback_)
      callback_->childExited(this, exitStatusFromWait(status));
  } catch (const plat::Exception& e) {
    vlog.error("%s", e.str());
  }
}

void ProcessMonitor::kill(int signal) {
  if (child_.pid() < 0)
    return;
  try {
    killProcess(child_.pid(), signal);
  } catch (const plat::Exception& e) {
    vlog.error("%s", e.str());
    // Dropping the callback and releasing the pid means no exit report and no blocking wait in
    // PidCleanup's destructor; the background reaper collects the child instead.
    callback_ = nullptr;
    detachPid(child_.release());
  }
}

}  // namespace os
