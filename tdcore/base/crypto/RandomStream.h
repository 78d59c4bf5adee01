// crypto::RandomStream: random bytes as an input stream, drawn from the one
// process-wide HMAC-DRBG generator (HMAC-SHA-256) seeded from the kernel.
// A stream holds the generator's recursive mutex for its whole life, so
// streams of different threads are served one after the other.
#pragma once

#include <mutex>

#include "plat/Thread.h"
#include "rdr/InStream.h"

namespace crypto {

class RandomStream : public rdr::InStream {
public:
  static constexpr int kBlockSize = 16;

  // Seeds the generator on first use (throws the entropy errors when the
  // kernel gives none) and fills the first block.
  RandomStream();
  ~RandomStream() override;

  int pos() override { return 0; }

protected:
  // A fresh block of 16 bytes; items of 17 bytes or more throw
  // plat::Exception "item size too large" (readBytes takes them block by
  // block).
  bool overrun(int n) override;

private:
  std::unique_lock<plat::Mutex> lock_;
  rdr::u8 block_[kBlockSize] = {};
};

namespace random_detail {

// Where the generator takes its seed from (null: os::getEntropy). Setting it
// forgets the generator's state, so that the next stream seeds afresh; for
// tests of the generator's output.
using EntropySource = void (*)(rdr::u8* buf, int len);
void setEntropySource(EntropySource source);

}  // namespace random_detail

}  // namespace crypto
