// Watching child processes from the event loop: a monitor that reports one
// child's exit to its owner, and the background reaper that collects children
// nobody waits for. Both learn of exits through SIGCHLD.
#pragma once

#include "os/PidCleanup.h"
#include "os/SignalHandler.h"
#include "plat/Timer.h"

namespace os {

class ProcessMonitor : public SignalHandler::Callback, public plat::Timer::Callback {
public:
  class Callback {
  public:
    virtual ~Callback() = default;
    // exitStatus as exitStatusFromWait gives it.
    virtual void childExited(ProcessMonitor* monitor, int exitStatus) = 0;
  };

  // Registers for SIGCHLD and checks once from a 0 ms timer, so that a child
  // that ended before the registration is reported too.
  ProcessMonitor(int pid, Callback* cb, const char* name);
  // Waits for a child still held.
  ~ProcessMonitor() override;
  ProcessMonitor(const ProcessMonitor&) = delete;
  ProcessMonitor& operator=(const ProcessMonitor&) = delete;

  void handleSignal(int signal) override;
  bool handleTimeout(plat::Timer* timer) override;

  // Sends signal to the child; when that fails the error is logged and the
  // child is handed to the background reaper, with no report to the owner.
  void kill(int signal);

  int pid() const { return child_.pid(); }
  const char* name() const { return child_.name(); }

private:
  void check();

  PidCleanup child_;
  Callback* callback_;
  plat::Timer timer_;
};

// kill(pid, signal); throws plat::SystemException "kill(<pid>,<signal name>)".
void killProcess(int pid, int signal);

}  // namespace os
