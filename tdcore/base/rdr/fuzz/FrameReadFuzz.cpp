// Fuzzes the framed-message reader over arbitrary bytes delivered in small
// pieces with would-block points: every message must end in its payload, the
// end of the data, or one of the stream exceptions, and a reader that is told
// "would block" must resume where its checkpoint left it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "plat/Exception.h"
#include "rdr/BufferedInStream.h"
#include "rdr/FramedInStream.h"
#include "rdr/MemOutStream.h"

namespace {

// Hands out the data `chunk` bytes at a time and reports "nothing yet" on
// every other call once `blocking` is set.
class PieceStream : public rdr::BufferedNonBlockableInStream {
public:
  PieceStream(const uint8_t* data, size_t size, int bufSize, int chunk, bool blocking)
      : rdr::BufferedNonBlockableInStream(bufSize), data_(data), size_(size), chunk_(chunk), blocking_(blocking) {}

protected:
  int readData(rdr::u8* dest, int max) override {
    if (blocking_ && (calls_++ & 1))
      return 0;
    if (at_ >= size_)
      throw rdr::EndOfStream("End of IO stream");
    size_t n = std::min({static_cast<size_t>(max), static_cast<size_t>(chunk_), size_ - at_});
    memcpy(dest, data_ + at_, n);
    at_ += n;
    return static_cast<int>(n);
  }

private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  int chunk_;
  bool blocking_;
  unsigned calls_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2)
    return 0;
  // First byte: piece size, buffer size and whether reads may block.
  uint8_t mode = data[0];
  std::vector<uint8_t> bytes(data + 1, data + size);
  bool blocking = (mode & 0x80) != 0;
  int chunk = 1 + (mode & 0x1F);
  int bufSize = (mode & 0x40) ? 64 : 4096;
  PieceStream source(bytes.data(), bytes.size(), bufSize, chunk, blocking);
  source.setNonBlocking(blocking);
  rdr::InStreamV4 in(&source);
  rdr::MemOutStream copy(0, 1 << 20);
  int blocks = 0;
  try {
    for (int message = 0; message < 1000 && blocks < 100000; message++) {
      try {
        if (!in.startMsg(!blocking)) {
          blocks++;
          message--;
          continue;
        }
        switch ((mode + message) % 4) {
          case 0:
            in.skipRestOfMsg();
            break;
          case 1:
            in.copyRestOfMsg(copy);
            break;
          case 2:
            while (!in.atEnd())
              in.readU16();
            break;
          default: {
            rdr::u8 buf[100];
            while (!in.atEnd()) {
              in.readBytes(buf, 1 + in.nUnread() % 100);
              in.setCheckpoint();
            }
            break;
          }
        }
        in.endMsg();
      } catch (const rdr::BlockException&) {
        // Resumes from the checkpoint on the next pass.
        blocks++;
        message--;
      }
    }
  } catch (const plat::Exception&) {
  }
  return 0;
}
