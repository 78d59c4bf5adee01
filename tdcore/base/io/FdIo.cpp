/*
 * Wraps one descriptor as an Io whose owned FdInStream and FdOutStream back the public in and out
 * pointers. Once a handler is attached, the object registers with the thread's FdManager, passes
 * it the wanted read and write interest, and turns the manager's readable and writable calls into
 * IoHandler calls. The output stream reports blocking and write shutdowns back through its
 * callback, which raises write interest and starts the flush timer. State runs from 0 (open) to 1
 * (write side shut down) to 2 (shutting down). shutdown() finishes at the shutdown timer, or at
 * once when there is no manager, and either way the object deletes itself.
 */
#include "io/FdIo.h"

#include <sys/socket.h>

#include <cerrno>
#include <climits>
#include <string>

#include "io/FdManager.h"
#include "os/SocketUtil.h"
#include "plat/ConfigParameter.h"
#include "plat/Exception.h"
#include "plat/LogSrc.h"
#include "rdr/Exceptions.h"

namespace io {

namespace {

plat::LogSrc vlog("FdIo");

// Read on each blocked report, so a changed value applies from the next block; the range keeps it
// non-negative.
plat::IntParameter lazyFlushTimeout(
    "LazyFlushTimeout",
    "Maximum number of seconds for which attempts should be made to flush data to an unresponsive client "
    "(maximum 49 days)",
    60, true, nullptr, 0, 2147483647);

const char* boolText(bool b) { return b ? "true" : "false"; }

}  // namespace

// Converts seconds to milliseconds and clamps the result. For example, 60 gives 60000, anything
// above INT_MAX/1000 (2147483) gives INT_MAX, and a negative value gives 0.
int FdIo::lazyFlushMs(int seconds) {
  if (seconds > INT_MAX / 1000)
    return INT_MAX;
  return seconds < 0 ? 0 : seconds * 1000;
}

// The base starts with fd -1 so that setFd's assertion holds. A negative fd leaves the object
// without descriptor and streams until setFd is called.
FdIo::FdIo(int fd, bool ownFd, bool connectPending, int inTimeoutMs, int outTimeoutMs, bool nonBlocking)
    : FdHandler(-1, ownFd), connectPending(connectPending) {
  os::ensureProcessForFds();
  if (fd >= 0)
    setFd(fd, ownFd, inTimeoutMs, outTimeoutMs, nonBlocking);
}

FdIo::~FdIo() {
  // Detaching first unregisters the object, drops its interest and clears the streams'
  // non-blocking and lazy modes while the streams still exist.
  setHandler(nullptr, false);
  // Still reached when no handler was attached but a manager was kept, so the manager holds no
  // pointer to this object afterwards.
  if (manager) {
    manager->setInterest(this, false, false, false);
    manager->registerHandler(this, false);
    manager = nullptr;
  }
  // Cleared before the reset, so the output stream's destruction has no way back into this object
  // through the callback.
  if (out_)
    out_->callback = nullptr;
  in_.reset();
  out_.reset();
  flushTimer.stop();
  shutdownTimer.stop();
  // the FdHandler base closes the descriptor when owned
}

// The Io's public in and out pointers point into the streams owned here. They stay valid only
// while this object lives.
void FdIo::setFd(int newFd, bool own, int inTimeoutMs, int outTimeoutMs, bool nonBlocking) {
  PLAT_ASSERT(fd < 0);
  fd = newFd;
  ownFd = own;
  in_ = std::make_unique<rdr::FdInStream>(fd);
  in_->timeoutMs = inTimeoutMs;
  in = in_.get();
  out_ = std::make_unique<rdr::FdOutStream>(fd);
  out_->setWriteTimeoutMs(outTimeoutMs);
  // Blocking and write-shutdown reports of the output stream arrive in outputBlocked and
  // writeShutdown.
  out_->callback = this;
  out = out_.get();
  if (nonBlocking)
    os::setBlocking(fd, false);
}

// Without a manager the wanted interest is only stored.
void FdIo::passInterest() {
  if (manager)
    manager->setInterest(this, readWanted, writeWanted, false);
}

void FdIo::setInterest(bool read, bool write) {
  // An unchanged pair makes no manager call.
  if (read == readWanted && write == writeWanted)
    return;
  readWanted = read;
  writeWanted = write;
  passInterest();
}

void FdIo::setHandler(IoHandler* newHandler, bool read) {
  // Detaching twice is a no-op and does not need a manager.
  if (!newHandler && !handler)
    return;
  handler = newHandler;
  // The first attach binds the object to the thread's current manager, which must exist.
  if (!manager) {
    FdManager* fdMgr = FdManager::current();
    PLAT_ASSERT(fdMgr);
    manager = fdMgr;
  }
  manager->registerHandler(this, handler != nullptr);
  // During a shutdown the interest stays off, whatever the handler wants.
  if (state != 2) {
    bool wantRead = handler ? read : false;
    // Write interest is only wanted while a connection is pending: the first writability ends
    // connectPending in handleWritable.
    bool wantWrite = handler ? connectPending : false;
    setInterest(wantRead, wantWrite);
  }
  // A detached object forgets its manager, so a later shutdown() deletes it at once.
  if (!handler) {
    flushTimer.stop();
    manager = nullptr;
  } else {
    bool skipWritable = false;
    // Input already buffered, or a time-out already recorded, would never be reported by select(),
    // because the descriptor itself may hold nothing more.
    if (read && (in_->nUnread() > 0 || in_->timedOut)) {
      // Data already buffered: the handler hears of it in the next pass.
      manager->markReadable(this);
      // markReadable already wakes the loop, so with a connection pending nothing else is needed.
      skipWritable = connectPending;
    }
    if (!skipWritable) {
      // An open connection tells the new handler ioWritable on the next pass, and the wake timer
      // makes that pass come at once.
      if (!connectPending)
        manager->markWritable(this, true);
      manager->wakeTimer().start(0);
    }
  }
  // The streams are non-blocking and lazy only while a handler is attached.
  in_->setNonBlocking(handler != nullptr);
  // A failure in setLazy is logged, not thrown, so a detach (also from the destructor) still
  // completes.
  try {
    out_->setLazy(handler != nullptr);
  } catch (const plat::Exception& e) {
    vlog.error("setHandler: %s", plat::Exception::describe(e).c_str());
  }
}

// Ignored without a manager and during a shutdown.
void FdIo::markReadable() {
  if (manager && state != 2)
    manager->markReadable(this);
}

// Built on first use and cached. For example, fd 7 gives "<fd7>".
const char* FdIo::getName() {
  if (name.empty())
    name = "<fd" + std::to_string(fd) + ">";
  return name.c_str();
}

void FdIo::setTimeout(int timeoutMs) {
  in_->timeoutMs = timeoutMs;
  out_->setWriteTimeoutMs(timeoutMs);
}

// A stored non-zero error is returned unchanged. While it is 0, each call asks the socket again,
// and a failing getsockopt throws.
int FdIo::getError() {
  if (error != 0)
    return error;
  int value = 0;
  socklen_t length = sizeof(value);
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &value, &length) != 0)
    throw plat::SystemException("getsockopt", errno);
  error = value;
  return error;
}

