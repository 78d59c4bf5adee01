// HMAC (RFC 2104) over any of the SHA digests of crypto::Sha.
#pragma once

#include <memory>
#include <span>

#include "crypto/Sha.h"

namespace crypto {

class Hmac {
public:
  Hmac() = default;
  ~Hmac();
  Hmac(const Hmac&) = delete;
  Hmac& operator=(const Hmac&) = delete;

  // A digest of digestBits (SHA-1 allowed); a key with a data pointer is set.
  void init(rdr::u32 digestBits, std::span<const rdr::u8> key);
  // A key longer than the hash block is replaced by its digest.
  void setKey(std::span<const rdr::u8> key);
  // A new message with the same key.
  void reset();
  void update(std::span<const rdr::u8> data);
  // Writes digestBits / 8 bytes; outLen must hold them.
  void finish(rdr::u8* out, int outLen);

  int digestBytes() const { return sha_->digestBytes(); }

  // The digest's running state, then the inner and outer pads (128 bytes each).
  void saveState(rdr::OutStream& os);
  void restoreState(rdr::InStream& is);

private:
  int blockBytes() const { return sha_->blockBytes(); }

  std::unique_ptr<Sha> sha_;
  rdr::u8 ipad_[128] = {};
  rdr::u8 opad_[128] = {};
};

}  // namespace crypto
