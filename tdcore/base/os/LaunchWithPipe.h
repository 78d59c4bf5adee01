// Running a child whose standard input and output are the two directions of
// one socket pair, with the parent's end handed over as an io::Io: reading a
// child's whole output, feeding it input, or receiving the connection from the
// event loop.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "io/Io.h"
#include "os/LaunchProcess.h"
#include "plat/String.h"
#include "plat/Timer.h"

namespace rdr {
class OutStream;
}

namespace os {

class LaunchWithNamedPipe;

class LaunchWithPipeCallback {
public:
  virtual ~LaunchWithPipeCallback() = default;
  // Receives the connected io (or an empty holder); whatever is left in the
  // holder is shut down after the call.
  virtual void launchComplete(io::IoOwner& io) = 0;
};

class LaunchWithPipe : public plat::Timer::Callback {
public:
  // A detach level of 0 is raised to 1: nobody waits for the child, so it
  // goes to the background reaper. A launch that asks for elevation as
  // non-root goes through the elevation command and the launch pipe
  // (os::LaunchWithNamedPipe).
  explicit LaunchWithPipe(const LaunchProcess::Config& cfg);
  ~LaunchWithPipe() override;
  LaunchWithPipe(const LaunchWithPipe&) = delete;
  LaunchWithPipe& operator=(const LaunchWithPipe&) = delete;

  // Launches the child with cfg.pipeFds joined to one socket (and, unless
  // stdioPipe, the first of them appended as an argument, then argsAfterFd);
  // returns the parent's end. Throws what the launch throws.
  io::IoOwner start();
  // start(), then copies everything the child writes to out until it closes
  // its end. A read error other than the end of the output is thrown, never
  // passed off as the whole output; a full sink ends the copy.
  void readAllOutput(rdr::OutStream& out);
  // The whole output as text; with stripTrailingNewline one final '\n' is
  // dropped.
  plat::String readOutput(bool stripTrailingNewline);
  // start(), writes data to the child's standard input while draining its
  // output (so that neither side can block the other), closes the write
  // direction, then discards the output until the child closes its end. A
  // child that stops reading or exits ends the write quietly.
  void runWithInput(int len, const uint8_t* data);
  // start() now; the io reaches cb->launchComplete from the event loop. The
  // child goes to the background reaper at once.
  void startAsync(LaunchWithPipeCallback* cb);

  // How the child of the last start() ended, as exitStatusFromWait gives it
  // (the exit code, or minus the number of the signal that ended it): waits
  // up to timeoutMs for it (negative: without limit). Meant for after its
  // output has ended. Null while it still runs at the limit (it then goes to
  // the background reaper with the launcher), and when there is no child to
  // ask about (none started, an elevated launch, asked already, reaped
  // elsewhere).
  std::optional<int> waitForChild(int timeoutMs);

  bool handleTimeout(plat::Timer* timer) override;

  const LaunchProcess::Config& config() const { return cfg_; }

  // The copy loop of readAllOutput over an io that is already connected.
  static void copyAllInput(io::Io& io, rdr::OutStream& out);

private:
  bool elevated() const;

  LaunchProcess::Config cfg_;
  std::unique_ptr<LaunchWithNamedPipe> namedPipe_;
  // The child of the last non-elevated start(), held until its end is asked
  // for; with the launcher (or the next start) it goes to the background
  // reaper.
  std::unique_ptr<LaunchProcess> process_;
  LaunchWithPipeCallback* callback_ = nullptr;
  plat::Timer timer_{this};
  io::IoOwner timerDeferredIo_;
};

}  // namespace os
