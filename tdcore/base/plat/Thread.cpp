/*
 * Wraps pthreads in a recursive Mutex, a Condition bound to one Mutex, and Thread records. A
 * Thread starts in kCreated; start spawns entry on a new pthread, and entry stores the record
 * under a thread-specific key so current returns it, runs the Runnable, then marks it kFinished.
 * Records for threads not started here are made on demand by current as kNative and deleted by the
 * key's destructor when their thread exits. A detached record deletes itself, in entry if it
 * finishes later or in detach if it already has.
 */
#include "plat/Thread.h"

#include <cstdio>
#include <mutex>

#include "plat/Exception.h"
#include "plat/LogSrc.h"

namespace plat {

namespace {

LogSrc threadLog("Threading");

// Native records belong to their thread and go with it.
void releaseRecord(void* value) {
  Thread* thread = static_cast<Thread*>(value);
  // Only native records are freed here; started records are deleted by whoever holds them or
  // through detach.
  if (thread && thread->state() == Thread::kNative)
    delete thread;
}

pthread_key_t currentKey() {
  // The key is created once, on first use, by a thread-safe static initialiser; a failure throws.
  static const pthread_key_t key = [] {
    pthread_key_t k;
    int rc = pthread_key_create(&k, releaseRecord);
    if (rc != 0)
      throw SystemException("pthread_key_create", rc);
    return k;
  }();
  return key;
}

// Created with the log source, so that the key exists before any thread starts.
[[maybe_unused]] const pthread_key_t keyAtStart = currentKey();

struct RecursiveAttr {
  pthread_mutexattr_t attr;
  RecursiveAttr() {
    pthread_mutexattr_init(&attr);
    // Without recursive mutexes the program goes on with the default type after the warning.
    if (pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) != 0)
      fputs("WARNING: system libpthread has no recursive mutexes; deadlock may result.", stderr);
  }
  ~RecursiveAttr() { pthread_mutexattr_destroy(&attr); }
};

}  // namespace

// --- mutex and condition ------------------------------------------------------------

Mutex::Mutex() { pthread_mutex_init(&mutex_, Thread::recursiveMutexAttr()); }

Mutex::~Mutex() { pthread_mutex_destroy(&mutex_); }

void Mutex::lock() {
  // Lock failures throw; unlock and try_lock report no errors.
  int rc = pthread_mutex_lock(&mutex_);
  if (rc != 0)
    throw SystemException("pthread_mutex_lock", rc);
}

void Mutex::unlock() { pthread_mutex_unlock(&mutex_); }

bool Mutex::try_lock() { return pthread_mutex_trylock(&mutex_) == 0; }

Condition::Condition(Mutex& mutex) : mutex_(&mutex) { pthread_cond_init(&cond_, nullptr); }

Condition::~Condition() { pthread_cond_destroy(&cond_); }

bool Condition::wait(int timeoutMs) {
  PLAT_ASSERT_MSG(timeoutMs == -1, "Condition timed wait not implemented yet");
  // Callers must hold the mutex, and pthread_cond_wait may wake spuriously, so they recheck their
  // condition.
  pthread_cond_wait(&cond_, mutex_->native());
  return true;
}

void Condition::signal() { pthread_cond_signal(&cond_); }

void Condition::broadcast() { pthread_cond_broadcast(&cond_); }

// --- threads ----------------------------------------------------------------------------

Thread::Thread(const char* name, Runnable* runnable)
    : name_(String::copy(name ? name : "")), runnable_(runnable) {
  log("created");
}

Thread::Thread(pthread_t native) : name_(String::copy("Native")), handle_(native), state_(kNative) {
  log("native");
}

Thread::~Thread() {
  log("destroy");
  // join returns at once for detached, native or already joined records.
  join();
  log("destroyed");
}

void Thread::log(const char* event, const char* extra) {
  threadLog.debug("%-9s %s %lx%s%s", event, name_.c_str(), static_cast<unsigned long>(handle_),
                  extra ? ": " : "", extra ? extra : "");
}

int Thread::state() {
  std::lock_guard<Mutex> guard(lock_);
  return state_;
}

void Thread::start() {
  std::lock_guard<Mutex> guard(lock_);
  if (state_ != kCreated)
    return;
  // The state becomes kStarted before pthread_create and is reset on failure so start can be
  // retried; lock_ stays held, so entry cannot record kFinished until start returns.
  state_ = kStarted;
  int rc = pthread_create(&handle_, nullptr, entry, this);
  if (rc != 0) {
    state_ = kCreated;
    handle_ = 0;
    throw SystemException("pthread_create", rc);
  }
}

void Thread::run() {
  if (runnable_)
    runnable_->run(this);
}

void* Thread::entry(void* self) {
  Thread* thread = static_cast<Thread*>(self);
  // Set first so current() inside run() returns this record.
  pthread_setspecific(currentKey(), thread);
  thread->log("started");
  thread->run();
  thread->log("stopped");
  bool detached;
  {
    std::lock_guard<Mutex> guard(thread->lock_);
    thread->state_ = kFinished;
    detached = thread->detached_;
  }
  if (detached) {
    // The key is cleared before the delete so the key destructor never sees the freed record.
    pthread_setspecific(currentKey(), nullptr);
    pthread_detach(thread->handle_);
    delete thread;
  }
  return nullptr;
}

Thread* Thread::join() {
  {
    std::lock_guard<Mutex> guard(lock_);
    if (detached_ || state_ == kNative)
      return nullptr;
    if (state_ == kJoined)
      return this;
  }
  // lock_ is released while waiting because entry must take it to record kFinished; a record never
  // started has handle_ 0 and is not waited for.
  log("join");
  if (handle_)
    pthread_join(handle_, nullptr);
  {
    std::lock_guard<Mutex> guard(lock_);
    state_ = kJoined;
  }
  log("joined");
  return this;
}

void Thread::detach() {
  bool finished;
  {
    std::lock_guard<Mutex> guard(lock_);
    if (detached_ || state_ == kJoined || state_ == kNative)
      return;
    detached_ = true;
    finished = state_ == kFinished;
  }
  // If the thread already finished, entry saw detached_ false and kept the record, so it is
  // deleted here; otherwise entry deletes it when run returns. The caller must not use the pointer
  // afterwards.
  if (finished) {
    pthread_detach(handle_);
    delete this;
  }
}

Thread* Thread::current() {
  Thread* thread = static_cast<Thread*>(pthread_getspecific(currentKey()));
  if (!thread) {
    // A thread not started through Thread gets a kNative record, freed by the key destructor when
    // that thread exits.
    thread = new Thread(pthread_self());
    pthread_setspecific(currentKey(), thread);
  }
  return thread;
}

pthread_mutexattr_t* Thread::recursiveMutexAttr() {
  static RecursiveAttr recursive;
  return &recursive.attr;
}

}  // namespace plat
