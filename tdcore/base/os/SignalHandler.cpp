/*
 * Turns asynchronous signals into event-loop callbacks. The installed handler only writes the
 * signal number as one byte to a kicker, whose read side calls kicked on the loop; kicked reads
 * each byte, and dispatch runs every registration for that signal. setCallback keeps the
 * registration list and the OS action in step: it installs the handler on add and restores the
 * default action when the last registration for a signal goes. The blocker helpers mask and reset
 * the handled signals.
 */
#include "os/SignalHandler.h"

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "os/AppLoop.h"
#include "plat/Exception.h"
#include "plat/LogSrc.h"
#include "rdr/InStream.h"

namespace os {

namespace {

SignalHandler* inst = nullptr;
// The kicker the asynchronous handler writes to; null while there is none.
std::atomic<io::FdKicker*> asyncKicker{nullptr};

// Indexed by signal number minus one (17 gives SIGCHLD), so the order follows the platform's
// numbering from 1 to 31.
const char* const kSignalNames[] = {
    "SIGHUP",  "SIGINT",  "SIGQUIT", "SIGILL",    "SIGTRAP", "SIGABRT",   "SIGBUS",  "SIGFPE",
    "SIGKILL", "SIGUSR1", "SIGSEGV", "SIGUSR2",   "SIGPIPE", "SIGALRM",   "SIGTERM", "SIGSTKFLT",
    "SIGCHLD", "SIGCONT", "SIGSTOP", "SIGTSTP",   "SIGTTIN", "SIGTTOU",   "SIGURG",  "SIGXCPU",
    "SIGXFSZ", "SIGVTALRM", "SIGPROF", "SIGWINCH", "SIGIO",  "SIGPWR",    "SIGSYS",
};

void onSignal(int signal) {
  // errno is saved because the kick can change it inside the handler. The acquire load pairs with
  // the release stores, and only the low byte of the number is sent.
  int savedErrno = errno;
  if (io::FdKicker* kicker = asyncKicker.load(std::memory_order_acquire))
    kicker->kick(static_cast<rdr::u8>(signal & 0xFF));
  errno = savedErrno;
}

void setAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART, so a blocking call interrupted by a handled signal returns EINTR, which lets
  // timed waits wake early.
  action.sa_flags = 0;
  if (sigaction(signal, &action, nullptr) != 0)
    throw plat::SystemException("sigaction", errno);
}

}  // namespace

void SignalHandler::Callback::handleSignal(int signal) {
  if (logSrc) {
    if (const char* name = signalName(signal))
      logSrc->info("Got signal %s", name);
    else
      logSrc->info("Got signal %d", signal);
  }
  // Without an override, any handled signal is logged and ends the application loop with status 0.
  AppLoop::quit(0);
}

SignalHandler::SignalHandler() {
  PLAT_ASSERT(!inst);
  inst = this;
}

SignalHandler::~SignalHandler() {
  // The handler's pointer is cleared before the kicker is destroyed, so a late signal never writes
  // to a freed kicker.
  asyncKicker.store(nullptr, std::memory_order_release);
  kicker_.reset();
  inst = nullptr;
}

SignalHandler* SignalHandler::instance() {
  static SignalHandler handler;
  return &handler;
}

void SignalHandler::setCallback(int signal, Callback* cb, bool add) {
  if (add) {
    if (!kicker_) {
      kicker_ = std::make_unique<io::FdKicker>(this);
      asyncKicker.store(kicker_.get(), std::memory_order_release);
    }
    // The same callback may be registered more than once and is then called once per registration;
    // removal drops every one of them.
    handlers_.push_back({signal, cb});
    try {
      setAction(signal, onSignal);
    } catch (...) {
      // Undoes the registration so that the list still matches the installed actions.
      handlers_.pop_back();
      throw;
    }
    return;
  }
  auto matches = [&](const Registration& r) { return r.signal == signal && r.callback == cb; };
  std::erase_if(handlers_, matches);
  // Also removed from the pending dispatch copy, so a callback that another callback removes is
  // not called later in the same dispatch.
  std::erase_if(dispatching_, matches);
  bool stillHandled =
      std::any_of(handlers_.begin(), handlers_.end(), [&](const Registration& r) { return r.signal == signal; });
  // The default action is restored only when no registration for this signal remains.
  if (!stillHandled)
    setAction(signal, SIG_DFL);
}

void SignalHandler::kicked(io::FdKicker&, rdr::InStream& in) {
  while (true) {
    if (in.nUnread() == 0)
      in.check(true, 1);  // BlockException when the pipe is empty
    int signal = in.readU8();
    // Each byte is one delivery: release it before its callbacks run, so that
    // a callback that throws does not have it delivered again.
    in.setCheckpoint();
    dispatch(signal);
  }
}

void SignalHandler::dispatch(int signal) {
  // Runs from a copy so that callbacks may add or remove registrations; taking entries from the
  // back calls the latest registration first.
  dispatching_ = handlers_;
  while (!dispatching_.empty()) {
    Registration r = dispatching_.back();
    dispatching_.pop_back();
    if (r.signal == signal)
      r.callback->handleSignal(signal);
  }
}

void SignalHandler::blockHandled(SignalBlocker& blocker) {
  sigemptyset(&blocker.blocked);
  blocker.highest = 0;
  for (const Registration& r : handlers_) {
    sigaddset(&blocker.blocked, r.signal);
    blocker.highest = std::max(blocker.highest, r.signal);
  }
  // The previous mask is saved for restore, and highest bounds the scan in resetToDefault.
  sigprocmask(SIG_BLOCK, &blocker.blocked, &blocker.previous);
  blocker.active = true;
}

void SignalHandler::restore(SignalBlocker& blocker) {
  // restore does nothing when nothing was blocked or the mask was already restored.
  if (!blocker.active)
    return;
  sigprocmask(SIG_SETMASK, &blocker.previous, nullptr);
  blocker.active = false;
}

void SignalHandler::resetToDefault(const SignalBlocker& blocker) {
  // Resets only the OS action; handlers_ keeps its registrations.
  for (int s = 1; s <= blocker.highest; s++) {
    if (sigismember(&blocker.blocked, s) == 1) {
      struct sigaction action {};
      action.sa_handler = SIG_DFL;
      sigemptyset(&action.sa_mask);
      sigaction(s, &action, nullptr);
    }
  }
}

const char* SignalHandler::signalName(int signal) {
  if (signal < 1 || signal > static_cast<int>(std::size(kSignalNames)))
    return nullptr;
  return kSignalNames[signal - 1];
}

}  // namespace os
