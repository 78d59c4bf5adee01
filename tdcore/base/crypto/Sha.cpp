/*
 * Wraps the Mbed TLS SHA-1, SHA-256 and SHA-512 contexts behind one class chosen by digest size.
 * SHA-224 shares the SHA-256 context and SHA-384 shares the SHA-512 one, each told apart by a flag
 * given to start. Every operation switches on digestBits_ to reach the matching union member,
 * asserts that the library returned zero, and wipes scratch digests. saveState and restoreState
 * copy the counter, state and pending block as raw bytes, plus the size flag for the shared types;
 * restore reads into a separate context so that a failed read changes nothing.
 */
#include "crypto/Sha.h"

#include <mbedtls/sha1.h>
#include <mbedtls/sha256.h>
#include <mbedtls/sha512.h>

#include <algorithm>
#include <cstring>

#include "plat/Exception.h"
#include "plat/StrUtil.h"
#include "rdr/Exceptions.h"
#include "rdr/InStream.h"
#include "rdr/OutStream.h"

namespace crypto {

// One allocation large enough for any of the three context types.
struct Sha::Context {
  // Only the member matching digestBits_ is ever used; zeroing and wiping always cover the whole
  // union.
  union {
    mbedtls_sha1_context sha1;
    mbedtls_sha256_context sha256;
    mbedtls_sha512_context sha512;
  };
};

// The whole union is wiped before it is freed, whichever member was in use.
void Sha::ContextDeleter::operator()(Context* context) const {
  plat::secureZero(context, sizeof(Context));
  delete context;
}

namespace {

// The largest run of buffered bytes that digestStream hashes in one update.
constexpr int kStreamPiece = 4096;

template <typename T>
void writeField(rdr::OutStream& os, const T& field) {
  // The byte count comes from the field's type, so the counter and state widths follow the context
  // type being saved.
  os.writeBytes(&field, static_cast<int>(sizeof field));
}

template <typename T>
void readField(rdr::InStream& is, T& field) {
  is.readBytes(&field, static_cast<int>(sizeof field));
}

// The counter, running state and pending block, which every context type has.
template <typename C>
void writeRunning(rdr::OutStream& os, const C& c) {
  writeField(os, c.total);
  writeField(os, c.state);
  writeField(os, c.buffer);
}

template <typename C>
void readRunning(rdr::InStream& is, C& c) {
  readField(is, c.total);
  readField(is, c.state);
  readField(is, c.buffer);
}

// The byte that tells the shorter digest of a context type from the longer
// one; it must name the size of this digest.
int readSizeFlag(rdr::InStream& is, bool shorter) {
  int flag = is.readU8();
  // Example: restoring into a SHA-224 digest requires flag 1, so a state saved by SHA-256 (flag 0)
  // is rejected.
  if (flag != (shorter ? 1 : 0))
    throw plat::Exception("Sha::restoreState: bad state");
  return flag;
}

}  // namespace

Sha::Sha(rdr::u32 digestBits, bool allowSha1ForLegacyCode) : digestBits_(digestBits), context_(new Context) {
  PLAT_ASSERT((digestBits == 160 && allowSha1ForLegacyCode) || digestBits == 224 || digestBits == 256 ||
              digestBits == 384 || digestBits == 512);
  // The whole context is zeroed before start initialises the member for this size.
  memset(static_cast<void*>(context_.get()), 0, sizeof(Context));
  start();
}

Sha::~Sha() = default;

void Sha::start() {
  int rv;
  switch (digestBits_) {
    case 160:
      mbedtls_sha1_init(&context_->sha1);
      rv = mbedtls_sha1_starts_ret(&context_->sha1);
      break;
    case 224:
    case 256:
      mbedtls_sha256_init(&context_->sha256);
      // A nonzero second argument selects the 224-bit variant, so both sizes share this context
      // and code path.
      rv = mbedtls_sha256_starts_ret(&context_->sha256, digestBits_ == 224);
      break;
    default:
      mbedtls_sha512_init(&context_->sha512);
      rv = mbedtls_sha512_starts_ret(&context_->sha512, digestBits_ == 384);
      break;
  }
  PLAT_ASSERT(!rv);
}

void Sha::update(int len, const rdr::u8* data) {
  PLAT_ASSERT(len >= 0 && (data || len == 0));
  // An empty update returns early, so a null pointer with length zero never reaches the library.
  if (len == 0)
    return;
  size_t n = static_cast<size_t>(len);
  int rv;
  switch (digestBits_) {
    case 160:
      rv = mbedtls_sha1_update_ret(&context_->sha1, data, n);
      break;
    case 224:
    case 256:
      rv = mbedtls_sha256_update_ret(&context_->sha256, data, n);
      break;
    default:
      rv = mbedtls_sha512_update_ret(&context_->sha512, data, n);
      break;
  }
  PLAT_ASSERT(!rv);
}

void Sha::finish(rdr::u8* out, int bufSize) {
  PLAT_ASSERT(bufSize >= static_cast<int>(digestBits_ / 8));
  // The library writes whole words; the digest is cut from a scratch copy.
  rdr::u8 digest[kMaxDigestBytes] = {};
  int rv;
  switch (digestBits_) {
    case 160:
      rv = mbedtls_sha1_finish_ret(&context_->sha1, digest);
      break;
    case 224:
    case 256:
      rv = mbedtls_sha256_finish_ret(&context_->sha256, digest);
      break;
    default:
      rv = mbedtls_sha512_finish_ret(&context_->sha512, digest);
      break;
  }
  PLAT_ASSERT(!rv);
  // Only digestBits / 8 bytes reach out, for example 28 for SHA-224 out of the 64-byte scratch.
  memcpy(out, digest, digestBits_ / 8);
  plat::secureZero(digest, sizeof digest);
}

plat::MBuf<rdr::u8> Sha::digestStream(rdr::u32 digestBits, rdr::InStream& in, bool allowSha1ForLegacyCode) {
  Sha sha(digestBits, allowSha1ForLegacyCode);
  try {
    for (;;) {
      // The loop ends when nothing is buffered and check(false, 1) reports no more data. A thrown
      // EndOfStream ends it too, and the digest then covers the bytes taken so far.
      if (in.nUnread() == 0 && !in.check(false, 1))
        break;
      // At most kStreamPiece bytes per update, taken only from what the stream already holds in
      // its buffer.
      int n = std::min(in.nUnread(), kStreamPiece);
      sha.update(n, in.getPtr());
      in.advance(n);
      in.setCheckpoint();
    }
  } catch (const rdr::EndOfStream&) {
  }
  plat::MBuf<rdr::u8> digest(sha.digestBytes(), true);
  sha.finish(digest.data(), digest.length());
  return digest;
}

void Sha::saveState(rdr::OutStream& os) {
  switch (digestBits_) {
    case 160:
      writeRunning(os, context_->sha1);
      break;
    case 224:
    case 256:
      writeRunning(os, context_->sha256);
      // The size flag follows the running state so that restoreState can reject a state saved by
      // the other size of this context.
      os.writeU8(context_->sha256.is224 ? 1 : 0);
      break;
    default:
      writeRunning(os, context_->sha512);
      os.writeU8(context_->sha512.is384 ? 1 : 0);
      break;
  }
}

void Sha::restoreState(rdr::InStream& is) {
  // Read into a fresh context first, so that a bad state leaves this digest
  // as it was.
  Context fresh;
  memset(static_cast<void*>(&fresh), 0, sizeof fresh);
  try {
    switch (digestBits_) {
      case 160:
        readRunning(is, fresh.sha1);
        break;
      case 224:
      case 256:
        readRunning(is, fresh.sha256);
        fresh.sha256.is224 = readSizeFlag(is, digestBits_ == 224);
        break;
      default:
        readRunning(is, fresh.sha512);
        fresh.sha512.is384 = readSizeFlag(is, digestBits_ == 384);
        break;
    }
  } catch (...) {
    plat::secureZero(&fresh, sizeof fresh);
    throw;
  }
  // The live context is overwritten only after every field has been read successfully.
  memcpy(static_cast<void*>(context_.get()), &fresh, sizeof fresh);
  plat::secureZero(&fresh, sizeof fresh);
}

}  // namespace crypto