// Layout: one count byte, each flag as a short string in the set's sorted order, then the unread
// input. restoreState reads it back in the same order.
void FdIo::saveState(rdr::OutStream& os) {
  // The count must fit its single byte.
  PLAT_ASSERT(flags.size() < 256);
  os.writeU8(static_cast<rdr::u8>(flags.size()));
  for (const std::string& flag : flags)
    os.writeShortString(flag.c_str());
  in_->saveUnread(os);
}

void FdIo::restoreState(rdr::InStream& is) {
  int count = is.readU8();
  // Restored flags are merged into the present set, and duplicates collapse.
  for (int i = 0; i < count; i++)
    flags.insert(is.readShortStdString(false));
  in_->restoreUnread(is);
}

// Only called by the manager, which only knows this object while a handler is attached.
void FdIo::handleReadable() {
  PLAT_ASSERT(handler);
  try {
    handler->ioReadable(*this);
  } catch (const rdr::BlockException&) {
    // nothing more to read for now
  } catch (const plat::Exception& e) {
    // Any other failure closes the connection without flushing.
    vlog.info("Read error: %s", e.message());
    // A handler that detached itself meanwhile cannot be told.
    shutdown(false, handler != nullptr);
  }
}

// Every exception from flushing, half-closing or the handler ends in a shutdown without flush.
void FdIo::handleWritable() {
  try {
    // The first writability ends a pending connect.
    connectPending = false;
    // Write interest is dropped whenever the descriptor is writable; outputBlocked raises it again
    // if the stream blocks once more.
    if (writeWanted) {
      writeWanted = false;
      passInterest();
    }
    // Pending output goes first, and the handler hears ioWritable only on a later pass once
    // nothing is left.
    if (out_->unflushedBytes() > 0) {
      out_->flushAll(false);
      // A stream that does not throw may take nothing without saying that it
      // is blocked: a shutdown must not wait for it forever.
      if (state == 2 && !writeWanted && out_->unflushedBytes() > 0)
        shutdownTimer.start(0);
      return;
    }
    switch (state) {
    // Shutting down and all output gone: the shutdown timer completes it.
    case 2:
      shutdownTimer.start(0);
      break;
    // Write side shut down: the half-close runs once the output has drained, and no further
    // writable marks follow, since the handler may not write any more.
    case 1:
      if (halfClosePending_) {
        halfClosePending_ = false;
        if (::shutdown(fd, SHUT_WR) != 0)
          throw plat::SystemException("shutdown(SHUT_WR)", errno);
      }
      manager->markWritable(this, false);
      break;
    // Open connection: the handler may write more.
    default:
      PLAT_ASSERT(handler);
      handler->ioWritable(*this);
      break;
    }
  } catch (const plat::Exception& e) {
    vlog.info("Write error: %s", e.message());
    shutdown(false, handler != nullptr);
  }
}

