// The abstract connection: an input and an output stream, a name, and a
// handler told when the connection can be read, can be written or has closed.
// An Io is never deleted directly: shutdown() releases it, and IoOwner holds
// one so that letting go of it always goes through shutdown().
#pragma once

#include <set>
#include <string>

namespace rdr {
class InStream;
class OutStream;
}  // namespace rdr

namespace io {

class Io;

class IoHandler {
public:
  virtual ~IoHandler() = default;
  // The connection has data (or a pending error or time-out) to read.
  virtual void ioReadable(Io& io) = 0;
  // The connection can take more output.
  virtual void ioWritable(Io& /*io*/) {}
  // The connection is shut down; the Io goes away after this call.
  virtual void ioClosed(Io& /*io*/) {}
};

class Io {
public:
  Io(const Io&) = delete;
  Io& operator=(const Io&) = delete;

  // Attaches the handler (null detaches it); read says whether it wants to
  // hear about readability.
  virtual void setHandler(IoHandler* handler, bool read) = 0;
  // Releases the connection: optionally after writing the pending output,
  // telling the handler ioClosed when tellHandler is set. The object is
  // deleted once the shutdown is complete.
  virtual void shutdown(bool flush, bool tellHandler) = 0;
  // Has the handler told ioReadable soon, even without new data.
  virtual void markReadable();
  // A text naming the connection for logs.
  virtual const char* getName() = 0;
  // The peer's address as text; empty when there is none to give.
  virtual const char* getPeerName() { return ""; }
  // Time-out of both streams, in milliseconds (-1: none).
  virtual void setTimeout(int timeoutMs) = 0;

  rdr::InStream* in = nullptr;
  rdr::OutStream* out = nullptr;
  // Properties of the connection ("incoming", "secureTransport", ...).
  std::set<std::string> flags;

protected:
  Io() = default;
  virtual ~Io() = default;
};

// Owns an Io: replacing or releasing it shuts it down with the held flags.
class IoOwner {
public:
  IoOwner() = default;
  explicit IoOwner(Io* io, bool flush = false, bool tellHandler = false)
      : flush(flush), tellHandler(tellHandler), io_(io) {}
  IoOwner(IoOwner&& other) noexcept : flush(other.flush), tellHandler(other.tellHandler), io_(other.release()) {}
  IoOwner& operator=(IoOwner&& other) noexcept;
  ~IoOwner() { reset(); }

  Io* get() const { return io_; }
  Io* operator->() const { return io_; }
  Io& operator*() const { return *io_; }
  explicit operator bool() const { return io_ != nullptr; }

  // Gives the Io up without shutting it down.
  Io* release() {
    Io* io = io_;
    io_ = nullptr;
    return io;
  }
  // Shuts the held Io down (with flush and tellHandler) and holds `io`.
  void reset(Io* io = nullptr);

  bool flush = false;
  bool tellHandler = false;

private:
  Io* io_ = nullptr;
};

}  // namespace io
