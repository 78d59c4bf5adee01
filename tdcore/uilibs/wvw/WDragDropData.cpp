/*
 * Holds a drag payload in a DragBytes buffer whose secure flag serves as the wipe flag; store
 * decides whether a buffer's storage is reused or replaced.
 */
#include "wvw/WDragDropData.h"

#include <cstring>

namespace wvw {

namespace {

constexpr int kSmallBuffer = 128;

}  // namespace

WDragDropData::WDragDropData(const char* typeName) : typeName_(plat::String::copy(typeName)) {}

WDragDropData::~WDragDropData() = default;

void WDragDropData::store(tdutil::DragBytes& buf, const void* bytes, int n) {
  if (n < 0 || (n > 0 && !bytes))
    n = 0;
  int size = buf.length();
  // For a buffer of 200 bytes, n 120 reuses the storage and n 50 replaces it with 50 bytes; a
  // buffer of 100 keeps its storage for any n up to 100.
  if (n <= size && (n >= size / 2 || size < kSmallBuffer)) {
    if (n > 0)
      memmove(buf.data(), bytes, static_cast<size_t>(n));
    buf.shrinkInPlace(n);
    return;
  }
  buf.assign(static_cast<const unsigned char*>(bytes), n);
}

bool WDragDropData::copyTo(tdutil::DragBytes& out) {
  if (&out == &bytes_)
    return getWipe();
  store(out, bytes_.data(), bytes_.length());
  out.setSecure(getWipe());
  return getWipe();
}

void WDragDropData::setData(int size, const void* bytes) { store(bytes_, bytes, size); }

bool WDragDropData::hasData() { return bytes_.length() > 0; }

}  // namespace wvw
