/*
 * Uses a non-blocking pipe to turn bytes written with kick() into a callback inside the loop. The
 * read end is registered with read interest on the thread's manager. When it is readable,
 * handleReadable passes the kicker's input stream to the callback.
 */
#include "io/FdKicker.h"

#include <unistd.h>

#include <algorithm>

#include "io/FdManager.h"
#include "os/SocketUtil.h"
#include "plat/Exception.h"
#include "rdr/Exceptions.h"
#include "rdr/FdInStream.h"

namespace io {

namespace {

constexpr int kDrainStep = 4096;

}  // namespace

FdKicker::FdKicker(FdKickerCallback* callback) : FdHandler(-1, true), callback(callback) {
  FdManager* fdMgr = FdManager::current();
  PLAT_ASSERT(fdMgr);
  int fds[2];
  pipeNoInherit(fds);
  fd = fds[0];
  writeFd = fds[1];
  // On failure the registration is undone and the write end is closed, so nothing stays
  // registered.
  try {
    os::setBlocking(fd, false);
    os::setBlocking(writeFd, false);
    in_ = std::make_unique<rdr::FdInStream>(fd);
    in_->timeoutMs = -1;
    in_->setNonBlocking(true);
    fdMgr->registerHandler(this, true);
    fdMgr->setInterest(this, true, false, false);
  } catch (...) {
    fdMgr->setInterest(this, false, false, false);
    fdMgr->registerHandler(this, false);
    in_.reset();
    close(writeFd);
    writeFd = -1;
    throw;  // the base closes the read end
  }
  manager = fdMgr;
}

// Unregisters only while the manager still exists; managerDestroyed clears the pointer when it
// goes first.
FdKicker::~FdKicker() {
  if (manager) {
    manager->setInterest(this, false, false, false);
    manager->registerHandler(this, false);
  }
  in_.reset();
  if (ownWriteFd && writeFd >= 0)
    close(writeFd);
}

ssize_t FdKicker::kick(rdr::u8 byte) { return write(writeFd, &byte, 1); }

rdr::InStream& FdKicker::inStream() { return *in_; }

// Each pass discards up to 4096 bytes and sets a checkpoint. The loop ends once nothing is
// buffered and a check without waiting finds no byte.
void FdKicker::drain() {
  while (true) {
    if (in_->nUnread() == 0 && !in_->check(false, 1))
      break;
    in_->skip(std::min(in_->nUnread(), kDrainStep));
    in_->setCheckpoint();
  }
}

void FdKicker::handleReadable() {
  // The checkpoint is set on every exit, also on an exception, so the bytes the callback consumed
  // are not read again.
  struct Release {
    rdr::FdInStream& in;
    ~Release() { in.setCheckpoint(); }
  } release{*in_};
  try {
    callback->kicked(*this, *in_);
  } catch (const rdr::BlockException&) {
    // the pipe holds no further byte
  }
}

}  // namespace io
