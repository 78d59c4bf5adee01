/*
 * Runs the process's main loop with a body that knows X. The body borrows the os loop's select
 * manager and opens a display manager unless setNoDisplay() ran first. On each pass it dispatches
 * the queued X events, then blocks in processEvents(-1). getImpl() reaches the body through the
 * installed os loop.
 */
#include "ui/AppLoop.h"

#include "io/FdManager.h"
#include "plat/Exception.h"
#include "tx/TXDisplay.h"
#include "tx/TXEvent.h"
#include "ui/TXDisplayManager.h"

namespace ui {

namespace {

bool noDisplay = false;

}  // namespace

AppLoopImpl::AppLoopImpl() : manager_(&os::AppLoopImpl::manager()) {
  if (!noDisplay)
    createDisplayManager();
}

AppLoopImpl::~AppLoopImpl() = default;

void AppLoopImpl::setNoDisplay() { noDisplay = true; }

void AppLoopImpl::createDisplayManager() {
  auto manager = std::make_unique<tx::TXDisplayManager>();
  manager->open();
  displayManager_ = std::move(manager);
}

void AppLoopImpl::drainXEvents() {
  os::AppLoop* loop = os::AppLoop::instance();
  // XPending flushes the output buffer and returns the number of queued events, so draining stops
  // on an empty queue instead of blocking in XNextEvent.
  while (!loop->quitRequested() && XPending(tx::display)) {
    XEvent event;
    XNextEvent(tx::display, &event);
    tx::handleXEvent(&event);
  }
}

void AppLoopImpl::run() {
  os::AppLoop* loop = os::AppLoop::instance();
  while (true) {
    if (loop->quitRequested())
      return;
    if (tx::display && displayManager_)
      drainXEvents();
    // A handler may have asked to quit from inside a nested loop, whose
    // wake-up timer went with that loop's timer manager: do not wait.
    if (loop->quitRequested())
      return;
    manager_->processEvents(-1);
  }
}

AppLoop::AppLoop() : AppLoop(new AppLoopImpl()) {}

// impl_ keeps a typed copy of the pointer that the base class now owns.
AppLoop::AppLoop(AppLoopImpl* impl) : os::AppLoop(std::unique_ptr<os::AppLoop::Impl>(impl)), impl_(impl) {}

AppLoopImpl* AppLoop::getImpl() {
  auto* loop = dynamic_cast<AppLoop*>(os::AppLoop::instance());
  AppLoopImpl* impl = loop ? loop->impl_ : nullptr;
  PLAT_ASSERT_MSG(impl, "%s is null", "ui::AppLoopImpl");
  return impl;
}

}  // namespace ui
