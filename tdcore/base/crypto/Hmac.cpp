/*
 * Computes HMAC over a crypto::Sha digest. setKey turns the key into inner and outer pads, reset
 * feeds the inner pad into a new digest, update adds message bytes, and finish closes the inner
 * digest and hashes it behind the outer pad. init must come first, since the other methods assert
 * that the digest exists. The pads and the running digest can be saved to a stream and restored,
 * and the destructor wipes both pads.
 */
#include "crypto/Hmac.h"

#include <cstring>

#include "plat/Exception.h"
#include "plat/StrUtil.h"
#include "rdr/InStream.h"
#include "rdr/OutStream.h"

namespace crypto {

Hmac::~Hmac() {
  plat::secureZero(ipad_, sizeof ipad_);
  plat::secureZero(opad_, sizeof opad_);
}

void Hmac::init(rdr::u32 digestBits, std::span<const rdr::u8> key) {
  sha_ = std::make_unique<Sha>(digestBits, true);
  // A span with a null data pointer leaves the pads untouched (zero in a new object), so setKey
  // can be called later.
  if (key.data())
    setKey(key);
}

void Hmac::setKey(std::span<const rdr::u8> key) {
  PLAT_ASSERT(sha_);
  PLAT_ASSERT(key.size() <= 0x7FFFFFFF);
  rdr::u8 hashedKey[Sha::kMaxDigestBytes];
  // Example: for SHA-256 the block is 64 bytes, so a 100-byte key becomes its 32-byte digest and
  // is then zero-padded like any shorter key.
  if (key.size() > static_cast<size_t>(blockBytes())) {
    Sha keySha(sha_->digestBits(), true);
    keySha.update(static_cast<int>(key.size()), key.data());
    keySha.finish(hashedKey, sizeof hashedKey);
    key = std::span<const rdr::u8>(hashedKey, static_cast<size_t>(keySha.digestBytes()));
  }
  memset(ipad_, 0, sizeof ipad_);
  if (!key.empty())
    memcpy(ipad_, key.data(), key.size());
  plat::secureZero(hashedKey, sizeof hashedKey);
  // All 128 bytes are padded, but reset and finish feed only blockBytes of them, so SHA-256 uses
  // the first 64.
  for (size_t i = 0; i < sizeof ipad_; i++) {
    opad_[i] = ipad_[i] ^ 0x5C;
    ipad_[i] ^= 0x36;
  }
  reset();
}

void Hmac::reset() {
  PLAT_ASSERT(sha_);
  sha_->start();
  sha_->update(blockBytes(), ipad_);
}

void Hmac::update(std::span<const rdr::u8> data) {
  PLAT_ASSERT(sha_);
  PLAT_ASSERT(data.size() <= 0x7FFFFFFF);
  sha_->update(static_cast<int>(data.size()), data.data());
}

void Hmac::finish(rdr::u8* out, int outLen) {
  PLAT_ASSERT(sha_);
  rdr::u8 inner[Sha::kMaxDigestBytes];
  // From here the digest object carries the outer hash and ends finished, so the next message
  // needs reset, which restarts with the inner pad.
  sha_->finish(inner, sizeof inner);
  sha_->start();
  sha_->update(blockBytes(), opad_);
  sha_->update(sha_->digestBytes(), inner);
  plat::secureZero(inner, sizeof inner);
  sha_->finish(out, outLen);
}

void Hmac::saveState(rdr::OutStream& os) {
  PLAT_ASSERT(sha_);
  sha_->saveState(os);
  os.writeBytes(ipad_, sizeof ipad_);
  os.writeBytes(opad_, sizeof opad_);
}

void Hmac::restoreState(rdr::InStream& is) {
  PLAT_ASSERT(sha_);
  // Everything is read before anything is replaced, so that a state cut
  // short leaves this MAC as it was.
  auto sha = std::make_unique<Sha>(sha_->digestBits(), true);
  sha->restoreState(is);
  rdr::u8 ipad[sizeof ipad_];
  rdr::u8 opad[sizeof opad_];
  try {
    is.readBytes(ipad, sizeof ipad);
    is.readBytes(opad, sizeof opad);
  } catch (...) {
    plat::secureZero(ipad, sizeof ipad);
    plat::secureZero(opad, sizeof opad);
    throw;
  }
  sha_ = std::move(sha);
  memcpy(ipad_, ipad, sizeof ipad_);
  memcpy(opad_, opad, sizeof opad_);
  plat::secureZero(ipad, sizeof ipad);
  plat::secureZero(opad, sizeof opad);
}

}  // namespace crypto
