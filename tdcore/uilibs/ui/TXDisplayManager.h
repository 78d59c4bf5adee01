// The X connection's descriptor in the user-interface loop's select set: its
// only job is to make a wait return when X data arrives. The data itself is
// read by Xlib when the loop next drains the X event queue.
#pragma once

#include "io/Io.h"

namespace io {
class FdIo;
}

namespace tx {

class TXDisplayManager : public io::IoHandler {
public:
  // Holds a descriptor object without a descriptor yet.
  TXDisplayManager();
  // Shuts the descriptor object down; the X connection stays open.
  ~TXDisplayManager() override;
  TXDisplayManager(const TXDisplayManager&) = delete;
  TXDisplayManager& operator=(const TXDisplayManager&) = delete;

  // Opens the display (DISPLAY decides) and registers its descriptor, not
  // owned, with the thread's descriptor manager for reading.
  void open();

  void ioReadable(io::Io&) override {}
  void ioWritable(io::Io&) override {}
  void ioClosed(io::Io&) override {}

  io::FdIo* fdIo() const { return fdIo_; }

private:
  io::FdIo* fdIo_;
  bool flushOnShutdown_ = false;
  bool tellOnShutdown_ = false;
};

}  // namespace tx
