// A connection over one file descriptor (pipe, socket, display connection):
// registered with the thread's descriptor manager, it turns readiness into
// calls of its IoHandler, flushes its output lazily as the descriptor takes
// it, gives an unresponsive peer at most LazyFlushTimeout seconds, and shuts
// down from the loop.
#pragma once

#include <memory>
#include <string>

#include "io/FdHandler.h"
#include "io/Io.h"
#include "plat/Timer.h"
#include "rdr/FdInStream.h"

namespace io {

class FdManager;

class FdIo : public Io, public plat::Timer::Callback, public rdr::FdOutStream::Callback, public FdHandler {
public:
  // Prepares the process for descriptor I/O (SIGPIPE ignored, descriptor
  // limit 1024), then takes fd when it is 0 or more (see setFd). Make it with
  // new: it deletes itself when a shutdown completes.
  FdIo(int fd, bool ownFd, bool connectPending, int inTimeoutMs, int outTimeoutMs, bool nonBlocking);

  // Serves fd (the object must have none yet): streams with the given
  // time-outs, and the descriptor switched to non-blocking when asked.
  void setFd(int fd, bool ownFd, int inTimeoutMs, int outTimeoutMs, bool nonBlocking);

  void setHandler(IoHandler* handler, bool read) override;
  void shutdown(bool flush, bool tellHandler) override;
  void markReadable() override;
  // "<fd%d>" unless a subclass named the connection.
  const char* getName() override;
  void setTimeout(int timeoutMs) override;

  // The pending socket error, read with SO_ERROR when none is stored.
  int getError();
  // Sets the interest passed to the manager directly.
  void setInterest(bool read, bool write);

  // Moves the connection's state to another object: the flags and the
  // unread input.
  void saveState(rdr::OutStream& os);
  void restoreState(rdr::InStream& is);

  rdr::FdInStream& fdIn() { return *in_; }
  rdr::FdOutStream& fdOut() { return *out_; }
  IoHandler* getHandler() const { return handler; }
  int getState() const { return state; }

  // The flush timer's interval for a LazyFlushTimeout of `seconds`.
  static int lazyFlushMs(int seconds);

protected:
  // Only from the shutdown paths.
  ~FdIo() override;

  bool handleTimeout(plat::Timer* timer) override;
  void outputBlocked(rdr::FdOutStream* stream, bool blocked) override;
  void writeShutdown(rdr::FdOutStream* stream) override;
  void handleReadable() override;
  void handleWritable() override;
  void handleError(int err) override { error = err; }
  void managerDestroyed() override;

  // Until the descriptor has first become writable the handler is not told
  // that it may write (a connection still being made).
  bool connectPending;
  FdManager* manager = nullptr;
  int error = 0;
  std::string name;
  IoHandler* handler = nullptr;
  plat::Timer flushTimer{this};
  plat::Timer shutdownTimer{this};
  bool readWanted = false;
  bool writeWanted = false;
  // 0 open, 1 write side shut down, 2 shutting down.
  int state = 0;

private:
  void tellClosed();
  void passInterest();

  std::unique_ptr<rdr::FdInStream> in_;
  std::unique_ptr<rdr::FdOutStream> out_;
  // The write side is to be shut down once the pending output has gone.
  bool halfClosePending_ = false;
};

}  // namespace io
