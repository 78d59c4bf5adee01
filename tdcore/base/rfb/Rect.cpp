/*
 * Formats a Rect's corners as text into a caller's 64-character buffer.
 */
#include "rfb/Rect.h"

#include "plat/StrUtil.h"

namespace rfb {

const char* rectText(char (&buf)[64], const Rect& r) {
  buf[0] = '\0';
  return plat::strAppendf(buf, "%d,%d to %d,%d", r.x1, r.y1, r.x2, r.y2);
}

}  // namespace rfb
