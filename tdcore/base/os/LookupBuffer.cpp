/*
 * Sizes the buffer for re-entrant user and group lookups, and wipes its bytes with
 * plat::secureZero before they are released or cut whenever secure is set.
 */
#include "os/LookupBuffer.h"

#include "plat/StrUtil.h"

namespace os {

namespace {

constexpr size_t kInitialSize = 1024;

}  // namespace

LookupBuffer::~LookupBuffer() {
  if (secure && !bytes_.empty())
    plat::secureZero(bytes_.data(), bytes_.size());
}

void LookupBuffer::replace(size_t size) {
  if (secure && !bytes_.empty())
    plat::secureZero(bytes_.data(), bytes_.size());
  std::vector<char> fresh(size);
  bytes_.swap(fresh);
}

void LookupBuffer::reset() {
  // For example, after one grow a 2048-byte buffer is cut to 1024 bytes and only its tail is
  // wiped; a larger buffer is replaced whole, which frees its storage.
  if (bytes_.size() >= kInitialSize && bytes_.size() <= 2 * kInitialSize + 1) {
    if (secure)
      plat::secureZero(bytes_.data() + kInitialSize, bytes_.size() - kInitialSize);
    bytes_.resize(kInitialSize);
  } else {
    replace(kInitialSize);
  }
}

void LookupBuffer::grow() { replace(bytes_.size() * 2); }

}  // namespace os
