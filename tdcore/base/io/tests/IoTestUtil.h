// Helpers of the connection tests: the clock in milliseconds, a socket pair,
// running the loop until something happened, and a connection over in-memory
// streams.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "io/FdManager.h"
#include "io/Io.h"
#include "plat/Time.h"
#include "rdr/MemInStream.h"
#include "rdr/MemOutStream.h"
#include "rdr/tests/StreamTestUtil.h"

namespace iotest {

// The monotonic clock in milliseconds.
inline int64_t nowMs() { return plat::getMonotonicTime() / plat::kTicksPerMs; }

// A connected pair of stream sockets. fds[0] is meant to be handed to the code
// under test, which owns it from then on; the test keeps the peer end fds[1].
struct SocketPair {
  SocketPair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0); }
  ~SocketPair() {
    if (fds[1] >= 0)
      close(fds[1]);
  }
  SocketPair(const SocketPair&) = delete;
  SocketPair& operator=(const SocketPair&) = delete;
  void closePeer() {
    close(fds[1]);
    fds[1] = -1;
  }
  // Everything the peer end can read now, without waiting.
  std::string drainPeer() {
    std::string out;
    char buf[65536];
    while (true) {
      ssize_t n = recv(fds[1], buf, sizeof buf, MSG_DONTWAIT);
      if (n <= 0)
        break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
  int fds[2];
};

// Passes of the loop until done() holds or ms milliseconds went by.
inline bool runUntil(io::FdSelectManager& mgr, const std::function<bool()>& done, int ms = 3000) {
  int64_t end = nowMs() + ms;
  while (!done()) {
    if (nowMs() > end)
      return false;
    mgr.processEvents(10);
  }
  return true;
}

using rdrtest::thrownMessage;

// A connection whose input is a fixed byte string and whose output is kept in
// memory. It deletes itself on shutdown, recording that in *shutDown.
class MemIo : public io::Io {
public:
  // Each flush of the output is counted in *flushes when given.
  MemIo(std::string input, bool* shutDown = nullptr, int* flushes = nullptr)
      : input_(std::move(input)), inStream_(input_.data(), input_.size()), shutDown_(shutDown) {
    outStream_.counter = flushes;
    in = &inStream_;
    out = &outStream_;
  }

  void setHandler(io::IoHandler* h, bool read) override {
    handler = h;
    readWanted = read;
  }
  void shutdown(bool flush, bool tellHandler) override {
    if (flush)
      out->flush();
    if (tellHandler && handler)
      handler->ioClosed(*this);
    if (shutDown_)
      *shutDown_ = true;
    delete this;
  }
  const char* getName() override { return "<mem>"; }
  void setTimeout(int) override {}

  std::string written() { return rdrtest::contents(outStream_); }
  // Lets the handler read.
  void readable() { handler->ioReadable(*this); }

  io::IoHandler* handler = nullptr;
  bool readWanted = false;

private:
  struct CountingOut : rdr::MemOutStream {
    void flush() override {
      if (counter)
        ++*counter;
    }
    int* counter = nullptr;
  };

  std::string input_;
  rdr::MemInStream inStream_;
  CountingOut outStream_;
  bool* shutDown_;
};

}  // namespace iotest
