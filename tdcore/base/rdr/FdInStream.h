// Byte streams over file descriptors (pipes, sockets, terminals) that wait in
// select() with a time-out when the descriptor would block.
#pragma once

#include "rdr/BufferedInStream.h"
#include "rdr/BufferedOutStream.h"

namespace rdr {

// Waits until fd is readable or writable; false on time-out. A negative
// time-out waits without limit. Descriptors above 1023 throw "select"
// (EMFILE): select() cannot watch them.
bool selectFd(int fd, int timeoutMs, bool forRead, bool forWrite);

class FdInStream : public BufferedNonBlockableInStream {
public:
  // bufSize below 0: 16800.
  FdInStream(int fd, int bufSize = -1);
  FdInStream(FdInStream&& other) noexcept;
  ~FdInStream() override;

  int getFd() const { return fd_; }
  int timeoutMs = -1;
  bool ownsFd = false;
  // Set by the owner when its time-out fired: every later read fails at once.
  bool timedOut = false;

protected:
  int readData(u8* dest, int max) override;

private:
  int fd_;
};

class FdOutStream : public BufferedLazyOutStream {
public:
  class Callback {
  public:
    virtual ~Callback() = default;
    // After every write(): blocked when it took nothing or would block.
    virtual void outputBlocked(FdOutStream* stream, bool blocked) = 0;
    virtual void writeShutdown(FdOutStream* stream) = 0;
  };

  // maxBufSize below 0: the MaxOutBufferSize parameter.
  FdOutStream(int fd, int maxBufSize = -1);
  ~FdOutStream() override;

  int getFd() const { return fd_; }
  // Half-closes the descriptor when nothing is unflushed (else leaves it to
  // the callback's owner), then tells the callback. Returns true.
  bool shutdownWrite() override;
  bool doesThrowErrors() const { return throwErrors_ || blocking_; }

  bool ownsFd = false;
  Callback* callback = nullptr;

protected:
  int writeData(const u8* data, int len, bool needWrite) override;

private:
  int fd_;
};

}  // namespace rdr
