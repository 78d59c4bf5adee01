// POSIX signals as callbacks inside the event loop: the asynchronous handler
// only writes the signal number into a self-pipe, and the loop calls the
// callbacks registered for that signal.
#pragma once

#include <signal.h>

#include <memory>
#include <vector>

#include "io/FdKicker.h"

namespace plat {
class LogSrc;
}

namespace os {

// The handled signals blocked around a fork (see SignalHandler::blockHandled).
struct SignalBlocker {
  bool active = false;
  int highest = 0;
  sigset_t blocked{};
  sigset_t previous{};
};

class SignalHandler : public io::FdKickerCallback {
public:
  class Callback {
  public:
    virtual ~Callback() = default;
    // Runs in the loop for each delivery of a registered signal. The default
    // logs "Got signal <name>" at level 30 on `logSrc` (when set) and quits
    // the application loop with exit code 0.
    virtual void handleSignal(int signal);

    plat::LogSrc* logSrc = nullptr;
  };

  // The process's handler, made on first use. The first registration needs
  // the thread's descriptor manager: the self-pipe is served by it.
  static SignalHandler* instance();
  ~SignalHandler() override;
  SignalHandler(const SignalHandler&) = delete;
  SignalHandler& operator=(const SignalHandler&) = delete;

  // add: registers cb for signal (the same pair may be registered more than
  // once) and installs the asynchronous handler without SA_RESTART, so that
  // an interrupted call fails with EINTR. Remove: drops every registration
  // of the pair; the signal's action goes back to the default when it has
  // none left. A failing sigaction() throws plat::SystemException "sigaction".
  void setCallback(int signal, Callback* cb, bool add);

  void kicked(io::FdKicker& kicker, rdr::InStream& in) override;

  // Blocks every handled signal, keeping the previous mask in `blocker`.
  void blockHandled(SignalBlocker& blocker);
  // Sets the mask kept by blockHandled back, when the blocker is active.
  static void restore(SignalBlocker& blocker);
  // In a forked child: the blocked signals get their default action (the
  // mask is left alone; restore() lifts it afterwards). Async-signal-safe.
  static void resetToDefault(const SignalBlocker& blocker);

  // "SIGHUP" ... "SIGSYS" for 1 to 31; null for any other number.
  static const char* signalName(int signal);

private:
  SignalHandler();

  struct Registration {
    int signal;
    Callback* callback;
  };

  void dispatch(int signal);

  std::vector<Registration> handlers_;
  std::vector<Registration> dispatching_;
  std::unique_ptr<io::FdKicker> kicker_;
};

}  // namespace os
