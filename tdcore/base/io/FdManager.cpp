/*
 * Keeps one manager per thread as a stack: each new one becomes current and restores the previous
 * one when destroyed. Handlers are registered into sorted pointer sets. Readiness reaches them
 * through the ready sets, which select() results, markReadable and markWritable fill. processReady
 * then runs the timers and calls each ready handler once per pass. FdSelectManager keeps separate
 * interest sets from which it builds select()'s descriptor sets.
 */
#include "io/FdManager.h"

#include <sys/select.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "plat/Exception.h"
#include "plat/Time.h"

namespace io {

namespace {

// One pointer per thread, so each thread sees only its own managers.
thread_local FdManager* currentManager = nullptr;

}  // namespace

// Keeps the vector sorted and unique with a binary search. A duplicate returns false and is not
// inserted.
bool HandlerSet::insert(FdHandler* h) {
  auto it = std::lower_bound(v_.begin(), v_.end(), h);
  if (it != v_.end() && *it == h)
    return false;
  v_.insert(it, h);
  return true;
}

// Returns false when the handler is absent.
bool HandlerSet::erase(FdHandler* h) {
  auto it = std::lower_bound(v_.begin(), v_.end(), h);
  if (it == v_.end() || *it != h)
    return false;
  v_.erase(it);
  return true;
}

bool HandlerSet::contains(FdHandler* h) const { return std::binary_search(v_.begin(), v_.end(), h); }

// The constructor remembers the current manager and replaces it; the destructor restores it.
FdManager::FdManager(bool nested)
    : timers_(std::make_unique<plat::TimerManager>(nested)), wakeTimer_(this), previous_(currentManager) {
  currentManager = this;
}

FdManager::~FdManager() {
  // Each handler is popped before it is told, so a handler that unregisters or deletes itself in
  // managerDestroyed does not stall the loop.
  while (!handlers_.empty())
    handlers_.popBack()->managerDestroyed();
  currentManager = previous_;
  wakeTimer_.stop();
  timers_.reset();
}

FdManager* FdManager::current() { return currentManager; }

// Adding only records the handler; interest is set separately with setInterest.
void FdManager::registerHandler(FdHandler* h, bool add) {
  if (add) {
    handlers_.insert(h);
    return;
  }
  // Removal clears the handler from every ready and running set, so no pending dispatch in this
  // pass reaches it.
  for (HandlerSet* set : {&handlers_, &readReady_, &writeReady_, &otherReady_, &readRunning_, &writeRunning_,
                          &otherRunning_})
    set->erase(h);
  // An unregistered handler may be deleted next: it must not stay watched.
  interestChanged(h, false, false, false, false, false);
}

bool FdManager::setInterest(FdHandler* h, bool read, bool write, bool except, bool accept, bool other) {
  // Read readiness also stands for exceptional and accept readiness, so it is kept while any of
  // the three is wanted.
  if (!read && !except && !accept) {
    readReady_.erase(h);
    readRunning_.erase(h);
  }
  if (!write) {
    writeReady_.erase(h);
    writeRunning_.erase(h);
  }
  if (!other) {
    otherReady_.erase(h);
    otherRunning_.erase(h);
  }
  return interestChanged(h, read, write, except, accept, other);
}

// The base tracks no interest and returns true unless other is asked for.
bool FdManager::interestChanged(FdHandler*, bool, bool, bool, bool, bool other) { return !other; }

// Starting the wake timer at 0 makes the next wait return at once.
void FdManager::markReadable(FdHandler* h) {
  readReady_.insert(h);
  wakeTimer_.start(0);
}

// Without a timer start, the mark waits for the next pass to come.
void FdManager::markWritable(FdHandler* h, bool on) {
  if (on) {
    writeReady_.insert(h);
  } else {
    writeReady_.erase(h);
    writeRunning_.erase(h);
  }
}

void FdManager::dispatch(HandlerSet& ready, HandlerSet& running, void (FdHandler::*call)()) {
  // Handlers left over from a pass that an exception cut short keep their mark.
  while (!running.empty())
    ready.insert(running.popBack());
  // The batch moves to running, so handlers marked while it runs are called in the next pass, not
  // in this one.
  ready.swap(running);
  // Handlers are called from the highest address down. One that is unregistered meanwhile is
  // erased from running and skipped.
  while (!running.empty()) {
    FdHandler* h = running.popBack();
    (h->*call)();
  }
}

// Timers run first, so a timer callback that marks a handler gets it called in the same pass.
void FdManager::processReady() {
  timers_->processTimers();
  dispatch(otherReady_, otherRunning_, &FdHandler::handleOther);
  dispatch(readReady_, readRunning_, &FdHandler::handleReadable);
  dispatch(writeReady_, writeRunning_, &FdHandler::handleWritable);
}

// Accept interest is waited on as readability.
bool FdSelectManager::interestChanged(FdHandler* h, bool read, bool write, bool except, bool accept, bool other) {
  if (read || accept)
    readInterest_.insert(h);
  else
    readInterest_.erase(h);
  if (write)
    writeInterest_.insert(h);
  else
    writeInterest_.erase(h);
  if (except)
    exceptInterest_.insert(h);
  else
    exceptInterest_.erase(h);
  return !other;
}

// Negative means no limit (false). A positive value below INT_MAX is raised by 1 ms; for example
// 1500 gives 1 s and 501000 µs, and 0 gives a zero timeval, which only polls.
bool FdSelectManager::toTimeval(int timeoutMs, timeval* tv) {
  if (timeoutMs < 0)
    return false;
  if (timeoutMs > 0 && timeoutMs < INT_MAX)
    timeoutMs += 1;
  tv->tv_sec = timeoutMs / 1000;
  tv->tv_usec = (timeoutMs % 1000) * 1000;
  return true;
}

// Interest is rebuilt into fresh descriptor sets on every call.
bool FdSelectManager::processEvents(int timeoutMs) {
  fd_set readSet, writeSet, exceptSet;
  FD_ZERO(&readSet);
  FD_ZERO(&writeSet);
  FD_ZERO(&exceptSet);
  int nfds = 0;
  auto addAll = [&nfds](const HandlerSet& interest, fd_set* set) {
    for (FdHandler* h : interest) {
      // Descriptors outside 0 to FD_SETSIZE-1 are never waited on or reported.
      if (h->fd >= 0 && h->fd < FD_SETSIZE) {
        FD_SET(h->fd, set);
        nfds = std::max(nfds, h->fd + 1);
      }
    }
  };
  addAll(readInterest_, &readSet);
  addAll(writeInterest_, &writeSet);
  addAll(exceptInterest_, &exceptSet);

  bool timerGoverned = false;
  int toTimer = timers().msToNextTimer();
  // A timer due sooner than the caller's time-out, or any timer when the caller has none, governs
  // the wait. For example, a caller time-out of 500 and a timer due in 200 give a wait of 200, and
  // the result is true even if nothing became ready.
  if (toTimer >= 0 && (timeoutMs < 0 || toTimer <= timeoutMs)) {
    timeoutMs = toTimer;
    timerGoverned = true;
  }

  // select() is retried after a signal, with the time that is left.
  int64_t deadline = timeoutMs >= 0 ? plat::getMonotonicTime() + static_cast<int64_t>(timeoutMs) * 10000 : -1;
  // select() overwrites its sets, so it gets copies that are restored before each retry.
  fd_set r = readSet, w = writeSet, e = exceptSet;
  int n;
  while (true) {
    timeval tv{};
    bool limited = toTimeval(timeoutMs, &tv);
    n = select(nfds, &r, &w, &e, limited ? &tv : nullptr);
    if (n >= 0)
      break;
    // Only an interrupt by a signal is retried; other errors throw.
    if (errno != EINTR)
      throw plat::SystemException("select", errno);
    r = readSet;
    w = writeSet;
    e = exceptSet;
    // The time left is rounded up, and becomes 0 once the deadline has passed.
    if (deadline >= 0) {
      int64_t left = deadline - plat::getMonotonicTime();
      timeoutMs = left <= 0 ? 0 : static_cast<int>(std::min<int64_t>((left + 9999) / 10000, INT_MAX));
    }
  }

  if (n > 0) {
    for (FdHandler* h : handlers_) {
      if (h->fd < 0 || h->fd >= FD_SETSIZE)
        continue;
      // Exceptional readiness is dispatched as readability.
      if (FD_ISSET(h->fd, &r) || FD_ISSET(h->fd, &e))
        readReady_.insert(h);
      if (FD_ISSET(h->fd, &w))
        writeReady_.insert(h);
    }
  }
  processReady();
  // False only when select() timed out on the caller's own limit.
  return n != 0 || timerGoverned;
}

}  // namespace io
