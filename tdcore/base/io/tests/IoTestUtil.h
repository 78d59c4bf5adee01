// Helpers of the connection tests: running the loop until something
// happened, and a connection over in-memory streams.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "io/FdManager.h"
#include "io/Io.h"
#include "plat/Time.h"
#include "rdr/MemInStream.h"
#include "rdr/MemOutStream.h"
#include "rdr/tests/StreamTestUtil.h"

namespace iotest {

// Passes of the loop until done() holds or ms milliseconds went by.
inline bool runUntil(io::FdSelectManager& mgr, const std::function<bool()>& done, int ms = 3000) {
  int64_t end = plat::getMonotonicTime() / 10000 + ms;
  while (!done()) {
    if (plat::getMonotonicTime() / 10000 > end)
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

  std::string written() {
    return std::string(reinterpret_cast<const char*>(outStream_.data()), static_cast<size_t>(outStream_.length()));
  }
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
