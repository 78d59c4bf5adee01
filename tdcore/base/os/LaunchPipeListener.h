// os::LaunchPipeListener: the rendezvous of an elevated child, which cannot
// inherit a pipe through the elevation program. It makes a randomly named
// private socket in the runtime folder of the user who will connect, adds to
// the child's arguments "-hash" with the hex SHA-256 of a random 32-byte
// token, "-fork" for a detached launch, and the socket path, and sends the
// token first on the accepted connection, so that the child can tell the
// genuine listener.
#pragma once

#include <array>
#include <memory>

#include "io/Listener.h"
#include "os/LaunchProcess.h"
#include "os/LaunchWithPipe.h"
#include "os/NamedPipeListener.h"

namespace os {

class LaunchPipeListener : public io::IoAcceptor {
public:
  static constexpr int kTokenSize = 32;

  // Prepares config's arguments (its argsAfterFd move behind them) and listens.
  // With a callback, connections are accepted from the loop and handed to its
  // launchComplete; without one, acceptNow takes them.
  LaunchPipeListener(LaunchProcess::Config& config, LaunchWithPipeCallback* callback);
  // Removes the socket.
  ~LaunchPipeListener() override;
  LaunchPipeListener(const LaunchPipeListener&) = delete;
  LaunchPipeListener& operator=(const LaunchPipeListener&) = delete;

  // Sends the token, then tells the callback (with no connection when the
  // token could not be sent).
  void ioAccept(io::IoOwner io) override;
  // The pending connection, token sent. Throws os::LaunchFailed "Launch
  // failed: acceptIo() failed for <program>" when there is none.
  io::IoOwner acceptNow();
  void sendToken(io::Io& io);
  // No further connection is accepted from the loop.
  void stopAccepting();

  NamedPipeListener& listener() { return *listener_; }
  const std::string& path() const { return listener_->path(); }

private:
  LaunchProcess::Config* config_;
  LaunchWithPipeCallback* callback_;
  std::unique_ptr<NamedPipeListener> listener_;
  std::array<rdr::u8, kTokenSize> token_{};
};

}  // namespace os
