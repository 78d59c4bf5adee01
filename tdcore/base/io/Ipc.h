// io::Ipc: holds at most one connection and turns its events into calls of a
// callback. While no connection is held, output goes to a null stream, so
// that writers need not check. The channel can be paused: then nothing is
// read from the connection until it is resumed.
#pragma once

#include <string>

#include "io/Listener.h"
#include "rdr/NullOutStream.h"

namespace plat {
class Exception;
class LogSrc;
}  // namespace plat

namespace io {

class Ipc : public IoAcceptor, public IoHandler {
public:
  class Callback {
  public:
    virtual ~Callback() = default;
    // The connection has data.
    virtual void ipcReadable(Ipc& ipc) = 0;
    // The connection went away.
    virtual void ipcClosed(Ipc& /*ipc*/) {}
    // Reading failed; the connection is dropped after this call.
    virtual void ipcError(Ipc& ipc, const plat::Exception& e) = 0;
  };

  Ipc(const char* name, Callback* callback, bool paused);
  // disconnect().
  ~Ipc() override;
  Ipc(const Ipc&) = delete;
  Ipc& operator=(const Ipc&) = delete;

  // Holds the new connection and, unless paused, reads from it. A channel
  // that already holds one refuses (and shuts down) the newcomer.
  void ioAccept(IoOwner io) override;
  void setPaused(bool paused);
  bool isPaused() const { return paused_; }
  // Hands the connection back without shutting it down.
  IoOwner releaseIo();
  // Drops the connection without telling the callback; with flushOnClose the
  // pending output is written first.
  void disconnect();

  void ioReadable(Io& io) override;
  void ioClosed(Io& io) override;

  const char* name() const { return name_.c_str(); }
  bool isConnected() const { return static_cast<bool>(io_); }
  Io* io() const { return io_.get(); }
  // The connection's input, or null without one.
  rdr::InStream* in() const { return in_; }
  // The connection's output, or the null stream without one.
  rdr::OutStream& out() const { return *out_; }

  bool flushOnClose = false;

private:
  void forget();
  // A non-blocking input keeps a checkpoint, so a half-read message can be
  // read again when the rest arrives.
  void setCheckpointMode(bool on);

  std::string name_;
  Callback* callback_;
  IoOwner io_;
  rdr::InStream* in_ = nullptr;
  mutable rdr::NullOutStream nullOut_;
  rdr::OutStream* out_ = &nullOut_;
  bool paused_;
};

namespace detail {
// The "Ipc" log source shared by the channel and the message layer.
plat::LogSrc& ipcLog();
}  // namespace detail

}  // namespace io