void FdIo::outputBlocked(rdr::FdOutStream*, bool blocked) {
  // Blocked: write interest is raised so select() reports when the descriptor takes more, and the
  // flush timer limits the wait for an unresponsive peer.
  if (blocked) {
    if (!writeWanted) {
      writeWanted = true;
      passInterest();
    }
    if (manager)
      flushTimer.start(lazyFlushMs(lazyFlushTimeout.getValue()));
  } else if (manager) {
    flushTimer.stop();
    manager->markWritable(this, true);
    manager->wakeTimer().start(0);
  }
}

void FdIo::writeShutdown(rdr::FdOutStream*) {
  // Moves an open connection to state 1; a shutdown in progress stays at 2.
  if (state == 0)
    state = 1;
  // Nothing is recorded during a shutdown or when no output is pending.
  if (state != 1 || out_->unflushedBytes() == 0)
    return;
  // The stream leaves the half-close to us: it happens once the output left.
  halfClosePending_ = true;
  // With a manager the half-close is done in handleWritable once the output has drained. Without
  // one, a single flush is tried, and if output remains the half-close stays pending.
  if (manager) {
    manager->markWritable(this, true);
    manager->wakeTimer().start(0);
  } else {
    out_->flush();
    if (out_->unflushedBytes() == 0) {
      halfClosePending_ = false;
      if (::shutdown(fd, SHUT_WR) != 0)
        throw plat::SystemException("shutdown(SHUT_WR)", errno);
    }
  }
}

// The handler is cleared before the call, so it hears ioClosed at most once, and any re-entrant
// call finds no handler. Its exceptions are logged.
void FdIo::tellClosed() {
  IoHandler* h = handler;
  handler = nullptr;
  if (!h)
    return;
  try {
    h->ioClosed(*this);
  } catch (const plat::Exception& e) {
    vlog.info("Shutdown error: %s", e.message());
  }
}

// Both timers are only started from this object, and each is handled here.
bool FdIo::handleTimeout(plat::Timer* timer) {
  // The flush timer fires when a blocked output made no progress for LazyFlushTimeout seconds.
  if (timer == &flushTimer) {
    vlog.debug("flush timer");
    // Once shutting down, the remaining output is given up.
    if (state == 2) {
      shutdownTimer.start(0);  // drops the output that is left
      return false;
    }
    PLAT_ASSERT(handler);
    // The handler meets the time-out on its next read.
    in_->timedOut = true;
    // The read is only marked when the handler wants readability.
    if (readWanted && manager)
      manager->markReadable(this);
  } else if (timer == &shutdownTimer) {
    vlog.debug("shutdown complete %p (fd=%d)", static_cast<void*>(this), fd);
    tellClosed();
    if (manager) {
      manager->setInterest(this, false, false, false);
      manager->registerHandler(this, false);
      manager = nullptr;
    }
    delete this;
  }
  return false;
}

// The deletion is deferred to a later loop pass when there is a manager, so the caller may still
// use the object after this call returns.
void FdIo::shutdown(bool flush, bool tellHandler) {
  vlog.debug("shutdown %p (fd=%d), flush %s (tellHandler %s)", static_cast<void*>(this), fd, boolText(flush),
             boolText(tellHandler));
  // An object with no manager has no handler that could be told, so it is deleted at once.
  if (!manager) {
    PLAT_ASSERT(!tellHandler);
    vlog.debug("immediate shutdown %p (fd=%d)", static_cast<void*>(this), fd);
    delete this;
    return;
  }
  // State 2 keeps setHandler and markReadable from raising interest again.
  state = 2;
  if (readWanted || writeWanted) {
    readWanted = false;
    writeWanted = false;
    manager->setInterest(this, false, false, false);
  }
  // A handler that is not to be told is dropped now.
  if (!tellHandler)
    handler = nullptr;
  // With flush set, handleWritable drains the output and then starts the shutdown timer. Without
  // it, the timer completes the shutdown on the next pass.
  if (flush) {
    manager->markWritable(this, true);
    manager->wakeTimer().start(0);
  } else {
    shutdownTimer.start(0);
  }
}

// Called from the manager's destructor, after the manager has already popped this object from its
// registered set.
void FdIo::managerDestroyed() {
  // No loop will run the shutdown timer any more, so a pending shutdown completes here.
  if (state == 2) {
    tellClosed();
    vlog.debug("shutdown completed by FdManager dtor %p (fd=%d)", static_cast<void*>(this), fd);
    manager = nullptr;
    delete this;
    return;
  }
  // An open connection survives without a manager; a later shutdown() then deletes it at once.
  handler = nullptr;
  manager = nullptr;
  flushTimer.stop();
}

}  // namespace io
