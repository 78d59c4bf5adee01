/*
 * Accepts connections from a listening descriptor for the thread's FdManager. setAcceptor
 * registers or unregisters the listener and switches the descriptor between non-blocking and
 * blocking. setListening and setOtherHandler choose which events the manager watches for. Each
 * readable event accepts one connection through acceptIo, marks it "incoming" and hands it to the
 * acceptor. A pause-timer expiry turns listening back on while an acceptor is attached.
 */
#include "io/Listener.h"

#include "io/FdManager.h"
#include "os/SocketUtil.h"
#include "plat/Exception.h"
#include "rdr/FdInStream.h"

namespace io {

FdListener::FdListener(int fd) : FdHandler(fd, true) { os::ensureProcessForFds(); }

FdListener::~FdListener() {
  setAcceptor(nullptr);
  pauseTimer_.stop();
}

void FdListener::setAcceptor(IoAcceptor* acceptor) {
  // Detaching when nothing is attached needs no manager, so the destructor (and a listener whose
  // manager is gone) returns here instead of reaching the assertion below.
  if (!acceptor && !acceptor_)
    return;
  if (!manager_) {
    FdManager* fdMgr = FdManager::current();
    PLAT_ASSERT(fdMgr);
    manager_ = fdMgr;
  }
  acceptor_ = acceptor;
  // The handler stays registered only while an acceptor is attached; null unregisters it.
  manager_->registerHandler(this, acceptor != nullptr);
  setListening(acceptor != nullptr);
  if (!acceptor) {
    // Forgotten on detach, so the next attach picks up whatever manager is current on that thread
    // then.
    manager_ = nullptr;
    pauseTimer_.stop();
  }
  if (fd >= 0) {
    try {
      os::setBlocking(fd, acceptor == nullptr);
    } catch (const plat::Exception&) {
      // a listener that stays blocking still accepts, one wait at a time
    }
  }
}

void FdListener::setListening(bool listening) {
  listening_ = listening;
  if (!manager_)
    return;
  // The fifth event kind is watched only while both an acceptor and an other-handler are set.
  manager_->setInterest(this, false, false, false, listening, acceptor_ && otherHandler_);
  if (listening)
    manager_->markReadable(this);
}

bool FdListener::setOtherHandler(OtherHandler* handler) {
  FdManager* fdMgr = manager_;
  PLAT_ASSERT(fdMgr);
  otherHandler_ = handler;
  // Uses the stored listening state, so the fourth interest stays as setListening left it.
  return manager_->setInterest(this, false, false, false, listening_, handler != nullptr);
}

bool FdListener::waitReadable(int timeoutMs) { return rdr::selectFd(fd, timeoutMs, true, false); }

void FdListener::handleReadable() {
  IoOwner io = acceptIo();
  if (!io)
    return;
  io->flags.insert("incoming");
  if (acceptor_)
    acceptor_->ioAccept(std::move(io));
}

void FdListener::handleOther() {
  if (otherHandler_)
    otherHandler_->handleOther(*this);
}

void FdListener::managerDestroyed() {
  // With both pointers cleared, the destructor's setAcceptor(nullptr) returns early rather than
  // touching the destroyed manager.
  acceptor_ = nullptr;
  manager_ = nullptr;
  pauseTimer_.stop();
}

bool FdListener::handleTimeout(plat::Timer*) {
  setListening(acceptor_ != nullptr);
  return false;
}

}  // namespace io
