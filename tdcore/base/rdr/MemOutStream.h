// rdr::MemOutStream: a growable in-memory output stream, the usual builder of
// texts and messages (see rdr::StrWriter).
#pragma once

#include <cstdlib>
#include <memory>

#include "plat/String.h"
#include "rdr/OutStream.h"

namespace rdr {

// Releases a buffer taken from a memory stream.
struct FreeDeleter {
  void operator()(void* p) const { free(p); }
};
using HeapBuffer = std::unique_ptr<u8[], FreeDeleter>;

class MemOutStream : public OutStream {
public:
  struct TakenString {
    plat::String data;
    u32 size = 0;  // bytes in the handed-over buffer
  };
  struct TakenData {
    int length = 0;
    HeapBuffer data;
    bool wipe = false;
  };

  // initialSize below 0 means 256, 0 allocates nothing; maxSize 0 = no cap.
  explicit MemOutStream(int initialSize = -1, int maxSize = 0);
  ~MemOutStream() override;

  void writeBytes(const void* data, int len) override;
  int length() override { return static_cast<int>(ptr_ - start_); }
  int spaceLeft() override;

  void setMaxSize(int maxSize);
  // Appends a 0 byte unless the data already ends with one; a full capped
  // stream can still be terminated. The 0 counts in length().
  void nulTerminate();

  // The data so far (length() bytes).
  const u8* data() const { return start_; }

  // nulTerminate(), then hands the whole buffer over; the stream is left empty.
  TakenString takeString();
  // Hands the buffer over as it is; the stream is left empty.
  HeapBuffer takeBuffer();
  TakenData takeData();

protected:
  int overrun(int itemSize, int nItems) override;

private:
  void setEnd();
  void releaseAll();

  u8* start_ = nullptr;
  int allocSize_ = 0;
  int maxSize_ = 0;
};

}  // namespace rdr
