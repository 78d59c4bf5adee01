// SHA-1, SHA-224, SHA-256, SHA-384 and SHA-512 digests over the installed
// Mbed TLS library. SHA-1 is only for legacy formats and must be asked for.
#pragma once

#include <memory>

#include "plat/MBuf.h"
#include "rdr/Types.h"

namespace rdr {
class InStream;
class OutStream;
}  // namespace rdr

namespace crypto {

class Sha {
public:
  static constexpr int kMaxDigestBytes = 64;

  // digestBits is 224, 256, 384, 512, or 160 with allowSha1ForLegacyCode;
  // anything else is a failed assertion. Starts a digest.
  Sha(rdr::u32 digestBits, bool allowSha1ForLegacyCode);
  ~Sha();
  Sha(const Sha&) = delete;
  Sha& operator=(const Sha&) = delete;

  // Begins a new digest.
  void start();
  void update(int len, const rdr::u8* data);
  // Writes digestBits / 8 bytes; bufSize must hold them. Start again before
  // the next digest.
  void finish(rdr::u8* out, int bufSize);

  rdr::u32 digestBits() const { return digestBits_; }
  int digestBytes() const { return static_cast<int>(digestBits_ / 8); }
  // The hash block: 64 bytes up to SHA-256, 128 above.
  int blockBytes() const { return digestBits_ <= 256 ? 64 : 128; }

  // The digest of everything `in` yields until it has no more data or ends.
  static plat::MBuf<rdr::u8> digestStream(rdr::u32 digestBits, rdr::InStream& in, bool allowSha1ForLegacyCode);

  // The running state, field by field in host byte order: SHA-1 the 8-byte
  // counter, 20-byte state and 64-byte block; SHA-224/256 counter (8), state
  // (32), block (64) and the is-224 byte; SHA-384/512 counter (16), state
  // (64), block (128) and the is-384 byte.
  void saveState(rdr::OutStream& os);
  // Reads what saveState wrote for a digest of the same size; a state whose
  // flag byte names the other size throws plat::Exception "Sha::restoreState:
  // bad state" and leaves the running digest as it was.
  void restoreState(rdr::InStream& is);

private:
  struct Context;
  struct ContextDeleter {
    void operator()(Context* context) const;
  };

  rdr::u32 digestBits_;
  std::unique_ptr<Context, ContextDeleter> context_;
};

}  // namespace crypto
