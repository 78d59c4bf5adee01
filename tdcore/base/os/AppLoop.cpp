/*
 * The process's single main loop object: the constructor registers the instance that the static
 * quit() and instance() reach, and run() loops until quit() sets quitRequested_. With no Impl
 * given, run() drives the shared FdSelectManager directly. A replacement Impl runs its own loop,
 * and quit() calls its wake() so that a blocked wait notices the request.
 */
#include "os/AppLoop.h"

#include "io/FdManager.h"
#include "plat/Exception.h"
#include "plat/LogSrc.h"

namespace os {

namespace {

AppLoop* inst = nullptr;

}  // namespace

AppLoop::AppLoop(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  // Only one AppLoop may exist at a time, because the static quit() reaches it through inst.
  PLAT_ASSERT(!inst);
  inst = this;
  if (!impl_) {
    impl_ = std::make_unique<AppLoopImpl>();
    defaultImpl_ = true;
  }
}

AppLoop::~AppLoop() {
  impl_.reset();
  inst = nullptr;
}

AppLoop* AppLoop::instance() {
  PLAT_ASSERT(inst);
  return inst;
}

void AppLoop::quit(int exitCode) {
  PLAT_ASSERT(inst);
  inst->exitCode_ = exitCode;
  inst->quitRequested_ = true;
  // Without the wake, processEvents(-1) could keep waiting after the flag is set.
  inst->impl_->wake();
}

int AppLoop::run() {
  plat::logStartupComplete();
  PLAT_ASSERT(!isRunning_);
  // A quit() issued before run() makes run() return exitCode_ at once, and the request is cleared
  // for the next run.
  if (!quitRequested_) {
    isRunning_ = true;
    try {
      if (defaultImpl_) {
        io::FdSelectManager& manager = AppLoopImpl::manager();
        while (true) {
          PLAT_ASSERT(inst);
          if (inst->quitRequested_)
            break;
          manager.processEvents(-1);
        }
      } else {
        impl_->run();
      }
    } catch (...) {
      // isRunning_ is reset before rethrowing, so run() may be called again after a failure.
      isRunning_ = false;
      throw;
    }
  }
  quitRequested_ = false;
  isRunning_ = false;
  return exitCode_;
}

AppLoopImpl::AppLoopImpl() : manager_(&manager()) {}

io::FdSelectManager& AppLoopImpl::manager() {
  // One manager is shared by every AppLoopImpl and by run()'s default path.
  static io::FdSelectManager selectManager(false);
  return selectManager;
}

void AppLoopImpl::run() {
  while (!AppLoop::instance()->quitRequested())
    manager_->processEvents(-1);
}

void AppLoopImpl::wake() { manager_->wakeTimer().start(0); }

}  // namespace os
