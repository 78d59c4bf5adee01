// os::LaunchWithNamedPipe: launches a program through the elevation command
// and receives its connection over the launch pipe, since an elevated child
// cannot inherit a socket pair. Synchronously (launchAndWait) or, from the
// loop's timers, handing the connection to a result callback.
#pragma once

#include <memory>

#include "io/Io.h"
#include "os/LaunchPipeListener.h"
#include "os/LaunchProcess.h"
#include "os/LaunchWithPipe.h"
#include "plat/Timer.h"

namespace os {

class LaunchWithNamedPipe : public plat::Timer::Callback, public LaunchWithPipeCallback {
public:
  // The child waits this long for the elevated program to connect once the
  // elevation program has ended successfully.
  static constexpr int kConnectGraceMs = 5000;
  static constexpr int kPollMs = 100;

  // cfg belongs to the caller and must outlive this object.
  explicit LaunchWithNamedPipe(LaunchProcess::Config* cfg);
  ~LaunchWithNamedPipe() override;
  LaunchWithNamedPipe(const LaunchWithNamedPipe&) = delete;
  LaunchWithNamedPipe& operator=(const LaunchWithNamedPipe&) = delete;

  // Opens the launch pipe (with async, connections arrive from the loop) and
  // starts the elevation program; whether it was started.
  bool start(bool async);
  // start(false), then waits for the child's connection. Throws
  // os::ElevateCancelled, and os::LaunchFailed "Launch failed: elevate prog
  // failed with status %d for %s" or "Launch failed: timed out waiting for %s".
  io::IoOwner launchAndWait();

  // start(true), then polls the launch from the loop's timers; the result
  // (the connection, or none when the launch failed) goes to cb.
  void startAsync(LaunchWithPipeCallback* cb);

  // The child connected (from the launch pipe).
  void launchComplete(io::IoOwner& io) override;
  bool handleTimeout(plat::Timer* timer) override;

private:
  LaunchProcess::Config* cfg_;
  LaunchWithPipeCallback* resultCallback_ = nullptr;
  std::unique_ptr<LaunchPipeListener> lpl_;
  std::unique_ptr<LaunchProcess> process_;
  io::IoOwner io_;
  plat::Timer timer_{this};
};

}  // namespace os
