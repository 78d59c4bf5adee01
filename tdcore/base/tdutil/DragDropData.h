// tdutil::DragDropData: what a drag carries, as the widget tree and the window
// layer see it: a byte payload with a wipe flag (a buffer whose bytes are
// zeroed before they are released).
#pragma once

#include "plat/MBuf.h"

namespace tdutil {

// The payload bytes; the buffer's secure flag is the wipe flag.
using DragBytes = plat::MBuf<unsigned char>;

class DragDropData {
public:
  virtual ~DragDropData() = default;
  // Copies the payload and its wipe flag into out; returns the wipe flag.
  virtual bool copyTo(DragBytes& out) = 0;
  // Stores a copy of size bytes (a negative size stores none).
  virtual void setData(int size, const void* bytes) = 0;
  virtual bool hasData() = 0;
};

}  // namespace tdutil
