/*
 * Starts the elevation program with a launch-pipe listener open, then waits for the elevated child
 * to connect back, either by polling in launchAndWait or from timer callbacks. The elevation
 * program's exit status decides between failure and a grace period. After that, the listener's
 * connection, or none, is returned or handed to the result callback.
 */
#include "os/LaunchWithNamedPipe.h"

#include "loc/Localize.h"
#include "os/Elevate.h"
#include "os/OsCatalogue.h"
#include "plat/Exception.h"
#include "plat/LogSrc.h"
#include "plat/Time.h"

namespace os {

namespace {

plat::LogSrc vlog("LaunchWithNamedPipe");

int64_t nowMs() { return plat::getMonotonicTime() / plat::kTicksPerMs; }

}  // namespace

LaunchWithNamedPipe::LaunchWithNamedPipe(LaunchProcess::Config* cfg) : cfg_(cfg) {}

LaunchWithNamedPipe::~LaunchWithNamedPipe() {
  timer_.stop();
  io_.reset();
  process_.reset();
  lpl_.reset();
}

bool LaunchWithNamedPipe::start(bool async) {
  PLAT_ASSERT(!lpl_ && !io_);
  lpl_ = std::make_unique<LaunchPipeListener>(*cfg_, async ? this : nullptr);
  LaunchProcess::Config launchCfg = *cfg_;
  launchCfg.childHook = nullptr;
  // The elevation program is watched until it ends; a detached launch is
  // detached by the elevated child itself ("-fork").
  if (launchCfg.dl == 2)
    launchCfg.dl = 1;
  process_ = std::make_unique<LaunchProcess>(launchCfg);
  return process_->launch();
}

io::IoOwner LaunchWithNamedPipe::launchAndWait() {
  if (!start(false)) {
    registerTranslations();
    throw ElevateCancelled(LOC_TR("os_launchwithpipe_elevate_cancelled"));
  }
  PLAT_ASSERT(cfg_->elevate);
  // Stays negative until the elevation program has exited with status 0; from then on it is the
  // time by which the connection must arrive.
  int64_t deadline = -1;
  for (;;) {
    if (lpl_->listener().waitReadable(kPollMs)) {
      io::IoOwner io = lpl_->acceptNow();
      process_.reset();
      lpl_.reset();
      return io;
    }
    if (deadline < 0) {
      int status = 0;
      // A zero timeout only checks whether the elevation program has ended; the loop's waiting is
      // done by waitReadable's kPollMs.
      if (process_->wait(&status, 0)) {
        if (status != 0)
          throw LaunchFailed("Launch failed: elevate prog failed with status %d for %s", status, cfg_->programName());
        // The elevated program may still be starting.
        deadline = nowMs() + kConnectGraceMs;
      }
    } else if (nowMs() > deadline) {
      throw LaunchFailed("Launch failed: timed out waiting for %s", cfg_->programName());
    }
  }
}

void LaunchWithNamedPipe::startAsync(LaunchWithPipeCallback* cb) {
  resultCallback_ = cb;
  bool started = start(true);
  // When the launch did not start, a zero timer makes handleTimeout report the failure, with an
  // empty connection, at once.
  timer_.start(started ? kPollMs : 0);
}

void LaunchWithNamedPipe::launchComplete(io::IoOwner& io) {
  io_ = std::move(io);
  process_.reset();
  // The listener is inside its own accept call: it stops accepting now and
  // goes from the timer.
  if (lpl_)
    lpl_->stopAccepting();
  timer_.start(0);
}

bool LaunchWithNamedPipe::handleTimeout(plat::Timer*) {
  try {
    // This runs on each poll until the elevation program ends. When the grace timer expires,
    // process_ is already gone, so this block is skipped and whatever io_ holds is reported.
    if (!io_ && process_) {
      int status = 0;
      if (!process_->wait(&status, 0))
        return true;  // still running: poll again
      process_.reset();
      if (status == 0) {
        timer_.start(kConnectGraceMs);
        return false;
      }
      vlog.error("Launch failed: elevate prog failed with status %d for %s", status, cfg_->programName());
    }
  } catch (const plat::Exception& e) {
    vlog.error("handleTimeout error: %s", e.str());
    process_.reset();
  }
  // Every path that reaches here ends the launch: the listener is dropped and io_, which may be
  // empty, is handed on.
  lpl_.reset();
  io::IoOwner io = std::move(io_);
  if (resultCallback_)
    resultCallback_->launchComplete(io);
  return false;
}

}  // namespace os
