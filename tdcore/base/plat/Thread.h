// A small threading layer over POSIX threads: named threads with start, join and
// self-deletion, the current thread's record, recursive mutexes and conditions.
#pragma once

#include <pthread.h>

#include "plat/String.h"

namespace plat {

class Thread;

// Work a thread runs when its run() is not overridden.
class Runnable {
public:
  virtual ~Runnable() = default;
  virtual void run(Thread* thread) = 0;
};

// A mutex made with the process-wide recursive attribute. Meets the standard
// Lockable requirements, so std::lock_guard and std::unique_lock work with it.
class Mutex {
public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock();
  void unlock();
  bool try_lock();
  pthread_mutex_t* native() { return &mutex_; }

private:
  pthread_mutex_t mutex_;
};

// A condition variable that waits with a given mutex, which the caller holds.
class Condition {
public:
  explicit Condition(Mutex& mutex);
  ~Condition();
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

  // Only an unlimited wait (-1) exists; any other time-out is a fatal assertion.
  bool wait(int timeoutMs = -1);
  void signal();
  void broadcast();

private:
  Mutex* mutex_;
  pthread_cond_t cond_;
};

class Thread {
public:
  enum State { kCreated = 0, kStarted = 1, kFinished = 2, kJoined = 3, kNative = 4 };

  explicit Thread(const char* name, Runnable* runnable = nullptr);
  // The record of a thread not started here ("Native").
  explicit Thread(pthread_t native);
  // Joins the thread first.
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the thread once; later calls do nothing.
  void start();
  // Null for a detached or native thread; otherwise waits for it and returns it.
  Thread* join();
  // From now on the finished thread deletes itself (at once when it already has
  // finished). Only for heap-made threads that nobody joins.
  void detach();

  const char* name() const { return name_.c_str(); }
  pthread_t handle() const { return handle_; }
  int state();

  // The calling thread's record; a native one is made for threads not started here.
  static Thread* current();
  // The attribute every mutex of the system is made with.
  static pthread_mutexattr_t* recursiveMutexAttr();

protected:
  // Calls the runnable when there is one.
  virtual void run();

private:
  static void* entry(void* self);
  void log(const char* event, const char* extra = nullptr);

  String name_;
  pthread_t handle_ = 0;
  Runnable* runnable_ = nullptr;
  Mutex lock_;
  int state_ = kCreated;
  bool detached_ = false;
};

}  // namespace plat
