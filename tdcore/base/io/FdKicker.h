// A self-pipe served by the thread's descriptor manager: a byte written to it
// (also from an asynchronous signal handler) wakes the waiting select() and
// reaches a callback inside the loop.
#pragma once

#include <sys/types.h>

#include <memory>

#include "io/FdHandler.h"
#include "rdr/Types.h"

namespace rdr {
class InStream;
class FdInStream;
}  // namespace rdr

namespace io {

class FdKicker;
class FdManager;

class FdKickerCallback {
public:
  virtual ~FdKickerCallback() = default;
  // Called in the loop; the bytes written to the pipe are read from `in`.
  // A callback that consumes bytes sets the stream's checkpoint after each of
  // them: when a read then finds the pipe empty, the stream goes back to the
  // last checkpoint.
  virtual void kicked(FdKicker& kicker, rdr::InStream& in) = 0;
};

class FdKicker : public FdHandler {
public:
  // Registers with the thread's current manager, which must exist.
  explicit FdKicker(FdKickerCallback* callback);
  ~FdKicker() override;

  // One write() of the byte to the pipe; returns write()'s result and retries
  // nothing. Async-signal-safe.
  ssize_t kick(rdr::u8 byte);
  // Discards what the pipe holds.
  void drain();

  void handleReadable() override;
  void managerDestroyed() override { manager = nullptr; }

  rdr::InStream& inStream();

  FdKickerCallback* callback;
  // The manager the kicker is registered with; null once it is gone.
  FdManager* manager;
  int writeFd = -1;
  bool ownWriteFd = true;

private:
  std::unique_ptr<rdr::FdInStream> in_;
};

}  // namespace io
