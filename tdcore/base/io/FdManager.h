// The thread's descriptor manager: registered handlers, their interest, the
// handlers ready to be called, and the thread's timers. FdSelectManager waits
// with select(); one processEvents() is one pass of the main loop.
#pragma once

#include <sys/time.h>

#include <memory>
#include <vector>

#include "io/FdHandler.h"
#include "plat/Timer.h"

namespace io {

// A vector of handler pointers kept sorted by address.
class HandlerSet {
public:
  bool insert(FdHandler* h);
  bool erase(FdHandler* h);
  bool contains(FdHandler* h) const;
  bool empty() const { return v_.empty(); }
  size_t size() const { return v_.size(); }
  FdHandler* popBack() {
    FdHandler* h = v_.back();
    v_.pop_back();
    return h;
  }
  void swap(HandlerSet& other) { v_.swap(other.v_); }
  std::vector<FdHandler*>::const_iterator begin() const { return v_.begin(); }
  std::vector<FdHandler*>::const_iterator end() const { return v_.end(); }

private:
  std::vector<FdHandler*> v_;
};

class FdManager : public plat::Timer::Callback {
public:
  explicit FdManager(bool nested);
  ~FdManager() override;
  FdManager(const FdManager&) = delete;
  FdManager& operator=(const FdManager&) = delete;

  // The thread's current manager, or null.
  static FdManager* current();

  void registerHandler(FdHandler* h, bool add);
  bool setInterest(FdHandler* h, bool read, bool write, bool except, bool accept = false,
                   bool other = false);
  // Calls h in the next dispatch, and makes the pending wait return.
  void markReadable(FdHandler* h);
  void markWritable(FdHandler* h, bool on);

  // Runs the due timers, then the other-, read- and write-ready handlers.
  void processReady();

  plat::TimerManager& timers() { return *timers_; }
  // Started with 0 ms, it makes the next wait return at once.
  plat::Timer& wakeTimer() { return wakeTimer_; }

protected:
  virtual bool interestChanged(FdHandler* h, bool read, bool write, bool except, bool accept, bool other);
  bool handleTimeout(plat::Timer*) override { return false; }

  HandlerSet handlers_;
  HandlerSet readReady_, writeReady_, otherReady_;

private:
  void dispatch(HandlerSet& ready, HandlerSet& running, void (FdHandler::*call)());

  HandlerSet readRunning_, writeRunning_, otherRunning_;
  std::unique_ptr<plat::TimerManager> timers_;
  plat::Timer wakeTimer_;
  FdManager* previous_;
};

class FdSelectManager : public FdManager {
public:
  explicit FdSelectManager(bool nested = false) : FdManager(nested) {}

  // One wait and dispatch. A negative time-out waits without a limit of its
  // own. False only when the caller's own time-out ran out.
  bool processEvents(int timeoutMs);

  // The time-out select() is given for `timeoutMs` (null: no limit).
  static bool toTimeval(int timeoutMs, timeval* tv);

protected:
  bool interestChanged(FdHandler* h, bool read, bool write, bool except, bool accept, bool other) override;

private:
  HandlerSet readInterest_, writeInterest_, exceptInterest_;
};

}  // namespace io
