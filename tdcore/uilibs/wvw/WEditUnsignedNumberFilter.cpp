/*
 * Accepts a candidate text only when it is empty or parses in full as a base-10 unsigned value of
 * at most 2147483647.
 */
#include "wvw/WEditUnsignedNumberFilter.h"

#include "plat/NumParse.h"

namespace wvw {

WEditUnsignedNumberFilter* WEditUnsignedNumberFilter::instance() {
  static WEditUnsignedNumberFilter filter;
  return &filter;
}

bool WEditUnsignedNumberFilter::accept(WEdit*, const char* candidate, unsigned) {
  if (!candidate || !*candidate)
    return true;
  unsigned value = 0;
  const char* cursor = candidate;
  // *cursor must be at the terminator, so trailing characters after the digits refuse the change.
  return plat::parseUnsigned(value, cursor, 10) && *cursor == '\0' && value <= 2147483647u;
}

}  // namespace wvw
