#include "crypto/RandomStream.h"

#include <unistd.h>

#include <cstring>
#include <span>

#include "crypto/Entropy.h"
#include "crypto/Hmac.h"
#include "plat/Exception.h"
#include "plat/StrUtil.h"

namespace crypto {

namespace {

constexpr int kStateSize = 32;

// The HMAC-DRBG working state (NIST SP 800-90A) over HMAC-SHA-256.
struct Generator {
  plat::Mutex mutex;
  rdr::u8 V[kStateSize] = {};
  rdr::u8 K[kStateSize] = {};
  bool instantiated = false;
  // The process that seeded the state: a forked child seeds its own, so that
  // parent and child never hand out the same bytes.
  pid_t seededBy = 0;
  random_detail::EntropySource entropy = nullptr;

  // out = HMAC(K, V || extra...)
  void hmac(rdr::u8* out, std::span<const rdr::u8> a = {}, std::span<const rdr::u8> b = {}) {
    Hmac h;
    h.init(256, std::span<const rdr::u8>(K, kStateSize));
    h.update(std::span<const rdr::u8>(V, kStateSize));
    if (!a.empty())
      h.update(a);
    if (!b.empty())
      h.update(b);
    h.finish(out, kStateSize);
  }

  // The HMAC-DRBG update function; seed is empty or 32 bytes.
  void update(std::span<const rdr::u8> seed) {
    const rdr::u8 zero = 0x00, one = 0x01;
    hmac(K, std::span<const rdr::u8>(&zero, 1), seed);
    hmac(V);
    if (seed.empty())
      return;
    hmac(K, std::span<const rdr::u8>(&one, 1), seed);
    hmac(V);
  }

  void instantiateIfNeeded() {
    pid_t pid = getpid();
    if (instantiated && seededBy == pid)
      return;
    instantiated = false;
    rdr::u8 seed[kStateSize];
    (entropy ? entropy : &os::getEntropy)(seed, kStateSize);
    memset(V, 0x01, sizeof V);
    memset(K, 0x00, sizeof K);
    update(std::span<const rdr::u8>(seed, kStateSize));
    plat::secureZero(seed, sizeof seed);
    instantiated = true;
    seededBy = pid;
  }

  // The next 16 bytes of output.
  void generate(rdr::u8* block) {
    instantiateIfNeeded();
    hmac(V);
    memcpy(block, V, RandomStream::kBlockSize);
    update({});
  }
};

Generator& generator() {
  static Generator instance;
  return instance;
}

}  // namespace

namespace random_detail {

void setEntropySource(EntropySource source) {
  Generator& g = generator();
  std::lock_guard<plat::Mutex> lock(g.mutex);
  g.entropy = source;
  g.instantiated = false;
}

}  // namespace random_detail

RandomStream::RandomStream() : lock_(generator().mutex) {
  rewindable_ = false;
  ptr_ = end_ = block_;
  overrun(kBlockSize);
}

RandomStream::~RandomStream() { plat::secureZero(block_, sizeof block_); }

bool RandomStream::overrun(int n) {
  if (n > kBlockSize)
    throw plat::Exception("item size too large");
  ptr_ = end_ = block_;
  generator().generate(block_);
  end_ = block_ + kBlockSize;
  return true;
}

}  // namespace crypto
